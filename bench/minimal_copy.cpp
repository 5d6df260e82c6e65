#include "minimal_copy.h"

#include <fstream>
#include <memory>

namespace bench {
namespace {

std::string diagText(SQLSMALLINT type, SQLHANDLE h, const char* what) {
    std::string out = what;
    SQLCHAR state[6], msg[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len)); ++i)
        out += std::string(": ") + reinterpret_cast<char*>(msg);
    return out;
}

struct StmtHandle {
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~StmtHandle() {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

} // namespace

CopyResult minimalCopy(SQLHDBC source, SQLHDBC destination, const std::string& selectSql, const std::string& insertSql,
                       const std::vector<CopyColumn>& cols, size_t rowset, size_t commitEvery) {
    CopyResult r;
    std::vector<std::vector<char>> data(cols.size());
    std::vector<std::vector<SQLLEN>> ind(cols.size());
    for (size_t c = 0; c < cols.size(); ++c) {
        data[c].assign(rowset * static_cast<size_t>(cols[c].width), 0);
        ind[c].assign(rowset, 0);
    }
    SQLULEN fetched = 0;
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
    rc = SQLPrepare(ins.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(insertSql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        r.error = diagText(SQL_HANDLE_STMT, ins.h, "prepare");
        return r;
    }
    size_t sinceCommit = 0;
    while ((rc = SQLFetch(sel.h)) != SQL_NO_DATA) {
        if (!SQL_SUCCEEDED(rc)) {
            r.error = diagText(SQL_HANDLE_STMT, sel.h, "fetch");
            return r;
        }
        for (size_t first = 0; first < fetched;) {
            size_t k = std::min<size_t>(fetched - first, commitEvery - sinceCommit);
            for (size_t c = 0; c < cols.size(); ++c)
                SQLBindParameter(ins.h, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, cols[c].cType,
                                 cols[c].sqlType, cols[c].columnSize, 0, data[c].data() + first * cols[c].width,
                                 cols[c].width, ind[c].data() + first);
            SQLSetStmtAttr(ins.h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(k), 0);
            rc = SQLExecute(ins.h);
            if (!SQL_SUCCEEDED(rc)) {
                r.error = diagText(SQL_HANDLE_STMT, ins.h, "insert");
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
    rc = SQLEndTran(SQL_HANDLE_DBC, destination, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        r.error = diagText(SQL_HANDLE_DBC, destination, "commit");
        return r;
    }
    r.ok = true;
    return r;
}

long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace bench
