// The connection to a SQLite file through the SQLite library itself: each statement prepared once,
// then bound, stepped and reset, values going between the caller's typed buffers and the library
// without passing through text.
//
// Journal and sync, chosen by measurement (123-column rows, a commit every 100 rows, one prepared
// upsert): rollback journal with synchronous=FULL 53,000 rows/s, with NORMAL 59,000; write-ahead log
// with synchronous=FULL 87,000, with NORMAL 100,000. The write-ahead log with NORMAL is also the
// pairing SQLite documents as never corrupting the file on a power loss (the last commits may be
// lost), and a kill at any moment leaves the file and its log, which the next open recovers. When
// a piece of work ends (a commit other than the pipeline's commit interval, a DDL statement, a
// rollback) and when the connection closes, the file goes back to a rollback journal, which folds
// the log into it and removes the log and its index: nothing is left beside the file that the
// operator would have to carry (that costs some 3 ms; the next write takes the log up again).
// Another connection still open on the file keeps the log until the last one settles or closes.
// Every switch between the two journals is itself a write of page 1 under a rollback journal, and
// every commit outside the log is one too: all of them run with synchronous=FULL, under which the
// journal is synced with its pages before its header counts them (with NORMAL both go in one
// batch, and a disk that reorders writes within it leaves a file that is no database). Where the
// log cannot be used (a read-only file or folder, another program holding the file the rollback
// way) or must not be (a network file system, or the setting [connection] journal=rollback), the
// rollback journal stays.
//
// Manual-commit mode as the ODBC driver gives it: the first statement that writes begins a
// transaction (BEGIN IMMEDIATE, so that the wait for a busy file happens there, under the busy
// timeout); reads outside a transaction read what is committed and hold nothing afterwards.
// Closing waits for nobody: a file another program holds is left as it is, sound, with its log
// where one is (the next open, or that program's close, folds it in).
#include <sqlite3.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "runtime/data/sqlite_connection.h"
#include "runtime/dialects/dialect.h"

