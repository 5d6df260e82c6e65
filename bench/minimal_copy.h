#pragma once
// The least a copy over ODBC can do: fetch row arrays into typed column buffers and insert them as
// parameter arrays, committing every `commitEvery` rows. Benchmarks measure the pipeline engine and
// the transfers against it. No error recovery: the first failure ends the copy.
#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/db/odbc.h"
#include "runtime/dialects/dialect.h"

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
    // What the connected database speaks, by its driver's name.
    const rt::Dialect& dialect() const { return *dialect_; }

private:
    rt::odbc::Dbc dbc_;
    bool connected_ = false;
    const rt::Dialect* dialect_ = &rt::genericDialect();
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

// Peak resident memory of this process (VmHWM) in kB; 0 when it cannot be read.
long peakMemoryKb();

} // namespace bench
