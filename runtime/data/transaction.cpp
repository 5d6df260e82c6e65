/*
 * Runs SQL over one connection and turns each driver diagnostic into a result for the caller:
 * either the SQLCode group of fields or a returned Outcome that leaves those fields alone. Both
 * ways classify failures through kindOf, which also remembers the first fault that concerns the
 * whole connection until the next connect. Statements are rewritten by the connection's dialect
 * unless sent as written, and calls that may wait on the server are wrapped in a Waiting. A Cursor
 * keeps its statement between calls and reports into the fields of its transaction.
 */
#include "runtime/data/transaction.h"

#include <algorithm>

#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "runtime/data/data_source.h"
#include "runtime/data/libpq_connection.h"
#include "runtime/data/odbc_connection.h"
#include "runtime/data/sqlite_connection.h"

namespace rt {
namespace {

// One set of limits for the process. connect() copies it, so a change takes effect at the next
// connect.
ConnectionLimits& limitsInForce() {
    static ConnectionLimits limits;
    return limits;
}

// A failure the runtime finds itself, as a driver would report it.
odbc::Diag failureOf(std::string text, std::string state) {
    odbc::Diag d;
    d.rc = SQL_ERROR;
    d.records.push_back({std::move(state), 0, std::move(text)});
    return d;
}

} // namespace

const ConnectionLimits& connectionLimits() { return limitsInForce(); }

// Keeps the lock wait below the statement timeout, so that a blocked statement ends with a lock
// error before the server is taken as stalled. With a statement limit of 30, a lock limit of 60 or
// 0 becomes 29 and one of 10 stays 10. The result is at least 1, so a statement limit of 1 gives
// 1; with no statement limit the lock limit passes through unchanged.
int lockSecondsWithin(const ConnectionLimits& l) {
    if (l.statementSeconds <= 0) return l.lockSeconds;
    int below = std::max(1, l.statementSeconds - 1);
    return l.lockSeconds <= 0 ? below : std::min(l.lockSeconds, below);
}
void setConnectionLimits(const ConnectionLimits& limits) { limitsInForce() = limits; }

Transaction::~Transaction() { disconnect(); }

// Clears the last failure but not fault_: a fault of the whole connection outlasts later
// successes. SQLNRows is left alone too.
void Transaction::setOk(long code) {
    lastFailure_ = Fault::None;
    SQLCode = code;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLState.clear();
}

// Classifies a failure and records it if it concerns the whole connection. A stall is asked about
// first, because the driver reports the shut sockets in words of its own that would be classified
// as something else.
Fault Transaction::kindOf(std::string_view state, long native, std::string_view words) {
    Fault f = conn_ && conn_->stalled() ? Fault::Stalled : dialect_->classify(state, native, words);
    // A driver's words may not say it ("internal SAVEPOINT failed"), but it knows its connection is gone.
    if (!wholeConnection(f) && connectionDead()) f = Fault::ConnectionLost;
    // A transaction never connected (or whose connect failed) lost nothing.
    if (!conn_ && wholeConnection(f)) f = Fault::Statement;
    // The first such fault stays, since later failures are often only its consequences.
    if (fault_ == Fault::None && wholeConnection(f)) fault_ = f;
    return f;
}

void Transaction::setFailure(std::string text, std::string state, long native) {
    SQLCode = -1;
    SQLDBCode = native;
    // Must come before the text is chosen, because faultReason() reads the fault_ that this call
    // may set, and before text and state are moved from, because it only views them.
    lastFailure_ = kindOf(state, native, text);
    // The driver's words after the watch closed the connection would blame the server.
    SQLErrText = lastFailure_ == Fault::Stalled ? faultReason() : std::move(text);
    SQLState = std::move(state);
}

// The counterpart of setFailure for callers that must keep SQLCode as it is; a fault of the
// connection is still recorded through kindOf.
Outcome Transaction::outcomeOf(const odbc::Diag& d) {
    if (d.ok()) return {};
    Outcome o;
    o.kind = kindOf(d.firstState(), d.firstNative(), d.text());
    o.words = o.kind == Fault::Stalled ? faultReason() : d.text();
    return o;
}

// Neither the dialect's rewriting nor the replacement of host variables touches the text. rows may
// be null; without a connection it is not written.
Outcome Transaction::sendAsWritten(const std::string& text, long* rows) {
    if (!conn_) return {Fault::Statement, "Transaction not connected"};
    Waiting waiting(*this);
    long n = 0;
    Outcome o = outcomeOf(conn_->executeDirect(text, n));
    if (rows) *rows = n;
    return o;
}

// No data is tested before success, so that an empty result gives 100 and not 0.
void Transaction::setOutcome(const odbc::Diag& d) {
    if (d.noData()) setOk(100);
    else if (d.ok()) setOk(0);
    else setFailure(d.text(), d.firstState(), d.firstNative());
}

// The order of the list decides which reason is given when several transactions have a fault. Null
// entries are skipped, and the result is empty when none has one.
std::string Transaction::firstFaultReason(std::initializer_list<const Transaction*> transactions) {
    for (const Transaction* t : transactions)
        if (t && t->fault() != Fault::None) return t->faultReason();
    return {};
}

std::string Transaction::faultReason() const {
    switch (fault_) {
    case Fault::None:
    case Fault::Statement:
    case Fault::RowRefused:
    case Fault::MissingObject:
    case Fault::MissingKey:
    case Fault::Unsupported:
    case Fault::Locked:
    case Fault::AlreadyThere:
    case Fault::SeveralRows: return {}; // never a fault of the connection
    case Fault::ConnectionLost: return "The connection to " + dsn_ + " was lost.";
    case Fault::InUse: return fileName() + " is in use by another program.";
    case Fault::DiskFull: return fileName() + " cannot grow: its disk is full.";
    case Fault::ReadOnly: return fileName() + " is read-only: it cannot be written.";
    case Fault::Stalled:
        // The limit named is the one the connection was opened with, as the process's limits may
        // have changed since.
        return "The database server of " + dsn_ + " did not answer within " +
               std::to_string(conn_ ? conn_->stallSeconds() : connectionLimits().statementSeconds) +
               " seconds (statement_timeout); the connection to it was closed.";
    }
    return {};
}

std::string Transaction::fileName() const {
    return std::string(iequals(DBMS, kOdbcDbms) ? "The intermediate database " : "The database ") +
           (file_.empty() ? dsn_ : file_);
}

// A full disk, a read-only file or a file in use is a fault of the connection but does not make it
// dead.
bool Transaction::connectionDead() const {
    if (fault_ == Fault::ConnectionLost || fault_ == Fault::Stalled) return true;
    return conn_ && conn_->dead();
}

// Ends any earlier connection first, rolling back its open work, and forgets its fault and its
// cached UTF-8 answer. Every failure leaves the transaction unconnected with SQLCode set.
void Transaction::connect() {
    disconnect();
    fault_ = Fault::None;
    utf8_ = -1;
    std::string name;
    bool login = false;
    // The ODBC kind takes its data source from DBParm and passes no login of its own; the other
    // kind takes ServerName together with LogID and LogPass.
    if (iequals(DBMS, kOdbcDbms)) name = dataSourceFromDbParm(DBParm);
    else if (iequals(DBMS, kOracleDbms)) name = ServerName, login = true;
    else return setFailure("Unknown DBMS '" + DBMS + "'", "IM002");
    // No data source name holds ';' (in a connect string it would end the name and begin an attribute).
    if (name.find(';') != std::string::npos)
        return setFailure("The data source name " + name + " holds ;, which no data source name may hold. "
                          "Correct the name and connect again.", "IM002");
    DataSource ds = findDataSource(name);
    dsn_ = ds.name;
    file_ = ds.sqlite ? ds.database : std::string();
    // Provisional: a failed connect is classified through dialect_ before there is a connection to
    // give its own.
    dialect_ = ds.sqlite ? &sqliteDialect() : &genericDialect();
    if (std::string why = unopenable(ds); !why.empty()) return setFailure(why, "08001");
    const ConnectionLimits limits = connectionLimits();
    odbc::Diag d;
    if (ds.sqlite) {
        // The limit is in seconds and the SQLite side takes milliseconds: 5 becomes 5000.
        conn_ = openSqliteFile(file_, limits.busySeconds * 1000, limits.journal, ds.foreignKeys, d);
    } else {
        std::string user = login ? LogID : std::string(), password = login ? LogPass : std::string();
        // A PostgreSQL data source goes through libpq only when the limits ask for it; otherwise
        // it is opened through ODBC like any other server.
        if (ds.postgres && limits.postgres == PostgresReach::Libpq)
            conn_ = connectLibpq(ds, user, password, limits.loginSeconds, limits.statementSeconds,
                                 lockSecondsWithin(limits), d);
        else
            conn_ = connectOdbc(dsn_, user, password, limits.loginSeconds, limits.statementSeconds,
                                lockSecondsWithin(limits), d);
    }
    if (!conn_) {
        setOutcome(d);
        // No connection must never look like success, even when the diagnostic holds no error.
        if (SQLCode == 0) setFailure("Connection failed");
        // The driver manager's words name neither the data source nor the files it read.
        if (std::string why = notFoundReason(ds); !why.empty()) SQLErrText += "\n\n" + why;
        fault_ = Fault::None;
        return;
    }
    dialect_ = &conn_->dialect();
    setOk();
}

// Takes over a connection that is already open. It must not be null, since its dialect is read at
// once. With file_ empty, messages name the data source instead.
void Transaction::connectTo(std::unique_ptr<Connection> connection, std::string dataSource) {
    disconnect();
    fault_ = Fault::None;
    utf8_ = -1;
    dsn_ = std::move(dataSource);
    file_.clear();
    conn_ = std::move(connection);
    dialect_ = &conn_->dialect();
    setOk();
}

// Work not committed is rolled back, and the result of that rollback is dropped: SQLCode ends as
// 0. When nothing is connected, the fields stay as they were, so a failed connect's message
// survives a later disconnect.
void Transaction::disconnect() {
    if (!conn_) return;
    {
        Waiting waiting(*this); // a stalled server does not hold the rollback
        conn_->endTransaction(false);
    }
    conn_.reset();
    setOk();
}

// Differs from the overload below only in where the result goes: here into failure, there into
// SQLCode and its companions.
std::unique_ptr<Statement> Transaction::prepare(std::string_view sql, Outcome& failure,
                                                std::vector<std::string>* hostNames) {
    odbc::Diag d;
    std::unique_ptr<Statement> st = prepareAs(sql, hostNames, d);
    failure = outcomeOf(d);
    return st;
}

std::unique_ptr<Statement> Transaction::prepare(std::string_view sql, std::vector<std::string>* hostNames) {
    odbc::Diag d;
    std::unique_ptr<Statement> st = prepareAs(sql, hostNames, d);
    setOutcome(d);
    return st;
}

// For text that is already in the server's own form: no rewriting and no host variables. sending
// picks which of the connection's two ways of preparing is used.
std::unique_ptr<Statement> Transaction::prepareAsWritten(const std::string& text, Outcome& failure, Sending sending) {
    odbc::Diag d;
    if (!conn_) {
        failure = outcomeOf(failureOf("Transaction not connected", "08003"));
        return nullptr;
    }
    std::unique_ptr<Statement> st;
    {
        Waiting waiting(*this);
        st = sending == Sending::Whole ? conn_->prepareSentWhole(text, d) : conn_->prepare(text, d);
    }
    failure = outcomeOf(d);
    return st;
}

// Offered only while no transaction is open; callers must be ready for null.
RequestPipe* Transaction::requestPipe() {
    return conn_ && !conn_->transactionOpen() ? conn_->requestPipe() : nullptr;
}

// Like prepareAs, but the dialect decides how the read is prepared and is told the number of rows.
// hostNames receives the variables found in the text.
std::unique_ptr<Statement> Transaction::prepareRead(std::string_view sql, std::vector<std::string>& hostNames,
                                                    size_t rows, Outcome& failure) {
    if (!conn_) {
        failure = outcomeOf(failureOf("Transaction not connected", "08003"));
        return nullptr;
    }
    std::string text = sql::replaceHostVariables(dialect_->rewrite(sql), hostNames);
    odbc::Diag d;
    std::unique_ptr<Statement> st;
    {
        Waiting waiting(*this);
        st = dialect_->prepareRead(*conn_, text, rows, d);
    }
    failure = outcomeOf(d);
    return st;
}

// The common part of both prepare overloads and run(). It reports only through d and leaves
// SQLCode to the caller. hostNames may be null when the names are not needed.
std::unique_ptr<Statement> Transaction::prepareAs(std::string_view sql, std::vector<std::string>* hostNames,
                                                  odbc::Diag& d) {
    if (!conn_) {
        d = failureOf("Transaction not connected", "08003");
        return nullptr;
    }
    std::vector<std::string> names;
    std::string text = sql::replaceHostVariables(dialect_->rewrite(sql), names);
    if (hostNames) *hostNames = names;
    d = {};
    Waiting waiting(*this);
    return conn_->prepare(text, d);
}

namespace {

// Binds the host values by position, each as its own kind (a null as a text); surplus values are ignored.
odbc::Diag bindHostValues(Statement& st, const std::vector<Value>& in, BoundValues& keep) {
    // Sized before the first bind; the caller holds it for as long as the statement may read the
    // bound values.
    keep.resize(in.size());
    int expected = st.parameterCount();
    // A negative count means the statement cannot tell, so every value is bound. With 3 values and
    // a count of 2, the first two are bound.
    if (expected < 0) expected = static_cast<int>(in.size());
    for (size_t i = 0; i < in.size() && i < static_cast<size_t>(expected); ++i) {
        const Value& v = in[i];
        // Whole numbers are tested first so that they are not bound as reals.
        BindAs kind = v.isIntegral() ? BindAs::Whole : v.isNumber() ? BindAs::Real : BindAs::Text;
        if (odbc::Diag d = bindValue(st, i, v, kind, keep); !d.ok()) return d;
    }
    return {};
}

} // namespace

// Prepares, binds and executes. Returns null with the failure in SQLCode, or the executed
// statement ready to fetch from. keep belongs to the caller because the statement is still in use
// after the return.
std::unique_ptr<Statement> Transaction::run(std::string_view sql, const std::vector<Value>& in,
                                            BoundValues& keep) {
    odbc::Diag d;
    std::unique_ptr<Statement> st = prepareAs(sql, nullptr, d);
    if (!st) {
        setOutcome(d);
        return nullptr;
    }
    d = bindHostValues(*st, in, keep);
    if (d.ok()) {
        Waiting waiting(*this);
        d = st->execute();
    }
    if (!d.ok()) {
        setOutcome(d);
        return nullptr;
    }
    setOk();
    return st;
}

// Expects exactly one row: none gives SQLCode 100, one gives 0, two or more give -1. into is
// changed only in the case of one row.
void Transaction::selectInto(std::string_view sql, const std::vector<Value>& in, std::vector<Value>& into) {
    BoundValues keep;
    std::unique_ptr<Statement> st = run(sql, in, keep);
    if (!st) return;
    Waiting waiting(*this);
    odbc::Diag d = st->fetch();
    if (d.noData()) return setOk(100);
    if (!d.ok()) return setOutcome(d);
    std::vector<Value> row;
    d = st->readRow(row);
    if (!d.ok()) return setOutcome(d);
    // A second fetch is the only way here to learn whether more rows follow; the first row waits
    // in a local until that is known.
    d = st->fetch();
    if (d.ok() && !d.noData()) {
        setFailure("Select returned more than one row", "21000");
        // Set after setFailure, which has just stored the dialect's own classification.
        lastFailure_ = Fault::SeveralRows;
        return;
    }
    if (!d.noData()) return setOutcome(d);
    into = std::move(row);
    setOk();
}

// SQLNRows is written only on success; after a failure it keeps its earlier value.
void Transaction::execute(std::string_view sql, const std::vector<Value>& in) {
    BoundValues keep;
    std::unique_ptr<Statement> st = run(sql, in, keep);
    if (!st) return;
    setOk();
    SQLNRows = st->rowCount();
}

void Transaction::executeImmediate(std::string_view sql) {
    if (!conn_) return setFailure("Transaction not connected", "08003");
    std::string text = dialect_->rewrite(sql);
    // False for a dialect whose DDL commits by itself, where no further commit is needed.
    bool ddl = !dialect_->ddlCommitsItself() && sql::isDdl(sql);
    Waiting waiting(*this);
    long n = 0;
    odbc::Diag d = conn_->executeDirect(text, n);
    // DDL alone (a table creation) is a piece of work of its own: committed, or on any failure (its
    // commit's included) taken back, and a SQLite file settled either way.
    if (ddl && d.ok()) d = conn_->endTransaction(true);
    // Its result is dropped, so that d still holds the failure that led here. d may come from the
    // statement or from the commit above.
    if (ddl && !d.ok()) conn_->endTransaction(false);
    if (ddl) conn_->settle();
    if (!d.ok()) return setOutcome(d);
    setOk();
    SQLNRows = n;
}

// The dialect is asked once per connection: utf8_ is -1 until then, and connect() and connectTo()
// set it back.
bool Transaction::refusesInvalidUtf8() {
    if (!conn_) return false;
    if (utf8_ < 0) utf8_ = dialect_->refusesInvalidUtf8(*conn_);
    return utf8_ == 1;
}

// Without a connection there is no work to lose, so the answer is true.
bool Transaction::keptWorkAfterRefusal() { return !conn_ || dialect_->keptWorkAfterRefusal(*conn_); }

// Settles the connection only once the commit has succeeded. SQLCode 0 also means that conn_ is
// set, since commitDiag() fails without one.
void Transaction::commit() {
    commitAndContinue();
    if (SQLCode == 0) conn_->settle();
}

void Transaction::commitAndContinue() { setOutcome(commitDiag()); }

// The same commit for callers that want an Outcome. endsWork false leaves the connection
// unsettled, as commitAndContinue() does.
Outcome Transaction::commitWork(bool endsWork) {
    Outcome o = outcomeOf(commitDiag());
    if (o.ok() && endsWork) conn_->settle();
    return o;
}

// Unlike rollback(), this does not settle the connection and leaves SQLCode untouched.
Outcome Transaction::rollbackWork() {
    if (!conn_) return outcomeOf(failureOf("Transaction not connected", "08003"));
    Waiting waiting(*this);
    return outcomeOf(conn_->endTransaction(false));
}

// Every explicit commit goes through here, so the check for a lost connection holds for both ways
// of reporting.
odbc::Diag Transaction::commitDiag() {
    if (!conn_) return failureOf("Transaction not connected", "08003");
    odbc::Diag d;
    {
        Waiting waiting(*this);
        d = conn_->endTransaction(true);
    }
    // A driver that finds its connection gone reports the commit of nothing as done, while the
    // server has rolled back what was sent since the last commit.
    if (d.ok() && connectionDead())
        d = failureOf("The connection to " + dsn_ +
                          " was lost before the commit: what was written since the last commit is not kept.",
                      "08S01");
    return d;
}

void Transaction::rollback() {
    if (!conn_) return setFailure("Transaction not connected", "08003");
    {
        Waiting waiting(*this);
        setOutcome(conn_->endTransaction(false));
    }
    // Also after a failed ROLLBACK: the library may have ended the transaction itself (a full disk).
    conn_->settle();
}

void Transaction::setAutocommit(bool on) {
    if (!conn_) return setFailure("Transaction not connected", "08003");
    setOutcome(conn_->setAutocommit(on));
}

// The same switch as setAutocommit(), reported without touching SQLCode.
Outcome Transaction::switchAutocommit(bool on) {
    if (!conn_) return outcomeOf(failureOf("Transaction not connected", "08003"));
    return outcomeOf(conn_->setAutocommit(on));
}

// Closing first lets an open cursor be opened again with new values. If run() fails, stmt_ stays
// null and a later fetch reports that the cursor is not open. keep_ is a member because the bound
// values must last as long as the statement.
void Cursor::open(const std::vector<Value>& in) {
    close();
    stmt_ = t_.run(sql_, in, keep_);
}

// Reads one row per call. At the end SQLCode is 100, into is unchanged and the cursor stays open
// until close().
void Cursor::fetch(std::vector<Value>& into) {
    if (!stmt_) return t_.setFailure("Cursor is not open", "24000");
    Waiting waiting(t_);
    odbc::Diag d = stmt_->fetch();
    if (d.noData()) return t_.setOk(100);
    if (!d.ok()) return t_.setOutcome(d);
    d = stmt_->readRow(into);
    if (!d.ok()) return t_.setOutcome(d);
    t_.setOk();
}

// May be called when nothing is open. It does not set SQLCode, so the 100 of a last fetch is still
// there after closing.
void Cursor::close() {
    Waiting waiting(t_);
    if (stmt_) stmt_->closeCursor();
    stmt_.reset();
}

} // namespace rt