namespace rt {
namespace {

odbc::Diag failure(int code, std::string message, std::string_view operation, std::string state = "HY000") {
    odbc::Diag d;
    d.rc = SQL_ERROR;
    d.operation = std::string(operation);
    d.records.push_back({std::move(state), static_cast<long>(code & 0xff), std::move(message)});
    return d;
}

odbc::Diag failure(sqlite3* db, int code, std::string_view operation) {
    return failure(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code), operation);
}

odbc::Diag noData() {
    odbc::Diag d;
    d.rc = SQL_NO_DATA;
    return d;
}

odbc::Diag notConnected() { return failure(SQLITE_MISUSE, "Transaction not connected", "sqlite3", "08003"); }

// A number written as text, whole (blanks around it allowed), that a double holds; false when the
// text is none or lies beyond a double's range.
bool parseNumber(const char* p, int n, double& out) {
    Decimal dec;
    if (!parseDecimal(p, static_cast<size_t>(n), dec)) return false;
    std::string s(p, static_cast<size_t>(n));
    errno = 0;
    out = std::strtod(s.c_str(), nullptr);
    return errno != ERANGE && std::isfinite(out);
}

// The whole number a stored real is, when it is one and fits 64 bits.
bool wholeReal(double d, sqlite3_int64& out) {
    if (!(std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
    out = static_cast<sqlite3_int64>(d);
    return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(y) ? 29 : days[month - 1];
}

// One second later, carried into the minute, hour, day, month and year as far as it goes.
void nextSecond(SQL_TIMESTAMP_STRUCT& t) {
    if (++t.second < 60) return;
    t.second = 0;
    if (++t.minute < 60) return;
    t.minute = 0;
    if (++t.hour < 24) return;
    t.hour = 0;
    if (++t.day <= daysIn(t.year, t.month)) return;
    t.day = 1;
    if (++t.month <= 12) return;
    t.month = 1;
    ++t.year;
}

// "YYYY-MM-DD", optionally followed by " HH:MM", ":SS" and a fraction (or 'T' for the blank); a date
// the calendar does not have is none. The fraction is kept to the nanosecond, rounded; one that
// rounds up to a whole second carries into the next.
bool parseTimestamp(const char* p, int n, SQL_TIMESTAMP_STRUCT& t) {
    std::string s(p, static_cast<size_t>(n));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    long nanos = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3) return false;
    const char* rest = s.c_str() + used;
    if (*rest == ' ' || *rest == 'T') {
        int more = 0;
        if (std::sscanf(rest + 1, "%2d:%2d%n", &h, &mi, &more) != 2) return false;
        rest += 1 + more;
        if (*rest == ':') {
            auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
            if (!digit(*++rest)) return false;
            for (int k = 0; k < 2 && digit(*rest); ++k) sec = sec * 10 + (*rest++ - '0');
            if (*rest == '.') {
                long scale = 100000000;
                int k = 0;
                for (++rest; std::isdigit(static_cast<unsigned char>(*rest)); ++rest, ++k) {
                    if (k < 9) nanos += (*rest - '0') * scale, scale /= 10;
                    else if (k == 9) nanos += *rest >= '5'; // the tenth digit rounds the nanoseconds
                }
            }
        }
    }
    while (*rest == ' ') ++rest;
    if (*rest || y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 23 || mi > 59 || sec > 59)
        return false;
    t = SQL_TIMESTAMP_STRUCT{};
    t.year = static_cast<SQLSMALLINT>(y);
    t.month = static_cast<SQLUSMALLINT>(mo);
    t.day = static_cast<SQLUSMALLINT>(d);
    t.hour = static_cast<SQLUSMALLINT>(h);
    t.minute = static_cast<SQLUSMALLINT>(mi);
    t.second = static_cast<SQLUSMALLINT>(sec);
    if (nanos >= 1000000000) {
        nanos -= 1000000000;
        nextSecond(t);
    }
    t.fraction = static_cast<SQLUINTEGER>(nanos);
    return true;
}

class SqliteConnection;

class SqliteStatement : public Statement {
public:
    SqliteStatement(SqliteConnection* owner, sqlite3* db, sqlite3_stmt* st);
    ~SqliteStatement() override;

    odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT, SQLULEN, SQLSMALLINT, void* data,
                             SQLLEN width, SQLLEN* ind) override {
        if (!st_) return notConnected();
        if (n < 1 || n > static_cast<int>(params_.size()))
            return failure(SQLITE_RANGE, "parameter " + std::to_string(n) + " out of range", "bind");
        params_[n - 1] = {cType, static_cast<char*>(data), width, ind};
        return {};
    }

    int parameterCount() override { return static_cast<int>(params_.size()); }

    odbc::Diag execute(size_t sets, size_t* processed) override;
    // The library runs the sets in turn and stops at the one that fails, which it marks.
    bool setParamStatus(SQLUSMALLINT* status) override {
        paramStatus_ = status;
        return true;
    }
    long rowCount() override { return rowCount_; }
    const std::vector<long>& rowsPerSet() const override { return setRows_; }
    int resultColumns() override { return st_ ? sqlite3_column_count(st_) : 0; }
    bool deliversWholeNumbersExactly() const override { return true; }

    odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) override {
        if (!st_) return notConnected();
        if (n < 1) return failure(SQLITE_RANGE, "column " + std::to_string(n) + " out of range", "bind");
        // A column past the result's is never written; the caller compares the counts after execute.
        if (cols_.size() < n) cols_.resize(n);
        cols_[n - 1] = {cType, static_cast<char*>(data), width, ind};
        return {};
    }

    odbc::Diag setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) override {
        arraySize_ = std::max<size_t>(1, rows);
        fetched_ = fetched;
        status_ = status;
        return {};
    }

    odbc::Diag fetch() override;
    odbc::Diag readRow(std::vector<Value>& out) override;
    int undelivered(size_t r, size_t k, std::string& stored) const override {
        if (r >= refused_.size() || k >= refused_[r].size()) return 0;
        stored = refused_[r][k].second;
        return refused_[r][k].first;
    }

    void closeCursor() override {
        if (st_) sqlite3_reset(st_);
        ready_ = delivered_ = false;
    }

    // The connection closes: the statement is finalized and fails from now on.
    void detach() {
        sqlite3_finalize(st_);
        st_ = nullptr;
        db_ = nullptr;
        owner_ = nullptr;
    }

