#pragma once
// The connection through an ODBC driver: every server.
#include <memory>
#include <string>

#include "runtime/db/connection.h"

namespace rt {

// Connects the data source dsn with the user and password as they are (no connect string, so no
// character of theirs can end them early or add an attribute), in manual-commit mode. The server
// must accept the sign-on within loginSeconds; a server that then leaves a request unanswered for
// statementSeconds (0: no limit) is taken as stalled (see Connection::beginWait); a statement that
// waits for a row another session holds fails after lockSeconds (0: no limit), where the dialect
// can bound it. nullptr with d on failure.
std::unique_ptr<Connection> connectOdbc(const std::string& dsn, const std::string& user, const std::string& password,
                                        int loginSeconds, int statementSeconds, int lockSeconds, odbc::Diag& d);

} // namespace rt
