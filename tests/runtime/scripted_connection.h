#pragma once
// A scripted database behind the seam of Connection and Statement: it speaks the dialect it is
// given, keeps the keys of the rows written to it, refuses the keys its script names the way its
// script's driver does, and answers every other statement. The writer's every branch runs on it in
// milliseconds, whatever driver the machine has.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/db/connection.h"

namespace scripted {

// How the driver of a parameter array reports a refused row.
enum class Driver {
    MarksOne,   // its status marks the refused row alone, the others written
    MarksBatch, // it sends the array in batches and marks every row of the batch that failed
    StopsEarly, // it marks none and stops at the refused row, the rows before it written
    StopsAndMarks, // it stops at the refused row and marks it, leaving the marks after it as they were
                   // (the SQLite library)
    NamesNone,  // it names no row (SQL_PARAM_DIAG_UNAVAILABLE) and writes none
};

struct Script {
    std::set<std::string> refused; // keys the database refuses
    Driver driver = Driver::MarksOne;
    size_t batch = 4;             // MarksBatch: rows a batch
    bool arrays = true;           // the driver takes parameter arrays
    bool bindFails = false;       // binding a parameter fails
    std::string wholeFailure;     // SQLSTATE of every write's failure, "" for none
    bool takesBackWork = false;   // a refused statement takes back the open transaction
    int takesBackStatement = 0;   // the block statement of this number (from 1) is refused whatever its rows,
                                  // taking back the open transaction
    long wholeNative = 0;         // the native code of wholeFailure
    // SQLSTATE of the failure of every prepare, switch of autocommit mode or commit, "" for none.
    std::string prepareFailure = {}, autocommitFailure = {}, commitFailure = {};
    bool gone = false; // the driver knows its connection is gone (and answers a commit as done)
    std::set<std::string> skipped = {};  // keys it takes no row for, without an error (a trigger of its own)
    std::set<std::string> deferred = {}; // keys a constraint refuses at the commit, or at once where the
                                    // transaction checks constraints at each statement
    bool countsSets = false;        // the driver counts each parameter set's rows apart
};

// What the database holds, and what it was sent.
struct Database {
    std::set<std::string> kept;        // keys of the rows it holds
    std::vector<std::string> prepared; // texts prepared (sent whole or not), in order
    std::vector<std::string> direct;   // texts run at once, in order
    std::set<std::string> uncommitted; // keys written since the last commit
    bool autocommit = false;
    bool tookBack = false; // a refusal took back the open transaction, and nothing was written since
    bool immediate = false; // the open transaction checks its constraints at each statement
    int executes = 0;       // statements of rows run (a parameter array counts once)
    int blocks = 0;        // block statements run
};

inline rt::odbc::Diag failure(const std::string& state, long native, const std::string& words, const char* op) {
    rt::odbc::Diag d;
    d.rc = SQL_ERROR;
    d.operation = op;
    d.records.push_back({state, native, words});
    return d;
}

// A commit refused for a row's sake, as each dialect's database words it.
inline rt::odbc::Diag refusalAtCommit(const rt::Dialect& dialect) {
    if (dialect.blockWay() == rt::BlockWay::RerunPrepared)
        return failure("HY000", 787, "FOREIGN KEY constraint failed", "COMMIT");
    return failure("23503", 7, "violates foreign key constraint", "SQLEndTran");
}

// The refusal of a row as each dialect's database words it: SQLite's result code, a SQLSTATE elsewhere.
inline rt::odbc::Diag refusal(const rt::Dialect& dialect, const char* op) {
    if (dialect.blockWay() == rt::BlockWay::RerunPrepared) return failure("HY000", 19, "CHECK constraint failed", op);
    if (dialect.blockWay() == rt::BlockWay::OneStatement) return failure("23514", 7, "check constraint violated", op);
    return failure("HY000", 1, "value refused", op); // a driver's general error
}

class Statement : public rt::Statement {
public:
    Statement(const rt::Dialect& dialect, const Script& script, Database& db, std::string text,
              const std::vector<std::string>& keys)
        : dialect_(dialect), script_(script), db_(db), text_(std::move(text)), keys_(keys) {}

