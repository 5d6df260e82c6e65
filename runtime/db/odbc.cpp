/*
 * Turns an ODBC return code into a Diag that owns its text, and creates the shared environment on
 * first use. The next call on a handle discards its diagnostics, so they must be read straight
 * after the failing call.
 */
#include "runtime/db/odbc.h"

#include <mutex>

namespace rt::odbc {

std::string Diag::text() const {
    std::string out;
    for (const auto& r : records) {
        if (!out.empty()) out += '\n';
        out += r.message;
    }
    if (out.empty() && !ok()) out = operation + " failed (return code " + std::to_string(rc) + ")";
    return out;
}

Diag readDiag(SQLSMALLINT type, SQLHANDLE h, SQLRETURN rc, std::string_view operation) {
    Diag d;
    d.rc = rc;
    d.operation = std::string(operation);
    if (h == SQL_NULL_HANDLE || rc == SQL_SUCCESS || rc == SQL_NO_DATA) return d;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[2048];
        SQLSMALLINT len = 0;
        SQLRETURN r = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (!SQL_SUCCEEDED(r)) break;
        DiagRecord rec;
        rec.state = reinterpret_cast<char*>(state);
        rec.native = native;
        // len is the full length even when the buffer cut the message: one of 3000 bytes keeps
        // 2047, the last byte being the terminator.
        rec.message.assign(reinterpret_cast<char*>(msg), std::min<size_t>(len, sizeof msg - 1));
        d.records.push_back(std::move(rec));
    }
    return d;
}

SQLHENV environment() {
    // Threads racing here still initialise it only once.
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

} // namespace rt::odbc
