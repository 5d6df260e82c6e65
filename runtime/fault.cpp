#include "fault.h"

#include <string>

#include "builtins.h"

namespace rt {
namespace {

bool contains(const std::string& lowered, std::string_view part) { return lowered.find(part) != std::string::npos; }

} // namespace

Fault classifyFailure(Target target, std::string_view state, long native, std::string_view words) {
    const std::string w = lower(words);

    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended codes in the higher bits.
    if (target == Target::SQLite && ((native & 0xff) == 5 || (native & 0xff) == 6)) return Fault::InUse;
    if (contains(w, "database is locked") || contains(w, "database table is locked")) return Fault::InUse;

    // Connection exceptions (class 08), except the refusals of a connection attempt itself, and the
    // server's own shutdown of the session (57P01 administrator, 57P02 crash, 57P03 not now).
    if (state.size() == 5 && state.substr(0, 2) == "08" && state != "08001" && state != "08004")
        return Fault::ConnectionLost;
    if (state == "57P01" || state == "57P02" || state == "57P03") return Fault::ConnectionLost;
    for (std::string_view lost : {"connection has been lost", "connection lost", "server closed the connection",
                                  "no connection to the server", "could not receive data from server",
                                  "could not send data to server", "terminating connection",
                                  "end-of-file on communication channel", "not connected to oracle"})
        if (contains(w, lost)) return Fault::ConnectionLost;
    return Fault::None;
}

} // namespace rt