    rt::odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT, void* data,
                                 SQLLEN width, SQLLEN* ind) override {
        if (script_.bindFails) return failure("HY004", 0, "Invalid SQL data type", "SQLBindParameter");
        if (params_.size() < n) params_.resize(n);
        params_[n - 1] = {static_cast<const char*>(data), width, ind};
        return {};
    }
    int parameterCount() override { return static_cast<int>(params_.size()); }
    bool takesParamArrays() override { return script_.arrays; }
    bool setParamStatus(SQLUSMALLINT* status) override {
        status_ = status;
        return script_.arrays;
    }

    rt::odbc::Diag execute(size_t sets, size_t* processed) override {
        size_t done = 0;
        rt::odbc::Diag d = run(sets, done);
        if (processed) *processed = done;
        return d;
    }
    long rowCount() override { return rowCount_; }
    const std::vector<long>& rowsPerSet() const override {
        static const std::vector<long> none;
        return script_.countsSets || dialect_.blockWay() == rt::BlockWay::RerunPrepared ? setRows_ : none;
    }
    int resultColumns() override { return isQuery() ? 1 : 0; }
    rt::odbc::Diag bindColumn(SQLUSMALLINT, SQLSMALLINT, void*, SQLLEN, SQLLEN*) override { return {}; }
    rt::odbc::Diag setRowArray(size_t, SQLULEN*, SQLUSMALLINT*) override { return {}; }
    rt::odbc::Diag fetch() override {
        if (!isQuery() || fetched_) {
            rt::odbc::Diag d;
            d.rc = SQL_NO_DATA;
            return d;
        }
        fetched_ = true;
        return {};
    }
    // The transaction's id: none once the database took back the transaction.
    rt::odbc::Diag readRow(std::vector<rt::Value>& out) override {
        out = {db_.tookBack ? rt::Value() : rt::Value(1.0)};
        return {};
    }
    void closeCursor() override { fetched_ = false; }

private:
    struct Param {
        const char* data = nullptr;
        SQLLEN width = 0;
        SQLLEN* ind = nullptr;
    };
    bool isQuery() const { return text_.rfind("SELECT", 0) == 0; }
    // The key of parameter set k: the merge's first parameter, the upsert's first column.
    std::string key(size_t k) const {
        const Param& p = params_.at(0);
        return std::string(p.data + k * static_cast<size_t>(p.width), static_cast<size_t>(p.ind[k]));
    }
    void keep(const std::string& k) {
        db_.tookBack = false;
        db_.kept.insert(k);
        if (!db_.autocommit) db_.uncommitted.insert(k);
    }
    void setStatus(size_t k, SQLUSMALLINT s) {
        if (status_) status_[k] = s;
    }
    bool refuses(const std::string& k) const {
        return script_.refused.count(k) > 0 || (db_.immediate && script_.deferred.count(k) > 0);
    }
    bool bad(size_t k) const { return refuses(key(k)); }
    // Parameter set k went through: its row is taken, unless the database skips it.
    void take(size_t k) {
        bool skips = script_.skipped.count(key(k)) > 0;
        setStatus(k, SQL_PARAM_SUCCESS);
        setRows_.push_back(skips ? 0 : 1);
        if (skips) return;
        keep(key(k));
        ++rowCount_;
    }
    // The one statement of a block, its values one array text a column: all or none, refused when
    // it holds a refused key.
    rt::odbc::Diag runBlock() {
        std::string values;
        for (const Param& p : params_) values.append(p.data, static_cast<size_t>(*p.ind));
        std::vector<std::string> in;
        for (const std::string& k : keys_)
            if (values.find("\"" + k + "\"") != std::string::npos) in.push_back(k);
        bool refusedWhole = ++db_.blocks == script_.takesBackStatement;
        for (const std::string& k : in)
            if (refuses(k) || refusedWhole) {
                if (script_.takesBackWork || refusedWhole) {
                    for (const std::string& u : db_.uncommitted) db_.kept.erase(u);
                    db_.uncommitted.clear();
                    db_.tookBack = true;
                }
                return refusal(dialect_, "SQLExecDirect");
            }
        for (const std::string& k : in)
            if (!script_.skipped.count(k)) keep(k), ++rowCount_;
        return {};
    }
    rt::odbc::Diag run(size_t sets, size_t& done) {
        rowCount_ = 0;
        setRows_.clear();
        if (isQuery()) return {};
        ++db_.executes;
        if (!script_.wholeFailure.empty()) return failure(script_.wholeFailure, script_.wholeNative, "the database is gone", "SQLExecute");
        if (text_.find("unnest(") != std::string::npos) return runBlock();
        const char* op = "SQLExecute";
        bool any = false;
        for (size_t k = 0; k < sets; ++k) any = any || bad(k);
        if (!any) return writeAll(sets, done);
        switch (script_.driver) {
        case Driver::MarksOne:
            for (size_t k = 0; k < sets; ++k) {
                if (bad(k)) setStatus(k, SQL_PARAM_ERROR);
                else take(k);
            }
            done = sets;
            return refusal(dialect_, op);
        case Driver::NamesNone:
            for (size_t k = 0; k < sets; ++k) setStatus(k, SQL_PARAM_DIAG_UNAVAILABLE);
            return refusal(dialect_, op);
        case Driver::MarksBatch:
        case Driver::StopsEarly:
        case Driver::StopsAndMarks: break;
        }
        size_t step = script_.driver == Driver::MarksBatch ? script_.batch : 1;
        for (size_t from = 0; from < sets; from += step) {
            size_t to = std::min(sets, from + step);
            bool failed = false;
            for (size_t k = from; k < to; ++k) failed = failed || bad(k);
            if (!failed) {
                for (size_t k = from; k < to; ++k) take(k);
                continue;
            }
            if (script_.driver == Driver::MarksBatch)
                for (size_t k = from; k < to; ++k) setStatus(k, SQL_PARAM_ERROR);
            if (script_.driver == Driver::StopsAndMarks) setStatus(from, SQL_PARAM_ERROR);
            // The refused set counts among those processed.
            done = script_.driver == Driver::MarksBatch ? to : from + 1;
            return refusal(dialect_, op);
        }
        return {};
    }
    rt::odbc::Diag writeAll(size_t sets, size_t& done) {
        for (size_t k = 0; k < sets; ++k) take(k);
        done = sets;
        return {};
    }

