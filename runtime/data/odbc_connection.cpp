// The connection through an ODBC driver: every server.
#include "runtime/data/odbc_connection.h"

#include "runtime/dialects/dialect.h"

#include <algorithm>
#include <set>
#include <vector>

#include "runtime/data/stall_watch.h"

namespace rt {
namespace {

// Decides how readRow reads a column: these types as a double, SQL_BIT among them, and any other
// as text.
bool isNumericType(SQLSMALLINT type) {
    return type == SQL_NUMERIC || type == SQL_DECIMAL || type == SQL_INTEGER || type == SQL_SMALLINT ||
           type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE || type == SQL_BIGINT || type == SQL_TINYINT ||
           type == SQL_BIT;
}

// One statement handle, run as often as the caller likes. An empty text_ means the handle was
// prepared; otherwise the text goes out with each run. The driver keeps the addresses of the
// buffers bound here, and that of processed_, and uses them during later calls, so the caller's
// buffers must outlive the runs and fetches and this object must stay where it is.
class OdbcStatement : public Statement {
public:
    // text: the statement sent whole at each run (SQLExecDirect); "" when st holds it prepared.
    // countsSets: the driver counts the rows of each parameter set apart (SQL_PARC_BATCH), one
    // result a set.
    OdbcStatement(odbc::Stmt st, bool countsSets, std::string text = {})
        : st_(std::move(st)), text_(std::move(text)), countsSets_(countsSets) {}

    // Nothing is read from data or ind yet: the driver reads them at each run, so new values can
    // be put into the same buffers without binding again.
    odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                             SQLSMALLINT digits, void* data, SQLLEN width, SQLLEN* ind) override {
        SQLRETURN rc = SQLBindParameter(st_.get(), n, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, data, width, ind);
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : st_.diag(rc, "SQLBindParameter");
    }

    // Gives -1 when the driver cannot tell the count, which keeps that apart from a statement with
    // no parameters.
    int parameterCount() override {
        SQLSMALLINT n = 0;
        return SQL_SUCCEEDED(SQLNumParams(st_.get(), &n)) && n >= 0 ? n : -1;
    }

