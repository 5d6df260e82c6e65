#pragma once
// The statements of the libpq connection (libpq_connection.h): a statement of the program's,
// prepared on the server or sent whole with each run (libpq_statement.cpp), and the streamed read
// of a query through COPY ... TO STDOUT (libpq_copy_read.cpp).
#include <memory>
#include <string>

#include "runtime/db/statement.h"

namespace rt {

class LibpqConnection;

// text: the statement in the server's words, its parameters "?". prepared: parsed on the server once
// (with its first run) and run by name; else sent whole with each run.
std::unique_ptr<Statement> libpqStatement(LibpqConnection& c, const std::string& text, bool prepared);

// The rows of a query (its parameters "?", written into it as literals when it runs) streamed by
// COPY (...) TO STDOUT in its text format, delivered as the prepared statement's fetch delivers
// them. Where the server reads standard strings only (the connection asks before it offers it).
std::unique_ptr<Statement> libpqCopyRead(LibpqConnection& c, const std::string& text);

// What a statement of a closed connection fails with.
odbc::Diag notConnected();

} // namespace rt
