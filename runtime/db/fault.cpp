#include "runtime/db/fault.h"

#include "runtime/core/builtins.h"

namespace rt {

Fault lostConnection(std::string_view state, std::string_view words) {
    if (state.size() == 5 && state.substr(0, 2) == "08" && state != "08001" && state != "08004")
        return Fault::ConnectionLost;
    const std::string w = lower(words);
    for (std::string_view lost : {"connection has been lost", "connection lost", "server closed the connection",
                                  "no connection to the server", "could not receive data from server",
                                  "could not send data to server", "terminating connection",
                                  "end-of-file on communication channel", "not connected to oracle"})
        if (w.find(lost) != std::string::npos) return Fault::ConnectionLost;
    return Fault::None;
}

} // namespace rt