    odbc::Diag execute(size_t sets, size_t* processed) override {
        SQLHSTMT h = st_.get();
        // Cleared first, since a driver may leave the counter unwritten and the last run's number
        // would show through.
        processed_ = 0;
        rowCount_ = 0;
        setRows_.clear();
        // The attribute is set only when the size changes, and sets_ follows only after the driver
        // took it, so a refused size is tried again on the next run.
        if (sets != sets_) {
            SQLRETURN rc = SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets), 0);
            if (!SQL_SUCCEEDED(rc)) return st_.diag(rc, "SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE)");
            sets_ = sets;
        }
        if (!processedBound_) {
            // The result is not checked: a driver without this counter leaves processed_ at 0. The
            // address stays the same, so it is given once.
            SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0);
            processedBound_ = true;
        }
        SQLRETURN rc = text_.empty() ? SQLExecute(h)
                                     : SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text_.data()),
                                                     static_cast<SQLINTEGER>(text_.size()));
        // Handed over before the result is judged, so that after a failed array the caller still
        // learns how far the driver got.
        if (processed) *processed = static_cast<size_t>(processed_);
        // An UPDATE or DELETE that matched no row ends this way in ODBC 3; it is a success with a
        // row count of 0.
        if (rc == SQL_NO_DATA) return {};
        if (!SQL_SUCCEEDED(rc)) return st_.diag(rc, text_.empty() ? "SQLExecute" : "SQLExecDirect");
        if (processed) *processed = sets; // not every driver counts a run that went through
        SQLLEN n = 0;
        rowCount_ = SQL_SUCCEEDED(SQLRowCount(h, &n)) ? n : -1;
        // SQLMoreResults leaves the current result behind, so the sets are counted apart only for
        // a real array, on a driver that gives a result for each set.
        if (sets > 1 && countsSets_) countEachSet(sets);
        return {};
    }

    bool takesParamArrays() override {
        // A driver without parameter arrays keeps the size at 1 and says so (01S02).
        SQLHSTMT h = st_.get();
        SQLULEN got = 0;
        // That substitution counts as a success, so only the size read back tells. A size of 2 is
        // the smallest that proves arrays.
        bool takes = SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2), 0)) &&
                     SQL_SUCCEEDED(SQLGetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, &got, 0, nullptr)) && got == 2;
        // Puts the size back to what sets_ records; execute compares against sets_ and would
        // otherwise run with two sets unnoticed.
        SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets_), 0);
        return takes;
    }

    bool setParamStatus(SQLUSMALLINT* status) override {
        // The driver writes one entry per parameter set during execute, so the array must have
        // room for the largest run and stay in place.
        return SQL_SUCCEEDED(SQLSetStmtAttr(st_.get(), SQL_ATTR_PARAM_STATUS_PTR, status, 0));
    }

    long rowCount() override { return static_cast<long>(rowCount_); }
    const std::vector<long>& rowsPerSet() const override { return setRows_; }

    int resultColumns() override {
        SQLSMALLINT n = 0;
        return SQL_SUCCEEDED(SQLNumResultCols(st_.get(), &n)) ? n : 0;
    }

    // Each fetch writes here. With the arrays laid out by column, row r of a text column stands at
    // data + r * width and its length at ind[r].
    odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) override {
        SQLRETURN rc = SQLBindCol(st_.get(), n, cType, data, width, ind);
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : st_.diag(rc, "SQLBindCol");
    }

    odbc::Diag setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) override {
        SQLHSTMT h = st_.get();
        // The attributes are set in turn and the first refusal skips the rest, so rc is that of
        // the step that failed, reported under one common name.
        SQLRETURN rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
        if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, fetched, 0);
        if (SQL_SUCCEEDED(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status, 0);
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : st_.diag(rc, "SQLSetStmtAttr(row array)");
    }

    odbc::Diag fetch() override {
        SQLRETURN rc = SQLFetch(st_.get());
        // The end of the rows comes back as SQL_NO_DATA without a record, so the caller can tell
        // it from a failure. SQL_SUCCESS_WITH_INFO, as for a text cut to its buffer, passes as a
        // success.
        if (rc == SQL_NO_DATA) {
            odbc::Diag d;
            d.rc = SQL_NO_DATA;
            return d;
        }
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : st_.diag(rc, "SQLFetch");
    }

    odbc::Diag readRow(std::vector<Value>& out) override {
        SQLHSTMT h = st_.get();
        SQLSMALLINT cols = 0;
        SQLNumResultCols(h, &cols);
        // Each column starts as an empty Value and is replaced only when data arrives, so a null
        // simply stays empty.
        out.assign(cols, Value());
        // Columns are read from left to right, as many drivers allow SQLGetData in ascending order
        // only.
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            SQLCHAR cname[256];
            SQLSMALLINT nl = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(h, c, cname, sizeof cname, &nl, &type, &size, &digits, &nullable);
            SQLLEN ind = 0;
            if (isNumericType(type)) {
                double d = 0;
                SQLRETURN rc = SQLGetData(h, c, SQL_C_DOUBLE, &d, 0, &ind);
                if (!SQL_SUCCEEDED(rc)) return st_.diag(rc, "SQLGetData");
                if (ind != SQL_NULL_DATA) out[c - 1] = Value(d);
                continue;
            }
            std::string text;
            char buf[4096];
            // A long text comes in pieces of at most 4095 bytes and a NUL. For 10000 bytes ind
            // reads 10000, then 5905, then 1810: two full pieces and the last 1810, which returns
            // SQL_SUCCESS and ends the loop.
            for (;;) {
                SQLRETURN rc = SQLGetData(h, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) return st_.diag(rc, "SQLGetData");
                if (ind == SQL_NULL_DATA) break;
                // ind tells what was left before this call, not what was copied. When it is
                // unknown or does not fit, the buffer is full except for its NUL.
                size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? sizeof buf - 1
                                                                                              : static_cast<size_t>(ind);
                text.append(buf, got);
                if (rc == SQL_SUCCESS) break;
            }
            if (ind != SQL_NULL_DATA) out[c - 1] = Value(std::move(text));
        }
        return {};
    }

    // Drops the pending rows but keeps the prepared statement and its bindings for the next run.
    // Unlike SQLCloseCursor, this is no error when no cursor is open.
    void closeCursor() override { SQLFreeStmt(st_.get(), SQL_CLOSE); }

private:
    // After a parameter array that went through: each set's own result, one after the other. Left
    // empty (and the whole count kept) when the driver gives fewer results than sets.
    void countEachSet(size_t sets) {
        SQLHSTMT h = st_.get();
        // execute has already read the first set's count, so the loop starts with the second
        // result.
        setRows_.assign(1, static_cast<long>(rowCount_));
        while (setRows_.size() < sets) {
            SQLRETURN rc = SQLMoreResults(h);
            SQLLEN n = 0;
            if (!SQL_SUCCEEDED(rc) || !SQL_SUCCEEDED(SQLRowCount(h, &n))) break;
            setRows_.push_back(static_cast<long>(n));
        }
        if (setRows_.size() != sets) {
            setRows_.clear();
            return;
        }
        // The total is made anew from the sets: 2, 0 and 5 rows give 7. A count the driver doesn't
        // know, below 0, adds nothing.
        rowCount_ = 0;
        for (long n : setRows_) rowCount_ += n < 0 ? 0 : n;
    }

    odbc::Stmt st_;
    std::string text_;
    bool countsSets_ = false;
    std::vector<long> setRows_;
    // The array size the driver holds now; 1 is ODBC's default.
    size_t sets_ = 1;
    SQLULEN processed_ = 0;
    bool processedBound_ = false;
    // Of the last run; -1 when the driver could not tell.
    SQLLEN rowCount_ = 0;
};