private:
    struct Buffer {
        SQLSMALLINT cType = SQL_C_CHAR;
        char* data = nullptr;
        SQLLEN width = 0;
        SQLLEN* ind = nullptr;
    };
    int bindSet(size_t k);
    // Steps to the next row: ready_ when there is one, stepError_ when the step failed.
    void advance();
    // Copies column c of the current row into its buffer at row r; false when the value cannot be
    // given in the buffer's type.
    bool deliver(size_t c, size_t r);

    SqliteConnection* owner_;
    sqlite3* db_;
    sqlite3_stmt* st_;
    std::vector<Buffer> params_, cols_;
    size_t arraySize_ = 1;
    SQLULEN* fetched_ = nullptr;
    SQLUSMALLINT* status_ = nullptr;
    bool ready_ = false;     // the statement stands on a row not delivered yet
    bool delivered_ = false; // the row it stands on was delivered (readRow reads it)
    odbc::Diag stepError_;
    long rowCount_ = 0;
    std::vector<long> setRows_; // rows each parameter set of the last execute took
    SQLUSMALLINT* paramStatus_ = nullptr;
    // By row of the last fetch: the columns (from 1) not delivered, each with its value as stored.
    std::vector<std::vector<std::pair<int, std::string>>> refused_;
};

// One pragma that answers one word ("wal", "delete"); empty when it failed, code then set.
std::string pragmaWord(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* st = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::string word;
    if (code == SQLITE_OK) {
        code = sqlite3_step(st);
        if (code == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            word = t ? reinterpret_cast<const char*>(t) : "";
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) code = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return word;
}

class SqliteConnection : public Connection {
public:
    SqliteConnection(sqlite3* db, int busyTimeoutMs, bool logAllowed)
        : db_(db), busy_(busyTimeoutMs), logAllowed_(logAllowed) {
        setSync(2);
    }
    ~SqliteConnection() override {
        for (SqliteStatement* s : std::set<SqliteStatement*>(live_)) s->detach();
        busy_ = 0; // a file another program holds keeps its log: closing does not wait for it
        sqlite3_busy_timeout(db_, 0);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        useLog(false); // the last connection to close, whichever it is, folds the log in
        sqlite3_close(db_);
    }

    bool transactionOpen() const override { return !sqlite3_get_autocommit(db_); }

    // A connection that only reads leaves the file as it found it.
    void settle() override {
        if (logged_ && sqlite3_get_autocommit(db_)) logged_ = useLog(false);
    }

    const Dialect& dialect() const override { return sqliteDialect(); }

    // One statement: a text that holds more is refused whole (the library would prepare the first
    // and drop the rest without a word); executeDirect runs a text of several.
    std::unique_ptr<Statement> prepare(const std::string& text, odbc::Diag& d) override {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &st, &tail);
        if (rc != SQLITE_OK) {
            d = failure(db_, rc, "sqlite3_prepare_v2");
            return nullptr;
        }
        if (std::string rest = statementsAfter(tail, text.data() + text.size()); !rest.empty()) {
            sqlite3_finalize(st);
            d = failure(SQLITE_ERROR, "The SQL text holds more than one statement; one statement is run at a time. "
                                      "Not run: " + rest, "sqlite3_prepare_v2");
            return nullptr;
        }
        if (!st) { // only blanks or a comment: a statement that does nothing
            rc = sqlite3_prepare_v2(db_, "SELECT 1 WHERE 0", -1, &st, nullptr);
            if (rc != SQLITE_OK) {
                d = failure(db_, rc, "sqlite3_prepare_v2");
                return nullptr;
            }
        }
        d = {};
        return std::make_unique<SqliteStatement>(this, db_, st);
    }

    odbc::Diag executeDirect(const std::string& text, long& rows) override {
        rows = 0;
        const char* at = text.data();
        const char* end = text.data() + text.size();
        while (at < end) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(db_, at, static_cast<int>(end - at), &st, &tail);
            if (rc != SQLITE_OK) return failure(db_, rc, "sqlite3_prepare_v2");
            at = tail;
            if (!st) continue;
            odbc::Diag d = beginFor(st);
            sqlite3_int64 before = sqlite3_total_changes64(db_);
            while (d.ok() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (d.ok() && rc != SQLITE_DONE) d = failure(db_, rc, "sqlite3_step");
            // The rows the statement itself changed, not those its triggers changed elsewhere.
            if (d.ok() && sqlite3_total_changes64(db_) != before) rows += static_cast<long>(sqlite3_changes64(db_));
            sqlite3_finalize(st);
            if (!d.ok()) return d;
        }
        return {};
    }

    odbc::Diag endTransaction(bool commit) override {
        if (sqlite3_get_autocommit(db_)) return {};
        int rc = sqlite3_exec(db_, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? odbc::Diag{} : failure(db_, rc, commit ? "COMMIT" : "ROLLBACK");
    }

    bool autocommit() const override { return autocommit_; }
    odbc::Diag setAutocommit(bool on) override {
        if (on && !autocommit_) {
            odbc::Diag d = endTransaction(true);
            if (!d.ok()) return d;
        }
        autocommit_ = on;
        return {};
    }

    // Before a statement that writes: the transaction it belongs to, begun when none is open (with
    // the log taken up again where the file was settled).
    odbc::Diag beginFor(sqlite3_stmt* st) {
        if (sqlite3_stmt_readonly(st) || !sqlite3_get_autocommit(db_)) return {};
        logged_ = useLog(true) || logged_;
        if (autocommit_) return {};
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? odbc::Diag{} : failure(db_, rc, "BEGIN IMMEDIATE");
    }

    // The text from the first statement after at, blanks and comments before it skipped; "" when
    // nothing but blanks and comments follows.
    std::string statementsAfter(const char* at, const char* end) {
        while (at < end) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(db_, at, static_cast<int>(end - at), &st, &tail);
            sqlite3_finalize(st);
            if (rc != SQLITE_OK || st) {
                std::string rest(at, end);
                rest.erase(0, rest.find_first_not_of(" \t\r\n"));
                return rest;
            }
            if (!tail || tail <= at) break;
            at = tail;
        }
        return {};
    }

    void attach(SqliteStatement* s) { live_.insert(s); }
    void forget(SqliteStatement* s) { live_.erase(s); }

private:
    // Switches the file to the write-ahead log, or back to the rollback journal, without waiting for
    // another connection (which may also have switched it since: the file's header tells). The switch
    // runs with synchronous=FULL, NORMAL following only once the log is in use. A switch that cannot
    // be made leaves things as they are. Returns whether the file is in the log's way afterwards (as
    // this connection last knew it when the header could not be read).
    bool useLog(bool wal) {
        if (wal && !logAllowed_) return false;
        sqlite3_busy_timeout(db_, 0);
        setSync(2);
        int code = 0;
        std::string mode = pragmaWord(db_, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", code);
        if (!wal && mode != "delete" && (code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED) {
            // On a full disk the rollback journal of the switch finds no room while the log holds it:
            // the log folded in and emptied first gives it back.
            pragmaWord(db_, "PRAGMA wal_checkpoint(TRUNCATE)", code);
            mode = pragmaWord(db_, "PRAGMA journal_mode=DELETE", code);
        }
        if (mode.empty()) mode = pragmaWord(db_, "PRAGMA journal_mode", code);
        sqlite3_busy_timeout(db_, busy_);
        if (mode.empty()) return logged_;
        if (mode == "wal") setSync(1);
        return mode == "wal";
    }

    // synchronous: 1 NORMAL (with the log), 2 FULL (everything else).
    void setSync(int sync) {
        if (sync != sync_ && sqlite3_exec(db_, sync == 1 ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL",
                                          nullptr, nullptr, nullptr) == SQLITE_OK)
            sync_ = sync;
    }

    sqlite3* db_;
    int busy_;      // the wait for a busy file, in milliseconds
    bool logAllowed_;     // the write-ahead log may be taken up (see Journal)
    int sync_ = -1;       // the synchronous setting last made
    bool logged_ = false; // this connection took the file into the log's way
    bool autocommit_ = false;
    std::set<SqliteStatement*> live_;
};

SqliteStatement::SqliteStatement(SqliteConnection* owner, sqlite3* db, sqlite3_stmt* st)
    : owner_(owner), db_(db), st_(st), params_(static_cast<size_t>(sqlite3_bind_parameter_count(st))) {
    owner_->attach(this);
}

SqliteStatement::~SqliteStatement() {
    if (owner_) owner_->forget(this);
    sqlite3_finalize(st_);
}

int SqliteStatement::bindSet(size_t k) {
    for (size_t i = 0; i < params_.size(); ++i) {
        const Buffer& b = params_[i];
        int n = static_cast<int>(i + 1), rc;
        if (!b.data && !b.ind) {
            rc = sqlite3_bind_null(st_, n);
        } else if (b.ind && b.ind[k] == SQL_NULL_DATA) {
            rc = sqlite3_bind_null(st_, n);
        } else {
            const char* p = b.data + k * static_cast<size_t>(b.width);
            switch (b.cType) {
            case SQL_C_SBIGINT: {
                sqlite3_int64 v;
                std::memcpy(&v, p, sizeof v);
                rc = sqlite3_bind_int64(st_, n, v);
                break;
            }
            case SQL_C_DOUBLE: {
                double v;
                std::memcpy(&v, p, sizeof v);
                rc = sqlite3_bind_double(st_, n, v);
                break;
            }
            case SQL_C_TYPE_TIMESTAMP: {
                SQL_TIMESTAMP_STRUCT t;
                std::memcpy(&t, p, sizeof t);
                char buf[64];
                // As the SQLite ODBC driver writes a timestamp (milliseconds), so files read alike whoever
                // wrote them; a finer fraction is written whole rather than cut.
                int len = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u.%09u", t.year, t.month, t.day,
                                      t.hour, t.minute, t.second, static_cast<unsigned>(t.fraction % 1000000000));
                unsigned f = static_cast<unsigned>(t.fraction % 1000000000);
                if (len > 6) len -= f % 1000000 == 0 ? 6 : f % 1000 == 0 ? 3 : 0;
                buf[len] = '\0';
                rc = sqlite3_bind_text(st_, n, buf, -1, SQLITE_TRANSIENT);
                break;
            }
            default: { // text, its length given (it may hold NUL bytes)
                SQLLEN len = b.ind ? b.ind[k] : SQL_NTS;
                if (len == SQL_NTS) len = static_cast<SQLLEN>(std::strlen(p));
                rc = sqlite3_bind_text(st_, n, p, static_cast<int>(len), SQLITE_STATIC);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

odbc::Diag SqliteStatement::execute(size_t sets, size_t* processed) {
    if (processed) *processed = 0;
    rowCount_ = 0;
    setRows_.clear();
    if (!st_) return notConnected();
    ready_ = delivered_ = false;
    stepError_ = {};
    sqlite3_reset(st_);
    if (odbc::Diag d = owner_->beginFor(st_); !d.ok()) return d;
    if (sqlite3_column_count(st_) > 0) { // a query: the first step tells whether it runs
        if (int rc = bindSet(0); rc != SQLITE_OK) return failure(db_, rc, "sqlite3_bind");
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) ready_ = true;
        else if (rc != SQLITE_DONE) {
            odbc::Diag d = failure(db_, rc, "sqlite3_step");
            sqlite3_reset(st_);
            if (processed) *processed = 1;
            return d;
        }
        if (processed) *processed = 1;
        return {};
    }
    for (size_t k = 0; k < sets; ++k) {
        // The rows the set itself took: none where nothing changed at all (a trigger or conflict
        // clause of the table's skipped it, or the statement changes no row); the changes its
        // triggers made elsewhere are not among them.
        sqlite3_int64 before = sqlite3_total_changes64(db_);
        int rc = bindSet(k);
        if (rc == SQLITE_OK) rc = sqlite3_step(st_);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            odbc::Diag d = failure(db_, rc, "sqlite3_step");
            sqlite3_reset(st_);
            if (processed) *processed = k + 1;
            if (paramStatus_) {
                paramStatus_[k] = SQL_PARAM_ERROR;
                for (size_t u = k + 1; u < sets; ++u) paramStatus_[u] = SQL_PARAM_UNUSED;
            }
            return d;
        }
        long took = sqlite3_total_changes64(db_) == before ? 0 : static_cast<long>(sqlite3_changes64(db_));
        sqlite3_reset(st_);
        setRows_.push_back(took);
        rowCount_ += took;
        if (paramStatus_) paramStatus_[k] = SQL_PARAM_SUCCESS;
        if (processed) *processed = k + 1;
    }
    return {};
}

void SqliteStatement::advance() {
    int rc = sqlite3_step(st_);
    ready_ = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) stepError_ = failure(db_, rc, "sqlite3_step");
}

bool SqliteStatement::deliver(size_t c, size_t r) {
    const Buffer& b = cols_[c];
    if (!b.data) return true;
    int col = static_cast<int>(c);
    int type = sqlite3_column_type(st_, col);
    SQLLEN* ind = b.ind ? b.ind + r : nullptr;
    char* p = b.data + r * static_cast<size_t>(b.width);
    if (type == SQLITE_NULL) {
        if (ind) *ind = SQL_NULL_DATA;
        return true;
    }
    switch (b.cType) {
    case SQL_C_SBIGINT: { // only a whole number that fits: never a fraction cut off or a range wrapped
        sqlite3_int64 i = 0;
        if (type == SQLITE_INTEGER) i = sqlite3_column_int64(st_, col);
        else if (type == SQLITE_FLOAT) {
            if (!wholeReal(sqlite3_column_double(st_, col), i)) return false;
        } else {
            Decimal dec;
            long long v = 0;
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
            if (type != SQLITE_TEXT || !parseDecimal(t, static_cast<size_t>(sqlite3_column_bytes(st_, col)), dec) ||
                !wholeValue(dec, v))
                return false;
            i = v;
        }
        std::memcpy(p, &i, sizeof i);
        if (ind) *ind = sizeof i;
        return true;
    }
    case SQL_C_DOUBLE: { // an integer only as far as a double holds it exactly
        double d = 0;
        if (type == SQLITE_INTEGER) {
            sqlite3_int64 i = sqlite3_column_int64(st_, col), back = 0;
            d = static_cast<double>(i);
            if (!wholeReal(d, back) || back != i) return false;
        } else if (type == SQLITE_FLOAT) {
            d = sqlite3_column_double(st_, col);
        } else {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
            if (type != SQLITE_TEXT || !parseNumber(t, sqlite3_column_bytes(st_, col), d)) return false;
        }
        std::memcpy(p, &d, sizeof d);
        if (ind) *ind = sizeof d;
        return true;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t;
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
        if (type != SQLITE_TEXT || !parseTimestamp(s, sqlite3_column_bytes(st_, col), t)) return false;
        std::memcpy(p, &t, sizeof t);
        if (ind) *ind = sizeof t;
        return true;
    }
    default: { // text: as much as fits, cut at the buffer, the whole length in ind
        const unsigned char* s = sqlite3_column_text(st_, col);
        size_t n = static_cast<size_t>(sqlite3_column_bytes(st_, col));
        size_t room = b.width > 0 ? static_cast<size_t>(b.width - 1) : 0;
        size_t k = std::min(n, room);
        if (k) std::memcpy(p, s, k);
        if (b.width > 0) p[k] = '\0';
        if (ind) *ind = static_cast<SQLLEN>(n);
        return true;
    }
    }
}

odbc::Diag SqliteStatement::fetch() {
    if (!st_) return notConnected();
    if (delivered_) { // the row delivered last is done with
        delivered_ = false;
        advance();
    }
    if (!ready_) {
        if (fetched_) *fetched_ = 0;
        odbc::Diag d = stepError_.ok() ? noData() : stepError_;
        stepError_ = {};
        return d;
    }
    if (cols_.empty()) { // read by readRow
        delivered_ = true;
        if (fetched_) *fetched_ = 1;
        if (status_) status_[0] = SQL_ROW_SUCCESS;
        return {};
    }
    size_t r = 0, columns = std::min(cols_.size(), static_cast<size_t>(sqlite3_column_count(st_)));
    if (refused_.size() < arraySize_) refused_.resize(arraySize_);
    for (; r < arraySize_ && ready_; ++r) {
        if (!refused_[r].empty()) refused_[r].clear();
        for (size_t c = 0; c < columns; ++c) {
            if (deliver(c, r)) continue;
            const unsigned char* t = sqlite3_column_text(st_, static_cast<int>(c));
            refused_[r].emplace_back(static_cast<int>(c + 1),
                                     std::string(t ? reinterpret_cast<const char*>(t) : "",
                                                 static_cast<size_t>(sqlite3_column_bytes(st_, static_cast<int>(c)))));
        }
        if (status_) status_[r] = refused_[r].empty() ? SQL_ROW_SUCCESS : SQL_ROW_ERROR;
        advance();
    }
    if (fetched_) *fetched_ = r;
    return {};
}

odbc::Diag SqliteStatement::readRow(std::vector<Value>& out) {
    if (!st_) return notConnected();
    int n = sqlite3_column_count(st_);
    out.assign(static_cast<size_t>(n), Value());
    if (!delivered_) return {};
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(st_, c)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: out[c] = Value(static_cast<long long>(sqlite3_column_int64(st_, c))); break;
        case SQLITE_FLOAT: out[c] = Value(sqlite3_column_double(st_, c)); break;
        default: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
            out[c] = Value(std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st_, c))));
        }
        }
    }
    return {};
}

} // namespace

