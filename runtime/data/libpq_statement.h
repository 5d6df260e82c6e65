#pragma once
// The statements of the libpq connection (libpq_connection.h): a statement of the program's,
// prepared on the server or sent whole with each run (libpq_statement.cpp), and the streamed read
// of a query through COPY ... TO STDOUT (libpq_copy_read.cpp).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/libpq_values.h"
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

// What both share: their connection (none once it has closed: they then fail, as one of a closed
// SQLite connection does), the buffers their parameters are read from and their rows delivered
// into, as ODBC binds them.
class LibpqBound : public Statement {
public:
    LibpqBound(LibpqConnection& c, size_t parameters);

    odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                             SQLSMALLINT digits, void* data, SQLLEN width, SQLLEN* ind) override;
    int parameterCount() override { return static_cast<int>(params_.size()); }
    // A column past the result's is never written.
    odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) override;
    odbc::Diag setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) override;

protected:
    static odbc::Diag refusal(std::string state, std::string words, const char* operation);
    static odbc::Diag notConnected();
    static odbc::Diag noRowLeft();
    // A value (the server's text of it, of a column of that type) as readRow gives it.
    static Value valueOf(const char* value, size_t size, bool null, unsigned type);

    LibpqConnection* conn() const;
    // The values of `sets` parameter sets; a failure where one is not bound or cannot be sent.
    odbc::Diag parameterValues(size_t sets, std::vector<std::vector<pgwire::Param>>& out) const;
    // Column c's value (the server's text of it) delivered into its buffer at row r of the array;
    // false when it cannot be given in its buffer's type.
    bool deliver(size_t r, size_t c, const char* value, size_t size, bool null, unsigned type) const;
    size_t boundColumns(size_t columns) const { return std::min(cols_.size(), columns); }
    void rowDelivered(size_t r, bool whole) const {
        if (rowStatus_) rowStatus_[r] = whole ? SQL_ROW_SUCCESS : SQL_ROW_ERROR;
    }
    void fetched(size_t rows) const {
        if (fetched_) *fetched_ = rows;
    }

    size_t arraySize_ = 1; // rows a fetch delivers

private:
    struct Buffer {
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        char* data = nullptr;
        SQLLEN width = 0;
        SQLLEN* ind = nullptr;
        bool bound = false;
    };
    std::weak_ptr<LibpqConnection*> c_;
    std::vector<Buffer> params_, cols_;
    SQLULEN* fetched_ = nullptr;
    SQLUSMALLINT* rowStatus_ = nullptr;
};

} // namespace rt