// Owns the connection handle and, where there is one, the watch over its sockets. Statements get
// their handles from dbc_, so they must be destroyed before the connection.
class OdbcConnection : public Connection {
public:
    OdbcConnection(odbc::Dbc dbc, const Dialect& dialect, std::unique_ptr<StallWatch> watch, int statementSeconds)
        : dbc_(std::move(dbc)), dialect_(dialect), watch_(std::move(watch)), statementSeconds_(statementSeconds) {
        // Asked once for all statements. A driver that reports one total for the array, or doesn't
        // answer, leaves countsSets_ false.
        SQLUINTEGER counts = 0;
        countsSets_ = SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), SQL_PARAM_ARRAY_ROW_COUNTS, &counts, sizeof counts, nullptr)) &&
                      counts == SQL_PARC_BATCH;
    }
    // The rollback comes first because ODBC refuses to disconnect while a transaction is open. The
    // inner block ends the Wait while watch_ still exists.
    ~OdbcConnection() override {
        {
            Wait wait(*this); // a stalled server does not hold the rollback
            SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        }
        watch_.reset(); // before the driver closes its sockets
        SQLDisconnect(dbc_.get());
    }

    const Dialect& dialect() const override { return dialect_; }

    // A driver that cannot answer counts as alive.
    bool dead() const override {
        SQLUINTEGER dead = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
               dead == SQL_CD_TRUE;
    }
    // OdbcStatement never starts the watch itself: the caller puts its waits between beginWait and
    // endWait, as the destructor does through Wait. Without a watch both do nothing.
    void beginWait() override {
        if (watch_) watch_->begin();
    }
    void endWait() override {
        if (watch_) watch_->end();
    }
    bool stalled() const override { return watch_ && watch_->fired(); }
    int stallSeconds() const override {
        // The watch's limit is brought to seconds, a count of 30000 giving 30; without a watch it
        // is the configured number.
        return watch_ ? static_cast<int>(watch_->limit().count() / 1000) : statementSeconds_;
    }

    std::unique_ptr<Statement> prepare(const std::string& text, odbc::Diag& d) override {
        odbc::Stmt st = allocate(d);
        if (!st) return nullptr;
        // ODBC takes the text through a non-const pointer but only reads it; its length is passed,
        // so no NUL is relied on.
        SQLRETURN rc = SQLPrepare(st.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                                  static_cast<SQLINTEGER>(text.size()));
        if (!SQL_SUCCEEDED(rc)) {
            // The message is read while st still holds the handle, which goes when the function
            // returns.
            d = st.diag(rc, "SQLPrepare");
            return nullptr;
        }
        d = {};
        return std::make_unique<OdbcStatement>(std::move(st), countsSets_);
    }

    std::unique_ptr<Statement> prepareSentWhole(const std::string& text, odbc::Diag& d) override {
        odbc::Stmt st = allocate(d);
        if (!st) return nullptr;
        d = {};
        // Nothing has reached the server yet, so a mistake in the text shows only at execute. The
        // text must not be empty, as OdbcStatement would take the handle for a prepared one.
        return std::make_unique<OdbcStatement>(std::move(st), countsSets_, text);
    }

    odbc::Diag executeDirect(const std::string& text, long& rows) override {
        rows = 0;
        odbc::Diag d;
        // The handle lives for this call only, so any rows the text returns are dropped with it.
        odbc::Stmt st = allocate(d);
        if (!st) return d;
        SQLRETURN rc = SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                                     static_cast<SQLINTEGER>(text.size()));
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return st.diag(rc, "SQLExecDirect");
        SQLLEN n = 0;
        // rows keeps its 0 when the count cannot be had.
        if (SQL_SUCCEEDED(SQLRowCount(st.get(), &n))) rows = static_cast<long>(n);
        return {};
    }

    odbc::Diag endTransaction(bool commit) override {
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : dbc_.diag(rc, commit ? "SQLEndTran(COMMIT)" : "SQLEndTran(ROLLBACK)");
    }

    bool autocommit() const override {
        // Read from the driver each time. If the call fails, the answer is manual-commit mode, the
        // one connectOdbc sets.
        SQLULEN mode = SQL_AUTOCOMMIT_OFF;
        SQLGetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
        return mode == SQL_AUTOCOMMIT_ON;
    }

    odbc::Diag setAutocommit(bool on) override {
        // In ODBC, switching to autocommit commits a transaction that is still open.
        SQLRETURN rc = SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
        return SQL_SUCCEEDED(rc) ? odbc::Diag{} : dbc_.diag(rc, "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)");
    }

