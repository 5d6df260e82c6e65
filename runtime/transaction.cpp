/*
 * Runs the embedded SQL of the scripts over an ODBC connection and turns each result into SQLCode,
 * SQLErrText and SQLState. connect() builds a connect string, opens the connection in
 * manual-commit mode and picks the SQL dialect from the driver's DBMS name. Statements with host
 * values go through prepare(), bindParams() and SQLExecute in run(), which selectInto(), execute()
 * and Cursor::open() share, while executeImmediate() sends its text directly. Outcomes are written
 * by setOk(), setFailure() and setOutcome(), so a caller reads them before its next call replaces
 * them.
 */
#include "transaction.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace rt {
namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr SQLULEN kLoginTimeoutSeconds = 15;

} // namespace

std::string canonicalDataSource(std::string_view name) {
    SQLHENV env = odbc::environment();
    SQLCHAR dsn[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR desc[512];
    SQLSMALLINT dl = 0, el = 0;
    // The first call restarts the driver manager's list and the later ones continue it. The loop
    // runs to the end of the list, so if several entries differ only in case, the last one is
    // taken.
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    std::string found(name);
    while (SQL_SUCCEEDED(SQLDataSources(env, dir, dsn, sizeof dsn, &dl, desc, sizeof desc, &el))) {
        dir = SQL_FETCH_NEXT;
        // dl is the full length of the name even when the buffer cut it short, hence the limit to
        // what the buffer holds.
        std::string_view d(reinterpret_cast<char*>(dsn), std::min<size_t>(dl, SQL_MAX_DSN_LENGTH));
        if (iequals(d, name)) found = std::string(d);
    }
    return found;
}

std::string dataSourceFromDbParm(std::string_view p) {
    // Connectstring='DSN=name' (the name may be followed by further ;-separated attributes).
    std::string lower;
    // Lowering byte by byte keeps every offset, so positions found in the copy are valid in p. For
    // Connectstring='DSN=Sales;UID=x' the quoted part is DSN=Sales;UID=x and the result is Sales,
    // in its own case. If the closing quote is absent, the rest of p is used.
    for (char c : p) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t k = lower.find("connectstring");
    if (k == std::string::npos) return {};
    size_t q = p.find('\'', k);
    if (q == std::string::npos) return {};
    size_t e = p.find('\'', q + 1);
    std::string_view inner = p.substr(q + 1, e == std::string_view::npos ? std::string_view::npos : e - q - 1);
    std::string il;
    for (char c : inner) il += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t d = il.find("dsn=");
    if (d == std::string::npos) return {};
    std::string_view v = inner.substr(d + 4);
    return std::string(v.substr(0, v.find(';')));
}

Transaction::~Transaction() { disconnect(); }

void Transaction::setOk(long code) {
    // SQLNRows is left alone here, so a caller that has a row count sets it after this call.
    SQLCode = code;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLState.clear();
}

void Transaction::setFailure(std::string text, std::string state, long native) {
    SQLCode = -1;
    SQLDBCode = native;
    SQLErrText = std::move(text);
    SQLState = std::move(state);
}

void Transaction::setOutcome(const odbc::Diag& d) {
    if (d.noData()) setOk(100);
    else if (d.ok()) setOk(0);
    else setFailure(d.text(), d.firstState(), d.firstNative());
}

bool Transaction::buildConnectString(std::string& out) {
    // Appends one key=value; pair. On a value that cannot be quoted it records the failure itself,
    // and the && chain for Oracle stops there, so the message names the first bad property.
    auto attr = [&](const char* key, const std::string& v, const char* what) {
        std::string q;
        if (!odbc::quoteAttribute(v, q)) {
            setFailure(std::string("The ") + what + " holds a brace ({ or }), which cannot be passed to the database "
                       "driver. Correct it and connect again.", "08001");
            return false;
        }
        out += key;
        out += '=';
        out += q;
        out += ';';
        return true;
    };
    out.clear();
    if (iequals(DBMS, kOdbcDbms)) {
        std::string dsn = dataSourceFromDbParm(DBParm);
        dsn_ = canonicalDataSource(dsn);
        return attr("DSN", dsn_, "data source name");
    }
    if (iequals(DBMS, kOracleDbms)) {
        dsn_ = canonicalDataSource(ServerName);
        return attr("DSN", dsn_, "connect string") && attr("UID", LogID, "user name") &&
               attr("PWD", LogPass, "password");
    }
    setFailure("Unknown DBMS '" + DBMS + "'", "IM002");
    return false;
}

void Transaction::connect() {
    // An open connection is rolled back and closed before the new logon properties are looked at,
    // so a failed connect() leaves the object unconnected.
    disconnect();
    std::string cs;
    if (!buildConnectString(cs)) return;
    SQLHDBC h = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, odbc::environment(), &h);
    if (!SQL_SUCCEEDED(rc)) {
        setFailure("Cannot allocate an ODBC connection handle", "HY001");
        return;
    }
    odbc::Dbc dbc(h);
    // The login timeout takes effect only if it is set before the connection is made.
    SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    SQLCHAR outStr[1024];
    SQLSMALLINT outLen = 0;
    rc = SQLDriverConnect(h, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), static_cast<SQLSMALLINT>(cs.size()),
                          outStr, sizeof outStr, &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        setOutcome(dbc.diag(rc, "SQLDriverConnect"));
        // A failed connect for which the diagnostics read as success must still not leave SQLCode
        // at 0.
        if (SQLCode == 0) setFailure("Connection failed");
        return;
    }
    // The scripts commit themselves: manual-commit mode, as the runtime's transactions are.
    SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLCHAR name[128] = {0};
    SQLSMALLINT nl = 0;
    SQLGetInfo(h, SQL_DBMS_NAME, name, sizeof name, &nl);
    target_ = targetFromDbmsName(reinterpret_cast<char*>(name));
    // The handle becomes the member only now, so connected() is never true for a half-made
    // connection.
    dbc_ = std::move(dbc);
    setOk();
}

