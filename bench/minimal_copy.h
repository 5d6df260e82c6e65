#pragma once
// The least a copy over ODBC can do: fetch row arrays into typed column buffers and insert them as
// parameter arrays, committing every `commitEvery` rows. Benchmarks measure the pipeline engine and
// the transfers against it. No error recovery: the first failure ends the copy.
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/db/dialect.h"
#include "runtime/db/odbc.h"

namespace bench {

// A connection of the benchmark's own to an ODBC data source (a server, or a SQLite file through its
// ODBC driver), in manual-commit mode: the least copy goes past the runtime's transactions.
class OdbcLink {
public:
    OdbcLink() = default;
    ~OdbcLink() { close(); }
    OdbcLink(const OdbcLink&) = delete;
    OdbcLink& operator=(const OdbcLink&) = delete;

    // Connects dsn with the user and password as they are; false with error set on failure.
    bool open(const std::string& dsn, const std::string& user, const std::string& password, std::string& error);
    void close(); // rolls back what is not committed
    SQLHDBC get() const { return dbc_.get(); }
    rt::Target target() const { return target_; }

private:
    rt::odbc::Dbc dbc_;
    bool connected_ = false;
    rt::Target target_ = rt::Target::Other;
};

struct CopyColumn {
    SQLSMALLINT cType = SQL_C_CHAR; // SQL_C_CHAR, SQL_C_SBIGINT, SQL_C_DOUBLE, SQL_C_TYPE_TIMESTAMP
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLLEN width = 0;               // bytes per value (text: characters + 1)
    SQLULEN columnSize = 0;
};

struct CopyResult {
    long rows = 0;
    bool ok = false;
    std::string error; // the driver's message of the failing call
};

// Runs selectSql on source (one result column per entry of cols) and insertSql on destination (one
// '?' per column, in the same order). Both statements are in their database's own dialect.
// The destination is in manual-commit mode.
CopyResult minimalCopy(SQLHDBC source, SQLHDBC destination, const std::string& selectSql, const std::string& insertSql,
                       const std::vector<CopyColumn>& cols, size_t rowset, size_t commitEvery);

// The same with many rows per INSERT statement: insertFor(n) is the statement for n rows (n groups
// of one '?' per column, row after row); each block of the commit interval goes as one statement.
CopyResult minimalCopyManyRows(SQLHDBC source, SQLHDBC destination, const std::string& selectSql,
                               const std::function<std::string(size_t rows)>& insertFor,
                               const std::vector<CopyColumn>& cols, size_t rowset, size_t commitEvery);

// Peak resident memory of this process (VmHWM) in kB; 0 when it cannot be read.
long peakMemoryKb();

} // namespace bench
