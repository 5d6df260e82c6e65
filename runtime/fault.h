#pragma once
// Failures that concern a connection as a whole rather than one statement: after one of them every
// further statement on that connection fails the same way, so a run stops trying. One place reads
// them from what a backend reports (SQLSTATE, native code, the database's words), so that every
// backend feeds the same classification. Pure functions, any thread.
#include <string_view>

#include "dialect.h"

namespace rt {

enum class Fault {
    None,           // the failure concerns the statement (or nothing failed)
    ConnectionLost, // the server closed the connection, or it is gone
    InUse,          // the database file is held by another program (SQLite: SQLITE_BUSY, "database is locked")
    DiskFull,       // the database file cannot grow: its disk is full (SQLite: SQLITE_FULL)
    ReadOnly,       // the database file cannot be written (SQLite: SQLITE_READONLY)
    Stalled,        // the server left a request unanswered past the statement timeout (set by the watch)
};

// What a failure says of its connection. state: SQLSTATE ("" when the backend has none); native:
// the database's own code (for SQLite its result code, e.g. SQLITE_BUSY = 5); words: its message.
// Never returns Stalled: only the watch of the connection knows that.
Fault classifyFailure(Target target, std::string_view state, long native, std::string_view words);

} // namespace rt