void Transaction::disconnect() {
    if (!dbc_) return;
    // In manual-commit mode ODBC refuses to disconnect while a transaction is open, so the
    // rollback comes first. SQLDisconnect also frees the connection's statements: close cursors
    // before this.
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    SQLDisconnect(dbc_.get());
    dbc_.reset();
    setOk();
}

odbc::Stmt Transaction::prepare(std::string_view sql, std::vector<std::string>* hostNames) {
    if (!dbc_) {
        setFailure("Transaction not connected", "08003");
        return {};
    }
    std::vector<std::string> names;
    // The dialect rewrite comes first, so host variables are looked for in the text that the
    // driver will get. The names go to the caller even if the prepare then fails.
    std::string text = replaceHostVariables(rewriteSql(sql, target_), names);
    if (hostNames) *hostNames = names;
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h);
    if (!SQL_SUCCEEDED(rc)) {
        setOutcome(dbc_.diag(rc, "SQLAllocHandle"));
        return {};
    }
    odbc::Stmt st(h);
    rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (!SQL_SUCCEEDED(rc)) {
        setOutcome(st.diag(rc, "SQLPrepare"));
        return {};
    }
    setOk();
    return st;
}

namespace sqlio {

odbc::Diag bindParams(const odbc::Stmt& st, const std::vector<Value>& in, BoundParams& keep) {
    // ODBC keeps the addresses given at binding and reads them at SQLExecute. All four vectors
    // therefore get their full size before the first bind, and keep must not be resized until the
    // statement is done.
    keep.texts.assign(in.size(), {});
    keep.ints.assign(in.size(), 0);
    keep.reals.assign(in.size(), 0);
    keep.ind.assign(in.size(), 0);
    SQLSMALLINT expected = 0;
    if (SQL_SUCCEEDED(SQLNumParams(st.get(), &expected)) && expected >= 0)
        ; // bind what the statement takes; surplus values are ignored
    else
        expected = static_cast<SQLSMALLINT>(in.size());
    // Binding stops at the smaller count: three values for two markers bind two. A marker without
    // a value stays unbound, and it is for the driver to report that at execution.
    for (size_t i = 0; i < in.size() && i < static_cast<size_t>(expected); ++i) {
        const Value& v = in[i];
        SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        if (v.isNull()) {
            keep.ind[i] = SQL_NULL_DATA;
            rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &keep.ind[i]);
        } else if (v.isIntegral()) {
            // Whole numbers go as BIGINT, so 3.0 is sent as 3 and 2.5 as a double.
            keep.ints[i] = static_cast<long long>(v.number());
            rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &keep.ints[i], 0,
                                  nullptr);
        } else if (v.isNumber()) {
            keep.reals[i] = v.number();
            rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &keep.reals[i], 0,
                                  nullptr);
        } else {
            keep.texts[i] = v.text();
            keep.ind[i] = static_cast<SQLLEN>(keep.texts[i].size());
            // An empty text still declares a column size of 1, because drivers may reject a size
            // of 0; its real length of 0 is in ind.
            rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                  std::max<SQLULEN>(1, keep.texts[i].size()), 0, keep.texts[i].data(),
                                  static_cast<SQLLEN>(keep.texts[i].size()), &keep.ind[i]);
        }
        if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLBindParameter");
    }
    return {};
}