private:
    // Ends the wait on every way out of its block.
    struct Wait {
        explicit Wait(OdbcConnection& c) : c_(c) { c_.beginWait(); }
        ~Wait() { c_.endWait(); }
        OdbcConnection& c_;
    };

    odbc::Stmt allocate(odbc::Diag& d) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h);
        if (!SQL_SUCCEEDED(rc)) {
            // There is no statement handle to ask, so the connection's own records are read. The
            // empty Stmt returned is what callers test for.
            d = dbc_.diag(rc, "SQLAllocHandle");
            return {};
        }
        return odbc::Stmt(h);
    }

    // Declared first, so it is released last, after the destructor's body has disconnected.
    odbc::Dbc dbc_;
    const Dialect& dialect_;
    std::unique_ptr<StallWatch> watch_; // the statement timeout, when the driver reached its server by TCP
    int statementSeconds_;
    bool countsSets_ = false; // the driver counts each parameter set's rows apart
};

} // namespace

// The order matters: the login timeout and the first list of sockets come before SQLConnect, the
// session's settings before manual-commit mode, and the second list of sockets after the
// connection stands. On failure it returns null with the reason in d.
std::unique_ptr<Connection> connectOdbc(const std::string& dsn, const std::string& user, const std::string& password,
                                        int loginSeconds, int statementSeconds, int lockSeconds, odbc::Diag& d) {
    d = {};
    SQLHDBC h = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, odbc::environment(), &h);
    if (!SQL_SUCCEEDED(rc)) {
        // Without a handle there is nothing to read a message from, so the record is written by
        // hand.
        d.rc = rc;
        d.operation = "SQLAllocHandle";
        d.records.push_back({"HY001", 0, "Cannot allocate an ODBC connection handle"});
        return nullptr;
    }
    // From here on dbc owns the handle, and each early return releases it.
    odbc::Dbc dbc(h);
    SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginSeconds)), 0);
    std::set<SocketId> before = tcpSockets();
    auto text = [](const std::string& v) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(v.data())); };
    rc = SQLConnect(h, text(dsn), static_cast<SQLSMALLINT>(dsn.size()), text(user), static_cast<SQLSMALLINT>(user.size()),
                    text(password), static_cast<SQLSMALLINT>(password.size()));
    if (!SQL_SUCCEEDED(rc)) {
        d = dbc.diag(rc, "SQLConnect");
        return nullptr;
    }
    // Zeroed, so that a failed SQLGetInfo leaves an empty name and not stray bytes.
    SQLCHAR dbms[128] = {0};
    SQLSMALLINT nl = 0;
    SQLGetInfo(h, SQL_DBMS_NAME, dbms, sizeof dbms, &nl);
    const Dialect& dialect = dialectOfDbms(reinterpret_cast<char*>(dbms));
    // The session's own settings, in autocommit mode so that they outlive the first transaction.
    for (std::string& sql : dialect.sessionSetup(lockSeconds)) {
        SQLHSTMT s = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, h, &s);
        odbc::Stmt setup(s);
        rc = SQLExecDirect(s, text(sql), static_cast<SQLINTEGER>(sql.size()));
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            d = setup.diag(rc, "SQLExecDirect");
            // The connection stands by now, and ODBC refuses to free a connected handle, so it is
            // closed before dbc lets go.
            SQLDisconnect(h);
            return nullptr;
        }
    }
    // The scripts commit themselves: manual-commit mode, as the runtime's transactions are.
    SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    // The sockets that were not there before SQLConnect are taken as the driver's: with A and B
    // before and A, B and C now, C is watched.
    std::vector<SocketId> opened;
    for (const SocketId& s : tcpSockets())
        if (!before.count(s)) opened.push_back(s);
    std::unique_ptr<StallWatch> watch;
    // A driver that opened no TCP socket, or a limit of 0, gets no watch; stalled() is then always
    // false.
    if (!opened.empty() && statementSeconds > 0)
        watch = std::make_unique<StallWatch>(opened, std::chrono::seconds(statementSeconds));
    return std::make_unique<OdbcConnection>(std::move(dbc), dialect, std::move(watch), statementSeconds);
}

} // namespace rt
