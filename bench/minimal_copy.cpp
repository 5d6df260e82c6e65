/*
 * Copies rows between two ODBC connections through one set of column buffers, which the select's
 * fetch fills and the insert's parameters read in place. Each fetched block is cut into slices
 * that end at the commit limit, and a slice goes out as a parameter array or as one statement of
 * many rows. OdbcLink provides connections in the manual-commit mode this relies on: with
 * autocommit on, the commits here would decide nothing. A failure returns at once, and what is
 * uncommitted is rolled back when the link closes.
 */
#include "minimal_copy.h"

#include "runtime/db/odbc.h"

#include <fstream>
#include <map>
#include <memory>

namespace bench {
namespace {

// Has to be called before another call on the same handle replaces its diagnostics.
std::string diagText(SQLSMALLINT type, SQLHANDLE h, const char* what) {
    return std::string(what) + ": " + rt::odbc::readDiag(type, h, SQL_ERROR, what).text();
}

struct StmtHandle {
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~StmtHandle() {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

// insertFor == nullptr: insertSql as a parameter array; else one statement of n rows per block.
CopyResult copy(SQLHDBC source, SQLHDBC destination, const std::string& selectSql, const std::string& insertSql,
                const std::function<std::string(size_t)>* insertFor, const std::vector<CopyColumn>& cols,
                size_t rowset, size_t commitEvery) {
    CopyResult r;
    std::vector<std::vector<char>> data(cols.size());
    std::vector<std::vector<SQLLEN>> ind(cols.size());
    for (size_t c = 0; c < cols.size(); ++c) {
        // These buffers must not move once bound: the driver writes to them at each SQLFetch and
        // reads them at each SQLExecute.
        data[c].assign(rowset * static_cast<size_t>(cols[c].width), 0);
        ind[c].assign(rowset, 0);
    }
    SQLULEN fetched = 0;
    // Declared after the buffers and the fetched count, so the statements are freed first and
    // never hold addresses of freed memory.
    StmtHandle sel, ins;
    SQLAllocHandle(SQL_HANDLE_STMT, source, &sel.h);
    SQLAllocHandle(SQL_HANDLE_STMT, destination, &ins.h);
    SQLSetStmtAttr(sel.h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
    SQLSetStmtAttr(sel.h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (size_t c = 0; c < cols.size(); ++c)
        SQLBindCol(sel.h, static_cast<SQLUSMALLINT>(c + 1), cols[c].cType, data[c].data(), cols[c].width,
                   ind[c].data());
    SQLRETURN rc = SQLExecDirect(sel.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(selectSql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        r.error = diagText(SQL_HANDLE_STMT, sel.h, "select");
        return r;
    }
    std::map<size_t, std::unique_ptr<StmtHandle>> many; // statement of n rows, by n
    auto prepare = [&](SQLHSTMT h, const std::string& sql) {
        if (SQL_SUCCEEDED(SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)))
            return true;
        r.error = diagText(SQL_HANDLE_STMT, h, "prepare");
        return false;
    };
    // The array form has one statement for all slice sizes and prepares it here; the other form
    // prepares each size when it first comes up.
    if (!insertFor && !prepare(ins.h, insertSql)) return r;
    size_t sinceCommit = 0;
    while ((rc = SQLFetch(sel.h)) != SQL_NO_DATA) {
        if (!SQL_SUCCEEDED(rc)) {
            r.error = diagText(SQL_HANDLE_STMT, sel.h, "fetch");
            return r;
        }
        for (size_t first = 0; first < fetched;) {
            // With 1000 rows fetched at a time and commitEvery 400, the first block goes as 400,
            // 400, 200 and the next as 200, 400, 400. commitEvery must be at least 1, or k stays 0
            // and the loop never ends.
            size_t k = std::min<size_t>(fetched - first, commitEvery - sinceCommit);
            SQLHSTMT h = ins.h;
            size_t rows = 1; // rows per statement
            if (insertFor) {
                auto& st = many[k];
                if (!st) {
                    st = std::make_unique<StmtHandle>();
                    SQLAllocHandle(SQL_HANDLE_STMT, destination, &st->h);
                    if (!prepare(st->h, (*insertFor)(k))) return r;
                }
                h = st->h;
                rows = k;
            } else {
                // The driver runs the one-row insert for k sets of values, stepping through each
                // bound column by its width. That is why rows stays 1 and only the first row's
                // addresses are bound.
                SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(k), 0);
            }
            // The binding is repeated for each slice because first shifts where its values start.
            for (size_t row = 0; row < rows; ++row)
                for (size_t c = 0; c < cols.size(); ++c)
                    SQLBindParameter(h, static_cast<SQLUSMALLINT>(row * cols.size() + c + 1), SQL_PARAM_INPUT,
                                     cols[c].cType, cols[c].sqlType, cols[c].columnSize, 0,
                                     data[c].data() + (first + row) * cols[c].width, cols[c].width,
                                     ind[c].data() + first + row);
            rc = SQLExecute(h);
            if (!SQL_SUCCEEDED(rc)) {
                r.error = diagText(SQL_HANDLE_STMT, h, "insert");
                return r;
            }
            r.rows += static_cast<long>(k);
            first += k;
            if ((sinceCommit += k) >= commitEvery) {
                SQLEndTran(SQL_HANDLE_DBC, destination, SQL_COMMIT);
                sinceCommit = 0;
            }
        }
    }
    // Commits the rows since the last full commitEvery; only after this succeeds is the copy ok.
    rc = SQLEndTran(SQL_HANDLE_DBC, destination, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        r.error = diagText(SQL_HANDLE_DBC, destination, "commit");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

bool OdbcLink::open(const std::string& dsn, const std::string& user, const std::string& password, std::string& error) {
    // Lets a link be opened again: an earlier connection is rolled back and released first.
    close();
    SQLHDBC h = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, rt::odbc::environment(), &h))) {
        error = "cannot allocate an ODBC connection handle";
        return false;
    }
    // dbc_ owns the handle from here on; h is only used alongside it.
    dbc_ = rt::odbc::Dbc(h);
    auto text = [](const std::string& v) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(v.data())); };
    SQLRETURN rc = SQLConnect(h, text(dsn), static_cast<SQLSMALLINT>(dsn.size()), text(user),
                              static_cast<SQLSMALLINT>(user.size()), text(password), static_cast<SQLSMALLINT>(password.size()));
    if (!SQL_SUCCEEDED(rc)) {
        // The message is read from the handle before reset gives it up. connected_ is still false,
        // so close() will not try to disconnect.
        error = dsn + ": " + dbc_.diag(rc, "SQLConnect").text();
        dbc_.reset();
        return false;
    }
    connected_ = true;
    SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    // Zeroed, so that a failed SQLGetInfo leaves an empty name rather than stray bytes.
    SQLCHAR dbms[128] = {0};
    SQLSMALLINT n = 0;
    SQLGetInfo(h, SQL_DBMS_NAME, dbms, sizeof dbms, &n);
    dialect_ = &rt::dialectOfDbms(reinterpret_cast<char*>(dbms));
    return true;
}

void OdbcLink::close() {
    if (connected_) {
        // ODBC refuses to disconnect while a transaction is open, so the rollback comes first.
        SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        SQLDisconnect(dbc_.get());
    }
    connected_ = false;
    dbc_.reset();
}

CopyResult minimalCopy(SQLHDBC source, SQLHDBC destination, const std::string& selectSql, const std::string& insertSql,
                       const std::vector<CopyColumn>& cols, size_t rowset, size_t commitEvery) {
    // The null insertFor selects the parameter array form.
    return copy(source, destination, selectSql, insertSql, nullptr, cols, rowset, commitEvery);
}

// For a line such as "VmHWM:   1234 kB", the part after the 6 characters of the label is parsed
// and stol stops at the unit, giving 1234. The peak covers the process's whole life, so a later
// copy in the same process cannot show a lower one.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace bench