unsigned long fileSystemType(const std::string& folder) {
    struct statfs fs {};
    if (statfs(folder.c_str(), &fs) != 0) return 0;
    return static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
}

// The file systems on which SQLite's write-ahead log is not safe: its index is shared memory, which
// another machine reading the same file does not see, and their locks are not to be relied on.
// Magic numbers as statfs(2) gives them in f_type (linux/magic.h and the file systems' own).
bool isNetworkFileSystem(unsigned long type) {
    switch (type) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x564CUL:     // NCP (NetWare)
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x01021997UL: // 9p
    case 0x00C36400UL: // Ceph
    case 0x0BD00BD0UL: // Lustre
    case 0x47504653UL: // GPFS
    case 0x01161970UL: // GFS2
    case 0x7461636FUL: // OCFS2
        return true;
    default: return false;
    }
}

std::unique_ptr<Connection> openSqliteFile(const std::string& path, int busyTimeoutMs, Journal journal,
                                           bool foreignKeys, odbc::Diag& d, const FileSystemTypeOf& typeOf) {
    // A file's name alone, and an existing file only (no SQLITE_OPEN_CREATE): the library would take
    // an empty name for a temporary database, ":memory:" for one in memory and "file:..." for a URI
    // that may make a file; made absolute, each names a file that must be there.
    std::error_code ec;
    const std::string file = path.empty() ? path : std::filesystem::absolute(path, ec).string();
    if (file.empty()) {
        d = failure(SQLITE_CANTOPEN, "no database file is named", "sqlite3_open_v2");
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        d = failure(rc, std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " + path, "sqlite3_open_v2");
        sqlite3_close(db);
        return nullptr;
    }
    // The first read of the file: a file that is no database fails here, not at the first statement.
    // A file busy with another program's writing is no failure of the connection, and the read does
    // not wait for it: the first statement waits the busy timeout, once.
    sqlite3_busy_timeout(db, 0);
    pragmaWord(db, "SELECT COUNT(*) FROM sqlite_master", rc);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
        d = failure(rc, std::string(sqlite3_errmsg(db)) + ": " + path, "sqlite3_step");
        sqlite3_close(db);
        return nullptr;
    }
    if (foreignKeys && (rc = sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        d = failure(rc, std::string(sqlite3_errmsg(db)) + ": " + path, "PRAGMA foreign_keys");
        sqlite3_close(db);
        return nullptr;
    }
    d = {};
    // Auto: the log unless the file lies on a network file system (a type that cannot be read is
    // taken for a local one).
    const std::string folder = file.substr(0, std::max<size_t>(1, file.rfind('/')));
    bool logAllowed =
        journal == Journal::Wal || (journal == Journal::Auto && !isNetworkFileSystem(typeOf(folder)));
    // Made without waiting too (its settings read the file's schema), then the wait is set.
    auto connection = std::make_unique<SqliteConnection>(db, busyTimeoutMs, logAllowed);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return connection;
}

} // namespace rt