odbc::Diag readRow(const odbc::Stmt& st, std::vector<Value>& out) {
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st.get(), &cols);
    out.assign(cols, Value());
    for (SQLSMALLINT c = 1; c <= cols; ++c) {
        SQLCHAR cname[256];
        SQLSMALLINT nl = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(st.get(), c, cname, sizeof cname, &nl, &type, &size, &digits, &nullable);
        bool numeric = type == SQL_NUMERIC || type == SQL_DECIMAL || type == SQL_INTEGER || type == SQL_SMALLINT ||
                       type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE || type == SQL_BIGINT ||
                       type == SQL_TINYINT || type == SQL_BIT;
        SQLLEN ind = 0;
        if (numeric) {
            double d = 0;
            SQLRETURN rc = SQLGetData(st.get(), c, SQL_C_DOUBLE, &d, 0, &ind);
            if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLGetData");
            if (ind != SQL_NULL_DATA) out[c - 1] = Value(d);
            continue;
        }
        std::string text;
        char buf[4096];
        // Long text arrives in pieces of at most 4095 bytes plus a terminator, and ind gives what
        // was left before each call. For 10000 bytes ind reads 10000, 5905 and 1810, so 4095, 4095
        // and 1810 bytes are appended. An empty text becomes an empty Value, while NULL keeps the
        // default Value.
        for (;;) {
            SQLRETURN rc = SQLGetData(st.get(), c, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) return st.diag(rc, "SQLGetData");
            if (ind == SQL_NULL_DATA) break;
            size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? sizeof buf - 1
                                                                                          : static_cast<size_t>(ind);
            text.append(buf, got);
            if (rc == SQL_SUCCESS) break;
        }
        if (ind != SQL_NULL_DATA) out[c - 1] = Value(std::move(text));
    }
    return {};
}

} // namespace sqlio

odbc::Stmt Transaction::run(std::string_view sql, const std::vector<Value>& in, sqlio::BoundParams& keep) {
    odbc::Stmt st = prepare(sql);
    if (!st) return {};
    odbc::Diag d = sqlio::bindParams(st, in, keep);
    if (!d.ok()) {
        setOutcome(d);
        return {};
    }
    SQLRETURN rc = SQLExecute(st.get());
    // An UPDATE or DELETE that touches no row returns SQL_NO_DATA; it counts as done, with SQLCode
    // 0 and not 100.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        setOutcome(st.diag(rc, "SQLExecute"));
        return {};
    }
    setOk();
    return st;
}

