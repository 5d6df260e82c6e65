#pragma once
// The kinds of failure the system tells apart. Each dialect reads its database's codes and words
// into one of them (Dialect::classify); nobody above the dialects reads a raw code. The last five
// concern a connection as a whole rather than one statement: after one of them every further
// statement on that connection fails the same way, so a run stops trying. Pure, any thread.
#include <initializer_list>
#include <string>
#include <string_view>

namespace rt {

enum class Fault {
    None,           // nothing failed
    Statement,      // the statement failed for a reason of no kind below (its words say which)
    RowRefused,     // the destination refuses a row: a constraint, a value its column cannot take, a
                    // trigger's or a policy's own error, a view's check option
    MissingObject,  // a table or column the statement names is not there
    MissingKey,     // no unique key of the table matches the upsert's key columns
    Unsupported,    // the database does not take the statement's form on this table (a rule, a view)
    Locked,         // a row the statement needs is held by another session past the lock timeout
    AlreadyThere,   // what the statement makes (a table, a column) is there already
    SeveralRows,    // a singleton select found more than one row
    ConnectionLost, // the server closed the connection, or it is gone
    InUse,          // the database file is held by another program
    DiskFull,       // the database file cannot grow: its disk is full
    ReadOnly,       // the database file cannot be written
    Stalled,        // the server left a request unanswered past the statement timeout (set by the watch)
};

// Whether every later statement on the connection would fail the same way.
inline bool wholeConnection(Fault f) { return f >= Fault::ConnectionLost; }

// What one call the runtime makes for itself came to: its kind and the database's words ("" when
// it went through). The script-facing SQLCode and SQLErrText are not touched by such a call.
struct Outcome {
    Fault kind = Fault::None;
    std::string words;
    bool ok() const { return kind == Fault::None; }
};

// Whether a SQLSTATE is a connection exception (class 08) other than the refusal of a connection
// attempt itself (08001, 08004): what every server's connection that is gone gives.
bool connectionException(std::string_view state);

// Whether words (any case) hold one of the phrases.
bool saysAny(std::string_view words, std::initializer_list<std::string_view> phrases);

} // namespace rt
