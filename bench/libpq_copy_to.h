#pragma once
// The reference that the engine's export from PostgreSQL is measured against: the rows read with
// libpq itself by COPY (...) TO STDOUT in its text format, each line split (rt::pgwire::splitCopyLine)
// and inserted into the SQLite file by one prepared insert, a commit every `commitEvery` rows, as the
// least copy to the file inserts them (bench/library_copy.h). Without a file, the rows are only read.
// No error recovery: the first failure ends the copy.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "minimal_copy.h"

namespace bench {

// Reads selectSql (one column per entry of cols: SQL_C_SBIGINT or SQL_C_CHAR) through the connection
// pg and writes each row by insertSql (one "?" per column) into file, when given.
CopyResult libpqCopyTo(PGconn* pg, const std::string& selectSql, const std::vector<CopyColumn>& cols, sqlite3* file,
                       const std::string& insertSql, size_t commitEvery);

} // namespace bench
