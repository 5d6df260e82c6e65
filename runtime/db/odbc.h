#pragma once
// Thin RAII layer over the ODBC C interface. Every failure carries the diagnostics of the handle it came
// from. Callable from any thread, but a handle is used by one thread at a time.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

namespace rt::odbc {

struct DiagRecord {
    std::string state;   // SQLSTATE, five characters
    long native = 0;     // the database's own error code
    std::string message; // the driver's text, as it gave it
};

// What one ODBC call reported. ok() is true for SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NO_DATA.
struct Diag {
    SQLRETURN rc = SQL_SUCCESS;
    std::string operation;           // which call failed, e.g. "SQLExecDirect"
    std::vector<DiagRecord> records; // every record the handle held
    bool ok() const { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }
    bool noData() const { return rc == SQL_NO_DATA; }
    // The messages of all records, one per line; the operation when the driver said nothing.
    std::string text() const;
    std::string firstState() const { return records.empty() ? std::string() : records.front().state; }
    long firstNative() const { return records.empty() ? 0 : records.front().native; }
};

// Handle owner: frees the handle in its destructor.
template <SQLSMALLINT Type> class Handle {
public:
    Handle() = default;
    explicit Handle(SQLHANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = SQL_NULL_HANDLE; }
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = SQL_NULL_HANDLE;
        }
        return *this;
    }
    ~Handle() { reset(); }
    void reset() {
        if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(Type, h_);
        h_ = SQL_NULL_HANDLE;
    }
    SQLHANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }
    // Diagnostics of a call made on this handle.
    Diag diag(SQLRETURN rc, std::string_view operation) const;

private:
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

using Env = Handle<SQL_HANDLE_ENV>;
using Dbc = Handle<SQL_HANDLE_DBC>;
using Stmt = Handle<SQL_HANDLE_STMT>;

Diag readDiag(SQLSMALLINT type, SQLHANDLE h, SQLRETURN rc, std::string_view operation);

template <SQLSMALLINT Type> Diag Handle<Type>::diag(SQLRETURN rc, std::string_view operation) const {
    return readDiag(Type, h_, rc, operation);
}

// The process-wide ODBC 3 environment.
SQLHENV environment();

} // namespace rt::odbc
