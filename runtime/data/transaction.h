#pragma once
// Transaction objects and the embedded SQL of the scripts. A transaction holds one connection
// (connection.h): the SQLite library itself when its data source names a SQLite file (the
// intermediate database, a SQLite state), PostgreSQL's client library when its driver is
// PostgreSQL's (unless the settings ask for the driver), an ODBC driver for every other data
// source. All give the same outcome.
// No call throws: each sets SQLCode (0 done, 100 no row, -1 failed) and SQLErrText (the database's
// own message) for the caller to read, as the scripts expect. GUI thread only, like the scripts.
#include "runtime/db/connection.h"
#include "runtime/dialects/dialect.h"
#include "runtime/db/fault.h"
#include "runtime/db/odbc.h"
#include "runtime/db/statement.h"
#include "runtime/core/value.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr const char* kOracleDbms = "O72 ORACLE v7.2";
inline constexpr const char* kOdbcDbms = "ODBC";

// How a data source of PostgreSQL's ODBC driver is reached: through PostgreSQL's own client
// library (libpq_connection.h), or through the driver.
enum class PostgresReach { Libpq, Odbc };

// Limits on waiting, and the ways of reaching a database, for every connection; the program's
// settings fill them (Settings::load).
struct ConnectionLimits {
    int loginSeconds = 15;     // CONNECT fails when the server has not accepted the sign-on by then
    int statementSeconds = 60; // a server that leaves a request unanswered this long is taken as stalled
                               // and its connection closed (0: no limit)
    int busySeconds = 5;       // a SQLite file held by another program: how long a statement waits for it
    Journal journal = Journal::Auto; // how a SQLite file is written (see Journal)
    int lockSeconds = 30;      // a server's statement waiting for a row another session holds fails after this
                               // long (0: no limit); always less than statementSeconds, so that the
                               // server answers before the watch takes it as stalled
    PostgresReach postgres = PostgresReach::Libpq;
};
const ConnectionLimits& connectionLimits();
// The lock timeout a connection is given: the limit's, kept below the statement timeout (when there
// is one) so that a wait for a lock ends with the server's answer before the watch closes the connection.
int lockSecondsWithin(const ConnectionLimits& limits);
void setConnectionLimits(const ConnectionLimits& limits); // for the next CONNECT

class Transaction {
public:
    Transaction() = default;
    ~Transaction(); // disconnects without committing, as the runtime does when an object goes
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Logon properties.
    std::string DBMS, Database, ServerName, UserID, LogID, LogPass, DBParm;
    // Outcome of the last statement.
    long SQLCode = 0;
    long SQLDBCode = 0;     // the database's native code of the last failure
    long SQLNRows = 0;      // rows touched by the last INSERT/UPDATE/DELETE
    std::string SQLErrText; // the database's message for the last failure
    std::string SQLState;   // SQLSTATE of the last failure

    // CONNECT USING: "ODBC" connects the data source that DBParm's Connectstring names;
    // "O72 ORACLE v7.2" the data source ServerName with LogID and LogPass. A SQLite data source,
    // whatever its driver, is opened by the SQLite library, for reading and writing; a file that is
    // not there is refused, never made. A data source of PostgreSQL's driver is reached by libpq
    // (connectionLimits().postgres). A server gets the user and password as they are, outside any
    // connect string.
    void connect();
    void disconnect();
    bool connected() const { return static_cast<bool>(conn_); }

    // Takes a connection made elsewhere (a test's scripted one) as if CONNECT had made it.
    void connectTo(std::unique_ptr<Connection> connection, std::string dataSource);

    // The data source of the current connection, and the dialect its connection speaks.
    const std::string& dataSource() const { return dsn_; }
    const Dialect& dialect() const { return *dialect_; }
    // Until the next CONNECT the connection is taken to speak d (a test: a server of known dialect
    // taken for one of no known, as a site's Oracle server is).
    void useDialect(const Dialect& d) { dialect_ = &d; }

    // The first failure since CONNECT that concerns the connection as a whole (lost, its file held
    // by another program, the server stalled): every later statement would fail the same way.
    Fault fault() const { return fault_; }
    // Forgets a fault that may pass (a file in use, a full disk, a file made read-only), so that a
    // later run tries again; a lost or stalled connection stays so until the next CONNECT.
    void clearPassingFault() {
        if (fault_ == Fault::InUse || fault_ == Fault::DiskFull || fault_ == Fault::ReadOnly) fault_ = Fault::None;
    }
    // The one sentence a run gives for what it no longer tries after the fault; "" when none.
    std::string faultReason() const;
    // The fault reason of the first of the transactions (null ones skipped) that met a fault; "" when none did.
    static std::string firstFaultReason(std::initializer_list<const Transaction*> transactions);
    // The kind of the last failure (None after success), as the dialect reads the database's codes.
    Fault lastFailure() const { return lastFailure_; }
    // Whether the connection refuses a text that is not valid UTF-8 (its dialect says, asked once a
    // connection). The outcome (SQLCode...) is left as it was.
    bool refusesInvalidUtf8();
    // After a statement was refused inside the open transaction: whether the transaction still holds
    // what was written in it before (its dialect says). The outcome is left as it was.
    bool keptWorkAfterRefusal();