    const rt::Dialect& dialect_;
    const Script& script_;
    Database& db_;
    std::string text_;
    const std::vector<std::string>& keys_;
    std::vector<Param> params_;
    SQLUSMALLINT* status_ = nullptr;
    long rowCount_ = 0;
    std::vector<long> setRows_;
    bool fetched_ = false;
};

class Connection : public rt::Connection {
public:
    // keys: every key the rows to be written may hold, so that a block's array texts are read for them.
    Connection(const rt::Dialect& dialect, const Script& script, Database& db, std::vector<std::string> keys)
        : dialect_(dialect), script_(script), db_(db), keys_(std::move(keys)) {}

    const rt::Dialect& dialect() const override { return dialect_; }
    std::unique_ptr<rt::Statement> prepare(const std::string& text, rt::odbc::Diag& d) override {
        db_.prepared.push_back(text);
        if (!script_.prepareFailure.empty()) {
            d = failure(script_.prepareFailure, 0, "syntax error at or near \"MERGE\"", "SQLPrepare");
            return nullptr;
        }
        d = {};
        return std::make_unique<Statement>(dialect_, script_, db_, text, keys_);
    }
    // A probe: the table takes the statement.
    rt::odbc::Diag executeDirect(const std::string& text, long& rows) override {
        rows = 0;
        db_.direct.push_back(text);
        if (text == dialect_.checkConstraintsNow()) db_.immediate = true;
        return {};
    }
    rt::odbc::Diag endTransaction(bool commit) override {
        if (commit && !script_.commitFailure.empty())
            return failure(script_.commitFailure, 0, "could not serialize access due to concurrent update",
                           "SQLEndTran");
        bool refused = false;
        for (const std::string& u : db_.uncommitted) refused = refused || script_.deferred.count(u) > 0;
        if (!commit || refused)
            for (const std::string& u : db_.uncommitted) db_.kept.erase(u);
        db_.uncommitted.clear();
        db_.tookBack = false;
        db_.immediate = false;
        if (commit && refused) return refusalAtCommit(dialect_);
        return {};
    }
    bool autocommit() const override { return db_.autocommit; }
    rt::odbc::Diag setAutocommit(bool on) override {
        if (!script_.autocommitFailure.empty())
            return failure(script_.autocommitFailure, 0, "Optional feature not implemented",
                           "SQLSetConnectAttr");
        if (on) endTransaction(true);
        db_.autocommit = on;
        return {};
    }
    bool dead() const override { return script_.gone; }

private:
    const rt::Dialect& dialect_;
    const Script& script_;
    Database& db_;
    std::vector<std::string> keys_;
};

} // namespace scripted
