#pragma once
// The reference that the engine's copy from a file into PostgreSQL is measured against: the rows
// read from the SQLite file with the SQLite library, written with libpq itself as one prepared
// n-row INSERT ... VALUES ($1, ...), (...) ON CONFLICT (key) DO UPDATE a block, each run with
// PQexecPrepared in autocommit mode, so that the server commits each block with its statement, as
// it commits the engine's. The values go as text parameters, typed by their columns.
// No error recovery: the first failure ends the copy.
#include <sqlite3.h>

struct pg_conn;

#include <string>
#include <vector>

namespace bench {

struct UpsertInto {
    std::string conninfo;             // libpq's connection string
    std::string table;                // the name as the server reads it, quoted as needed
    std::vector<std::string> columns; // the same
    std::vector<std::string> keys;    // the key columns among them
};

struct UpsertResult {
    long rows = 0;
    bool ok = false;
    std::string error;      // the server's or the library's words
    double serverCpu = 0;   // seconds of CPU the server's process spent during the copy
};

// Reads selectSql (one result column per target column, in their order) from file and writes each
// block of `block` rows as one statement.
UpsertResult libpqUpsert(sqlite3* file, const std::string& selectSql, const UpsertInto& to, size_t block);

// The least a server takes rows in: libpq's COPY ... FROM STDIN in text format, each `block` rows
// one COPY committed by itself (0: all the rows in one COPY). It only inserts, so `to` must be
// empty of the rows' keys; the keys are not used.
UpsertResult libpqCopyIn(sqlite3* file, const std::string& selectSql, const UpsertInto& to, size_t block);
// The same on a connection made before (to.conninfo unused), for several tables in turn.
UpsertResult libpqCopyIn(pg_conn* pg, sqlite3* file, const std::string& selectSql, const UpsertInto& to, size_t block);

// The CPU seconds (user and system) a process of this machine has spent, from /proc/<pid>/stat;
// -1 when it cannot be read.
double processCpuSeconds(long pid);

} // namespace bench