    // Singleton SELECT ... INTO: 0 one row read into `into`, 100 no row, -1 failed or several rows.
    void selectInto(std::string_view sql, const std::vector<Value>& in, std::vector<Value>& into);
    // INSERT, UPDATE, DELETE with host variables ("?" or ":name", bound by position).
    void execute(std::string_view sql, const std::vector<Value>& in = {});
    // EXECUTE IMMEDIATE of a statement built at run time (on a SQLite file every statement of a text
    // of several). DDL is committed at once, as Oracle does, and ends a piece of work: a SQLite file
    // then holds everything by itself, as after commit().
    void executeImmediate(std::string_view sql);
    // COMMIT and ROLLBACK end a piece of work: afterwards a SQLite file holds everything committed by
    // itself (its write-ahead log folded in), so it can be copied as it is.
    void commit();
    void rollback();
    // COMMIT inside a longer piece of work (the pipeline's commit interval): a SQLite file keeps its
    // write-ahead log for the commits that follow, until commit(), rollback() or disconnect().
    void commitAndContinue();
    // Autocommit mode, off after connect as the scripts expect; switching it on commits what is open.
    bool autocommit() const { return conn_ && conn_->autocommit(); }
    void setAutocommit(bool on);

    // The runtime's own calls: what the diagnostics of a call came to, its kind read by the dialect
    // and a fault of the whole connection recorded (fault()); SQLCode and the rest are not touched.
    Outcome outcomeOf(const odbc::Diag& d);
    // Runs text as it is written (no rewrite, no host variables: the runtime's own statements, already
    // in the dialect's words), sent whole in one request. rows receives the rows it changed.
    Outcome sendAsWritten(const std::string& text, long* rows = nullptr);
    // The runtime's own COMMIT: as commit() when it ends the piece of work, else as commitAndContinue().
    Outcome commitWork(bool endsWork);
    // The runtime's own ROLLBACK of what is open, inside a longer piece of work.
    Outcome rollbackWork();
    // The runtime's own switch of autocommit mode, as setAutocommit.
    Outcome switchAutocommit(bool on);
    // Prepares a statement in the connection's dialect (rewritten as the scripts' statements are, its
    // host variables made "?"); nullptr on failure, failure then saying why. The statement must not
    // be used after the transaction disconnects.
    std::unique_ptr<Statement> prepare(std::string_view sql, Outcome& failure,
                                       std::vector<std::string>* hostNames = nullptr);
    // The runtime's own statement, already in the dialect's words (its "?" marks the parameters):
    // prepared as it is written, neither rewritten nor read for host variables. Sent whole each time
    // it runs, its parameters with it, where that is cheaper than prepared once
    // (Connection::prepareSentWhole). nullptr on failure, failure then saying why.
    enum class Sending { Prepared, Whole };
    std::unique_ptr<Statement> prepareAsWritten(const std::string& text, Outcome& failure,
                                                Sending sending = Sending::Prepared);
    // The statement a pipeline reads the retrieval sql (in the scripts' words, host variables
    // ":name") through, rows at a time, as the dialect streams it; hostNames receives its host
    // variables in order. nullptr on failure, failure then saying why.
    std::unique_ptr<Statement> prepareRead(std::string_view sql, std::vector<std::string>& hostNames, size_t rows,
                                           Outcome& failure);

    // The connection's way of sending requests without waiting for their answers (request_pipe.h),
    // while no transaction is open on it; nullptr then, and where the connection has none.
    RequestPipe* requestPipe();

    // Sets the outcome from the diagnostics of a statement (used by cursors and the scripts).
    void setOutcome(const odbc::Diag& d);
    void setOk(long code = 0);
    void setFailure(std::string text, std::string state = {}, long native = 0);

    // Prepares a statement as prepare(sql, failure) does, the outcome (SQLCode...) saying how it went,
    // for a caller outside the runtime that reads it (the demonstration data's filler).
    std::unique_ptr<Statement> prepare(std::string_view sql, std::vector<std::string>* hostNames = nullptr);
    // Prepares, binds the host values and executes; nullptr on failure (the outcome says why).
    // keep holds the bound values and must live as long as the statement is read.
    std::unique_ptr<Statement> run(std::string_view sql, const std::vector<Value>& in, BoundValues& keep);

private:
    // What prepare and run share: d says why on failure (nullptr).
    std::unique_ptr<Statement> prepareAs(std::string_view sql, std::vector<std::string>* hostNames, odbc::Diag& d);
    // The COMMIT of commit(), commitAndContinue() and commitWork(); the piece of work not yet ended.
    odbc::Diag commitDiag();
    friend class Waiting;
    bool connectionDead() const;
    std::string fileName() const; // "The intermediate database <file>" (or "The database ...")
    // The kind of a failure, the connection's dead or stalled state included; records a fault.
    Fault kindOf(std::string_view state, long native, std::string_view words);
    int utf8_ = -1; // refusesInvalidUtf8 of this connection, -1 until asked
    std::unique_ptr<Connection> conn_;
    std::string dsn_, file_;
    const Dialect* dialect_ = &genericDialect();
    Fault fault_ = Fault::None;
    Fault lastFailure_ = Fault::None;
};

// Wraps a call that may wait for the transaction's server: while it lives the statement
// timeout counts, and a server that sends nothing back that long is taken as stalled (its
// connection closed, the call failing at once). Every such call holds one.
class Waiting {
public:
    explicit Waiting(const Transaction& t) : c_(t.conn_.get()) {
        if (c_) c_->beginWait();
    }
    ~Waiting() {
        if (c_) c_->endWait();
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    Connection* c_;
};

// DECLARE ... CURSOR FOR, OPEN, FETCH INTO, CLOSE on one transaction.
class Cursor {
public:
    Cursor(Transaction& t, std::string sql) : t_(t), sql_(std::move(sql)) {}
    ~Cursor() { close(); }
    void open(const std::vector<Value>& in = {}); // SQLCode 0 when open
    void fetch(std::vector<Value>& into);         // 0 a row, 100 no row left, -1 failed
    void close();

private:
    Transaction& t_;
    std::string sql_;
    BoundValues keep_; // the bound values, read while the cursor is fetched
    std::unique_ptr<Statement> stmt_;
};


} // namespace rt
