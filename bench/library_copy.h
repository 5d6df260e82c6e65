#pragma once
// The least a copy can do where a side is a SQLite file: the SQLite library itself on that side (one
// prepared insert, bind, step, reset, a commit every `commitEvery` rows, the file opened with the
// runtime's journal and sync settings), the least ODBC can do on a server's side (row arrays read,
// one INSERT of many rows per block written). This is the limit of the machine that benchmarks
// measure the pipeline engine against. No error recovery: the first failure ends the copy.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "minimal_copy.h"

namespace bench {

// A SQLite file held by the library, or a server through an ODBC connection.
struct Endpoint {
    sqlite3* lite = nullptr;
    SQLHDBC odbc = SQL_NULL_HDBC;
};

// Opens a SQLite file as the runtime does (write-ahead log, synchronous=NORMAL); nullptr with error.
sqlite3* openFile(const std::string& path, std::string& error);
// Closes it as the runtime does (back to a rollback journal, nothing left beside the file).
void closeFile(sqlite3* db);

// The file of a SQLite data source, made empty when it is not there (as t4rx-makedb makes it); ""
// with error when the data source names none.
std::string fileOf(const std::string& dsn, std::string& error);

// Runs selectSql on source (one result column per entry of cols: SQL_C_SBIGINT or SQL_C_CHAR) and
// insertFor(n), a statement of n rows, on destination (a SQLite destination takes n = 1 only).
CopyResult libraryCopy(Endpoint source, Endpoint destination, const std::string& selectSql,
                       const std::function<std::string(size_t rows)>& insertFor, const std::vector<CopyColumn>& cols,
                       size_t rowset, size_t commitEvery);

} // namespace bench