void Transaction::selectInto(std::string_view sql, const std::vector<Value>& in, std::vector<Value>& into) {
    sqlio::BoundParams keep;
    odbc::Stmt st = run(sql, in, keep);
    if (!st) return;
    SQLRETURN rc = SQLFetch(st.get());
    odbc::Diag d;
    if (rc == SQL_NO_DATA) return setOk(100);
    if (!SQL_SUCCEEDED(rc)) return setOutcome(st.diag(rc, "SQLFetch"));
    std::vector<Value> row;
    d = sqlio::readRow(st, row);
    if (!d.ok()) return setOutcome(d);
    // A second fetch proves that the row was the only one. The row waits in a local until then, so
    // into is unchanged on 100 and on -1.
    rc = SQLFetch(st.get());
    if (SQL_SUCCEEDED(rc)) return setFailure("Select returned more than one row", "21000");
    if (rc != SQL_NO_DATA) return setOutcome(st.diag(rc, "SQLFetch"));
    into = std::move(row);
    setOk();
}

void Transaction::execute(std::string_view sql, const std::vector<Value>& in) {
    sqlio::BoundParams keep;
    odbc::Stmt st = run(sql, in, keep);
    if (!st) return;
    SQLLEN n = 0;
    SQLRowCount(st.get(), &n);
    setOk();
    SQLNRows = n;
}

void Transaction::executeImmediate(std::string_view sql) {
    if (!dbc_) return setFailure("Transaction not connected", "08003");
    std::string text = rewriteSql(sql, target_);
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h);
    if (!SQL_SUCCEEDED(rc)) return setOutcome(dbc_.diag(rc, "SQLAllocHandle"));
    odbc::Stmt st(h);
    rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        odbc::Diag d = st.diag(rc, "SQLExecDirect");
        // The diagnostics are taken before this rollback, which ends the transaction that the
        // failed DDL belongs to. It also drops earlier uncommitted work on the connection, just as
        // the commit below keeps such work. Oracle is left out because it commits around DDL
        // itself.
        if (target_ != Target::Oracle && isDdl(sql)) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        return setOutcome(d);
    }
    SQLLEN n = 0;
    SQLRowCount(h, &n);
    if (target_ != Target::Oracle && isDdl(sql)) {
        rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT);
        if (!SQL_SUCCEEDED(rc)) return setOutcome(dbc_.diag(rc, "SQLEndTran"));
    }
    setOk();
    SQLNRows = n;
}

void Transaction::commit() {
    if (!dbc_) return setFailure("Transaction not connected", "08003");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT);
    setOutcome(dbc_.diag(rc, "SQLEndTran(COMMIT)"));
}

void Transaction::rollback() {
    if (!dbc_) return setFailure("Transaction not connected", "08003");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    setOutcome(dbc_.diag(rc, "SQLEndTran(ROLLBACK)"));
}

void Cursor::open(const std::vector<Value>& in) {
    // The old statement goes first, since run() refills keep_, to whose buffers that statement is
    // still bound.
    close();
    stmt_ = t_.run(sql_, in, keep_);
}

void Cursor::fetch(std::vector<Value>& into) {
    if (!stmt_) return t_.setFailure("Cursor is not open", "24000");
    SQLRETURN rc = SQLFetch(stmt_.get());
    if (rc == SQL_NO_DATA) return t_.setOk(100);
    if (!SQL_SUCCEEDED(rc)) return t_.setOutcome(stmt_.diag(rc, "SQLFetch"));
    // The row is read straight into the caller's vector, so a failure part way leaves it with the
    // columns read so far and default Values after them.
    odbc::Diag d = sqlio::readRow(stmt_, into);
    if (!d.ok()) return t_.setOutcome(d);
    t_.setOk();
}

void Cursor::close() {
    // The result is ignored and the transaction's outcome stays as it was, so closing does not
    // hide the SQLCode of the last fetch.
    if (stmt_) SQLCloseCursor(stmt_.get());
    stmt_.reset();
}

} // namespace rt
