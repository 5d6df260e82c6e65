// The connection through libpq: connecting as the PostgreSQL driver connects, the requests and
// their answers, and the manual-commit transactions of the ODBC way (see the header).
#include "runtime/data/libpq_connection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "runtime/core/builtins.h"
#include "runtime/data/data_source.h"
#include "runtime/data/libpq_statement.h"
#include "runtime/data/stall_watch.h"
#include "runtime/dialects/dialect.h"

namespace rt {
namespace {

// The savepoint of each statement of the program's in a transaction.
const std::string kSavepoint = "t4rx_statement";

// The driver's own native codes: a failure the server reported, and a connection that is gone.
constexpr long kServerError = 7;
constexpr long kConnectionGone = 35;

// Text without the line ends libpq puts after its messages.
std::string trimmedMessage(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

odbc::Diag diagOf(std::string state, long native, std::string words, const char* operation) {
    odbc::Diag d;
    d.rc = SQL_ERROR;
    d.operation = operation;
    d.records.push_back({std::move(state), native, std::move(words)});
    return d;
}

// Notices (a WARNING, a NOTICE) are the server's remarks, not failures: not printed.
void ignoreNotice(void*, const char*) {}

// The first entry of the data source that is set, by the names the driver reads it under.
std::string firstOf(const DataSource& ds, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (std::string v = ds.value(k); !v.empty()) return v;
    return {};
}

} // namespace

void PgResultFree::operator()(pg_result* r) const { PQclear(r); }

long LibpqConnection::Answer::rows() const {
    const char* n = result ? PQcmdTuples(result.get()) : "";
    return n && *n ? std::atol(n) : -1;
}

LibpqConnection::LibpqConnection(pg_conn* pg, std::unique_ptr<StallWatch> watch, int statementSeconds)
    : pg_(pg), watch_(std::move(watch)), statementSeconds_(statementSeconds) {}

LibpqConnection::~LibpqConnection() {
    if (!dead() && !stalled()) {
        beginWait(); // a stalled server does not hold the rollback
        endTransaction(false);
        endWait();
    }
    watch_.reset(); // before libpq closes its socket
    PQfinish(pg_);
}

const Dialect& LibpqConnection::dialect() const { return postgresDialect(); }

bool LibpqConnection::dead() const { return PQstatus(pg_) == CONNECTION_BAD; }
void LibpqConnection::beginWait() {
    if (watch_) watch_->begin();
}
void LibpqConnection::endWait() {
    if (watch_) watch_->end();
}
bool LibpqConnection::stalled() const { return watch_ && watch_->fired(); }
int LibpqConnection::stallSeconds() const {
    return watch_ ? static_cast<int>(watch_->limit().count() / 1000) : statementSeconds_;
}

bool LibpqConnection::transactionOpen() const { return PQtransactionStatus(pg_) != PQTRANS_IDLE; }

std::string LibpqConnection::parameter(const char* name) const {
    const char* v = PQparameterStatus(pg_, name);
    return v ? v : "";
}

std::string LibpqConnection::newName() { return "t4rx_" + std::to_string(++names_); }

void LibpqConnection::forget(const std::string& name) { forgotten_.push_back(name); }

// --- failures ---

odbc::Diag LibpqConnection::failure(const pg_result* r, const char* operation) const {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary) {
        if (state) return diagOf(state, kServerError, trimmedMessage(PQresultErrorMessage(r)), operation);
        return connectionFailure(operation);
    }
    // As the driver writes it: the severity and the message, the detail on a line of its own.
    const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY);
    const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
    std::string words = std::string(severity ? severity : "ERROR") + ": " + primary;
    if (detail) words += std::string("\nDETAIL: ") + detail;
    return diagOf(state ? state : "HY000", kServerError, std::move(words), operation);
}

odbc::Diag LibpqConnection::connectionFailure(const char* operation) const {
    std::string words = trimmedMessage(PQerrorMessage(pg_));
    if (dead())
        return diagOf("08S01", kConnectionGone, words.empty() ? "no connection to the server" : words, operation);
    return diagOf("HY000", 1, words.empty() ? std::string(operation) + " failed" : words, operation);
}

// --- waiting for the server ---

bool LibpqConnection::await(bool write) {
    pollfd p{PQsocket(pg_), static_cast<short>(POLLIN | (write ? POLLOUT : 0)), 0};
    if (p.fd < 0) return false;
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

bool LibpqConnection::flush() {
    for (;;) {
        int left = PQflush(pg_);
        if (left == 0) return true;
        // While it cannot send, the server's answers are read, so that neither side waits on the other.
        if (left < 0 || !await(true) || !PQconsumeInput(pg_)) return false;
    }
}

bool LibpqConnection::inPipeline() const { return PQpipelineStatus(pg_) != PQ_PIPELINE_OFF; }

// --- requests and answers ---

bool LibpqConnection::send(const Piece& piece) {
    if (!inPipeline() && !PQenterPipelineMode(pg_)) return false;
    int sent = 0;
    switch (piece.kind) {
    case Piece::Text:
        sent = PQsendQueryParams(pg_, piece.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        break;
    case Piece::Parse:
        sent = PQsendPrepare(pg_, piece.name.c_str(), piece.text.c_str(), static_cast<int>(piece.types.size()),
                             reinterpret_cast<const Oid*>(piece.types.data()));
        break;
    case Piece::Run: {
        std::vector<const char*> values;
        for (const pgwire::Param& p : *piece.values) values.push_back(p.null ? nullptr : p.text.c_str());
        const int n = static_cast<int>(values.size());
        sent = piece.name.empty()
                   ? PQsendQueryParams(pg_, piece.text.c_str(), n, reinterpret_cast<const Oid*>(piece.types.data()),
                                       values.data(), nullptr, nullptr, 0)
                   : PQsendQueryPrepared(pg_, piece.name.c_str(), n, values.data(), nullptr, nullptr, 0);
        break;
    }
    }
    due_.push_back(false);
    return sent == 1;
}

bool LibpqConnection::sync() {
    bool sent = (inPipeline() || PQenterPipelineMode(pg_)) && PQpipelineSync(pg_) == 1;
    due_.push_back(true);
    return sent && flush();
}

LibpqConnection::Answer LibpqConnection::receive() {
    Answer a;
    if (due_.empty()) {
        a.diag = diagOf("HY010", 1, "No answer is due from the server", "receive");
        return a;
    }
    a.sync = due_.front();
    due_.pop_front();
    PgResult r = nextResult();
    if (a.sync) {
        // Up to the sync itself, whatever comes first: the failure of an implicit transaction's
        // commit (a constraint checked at the commit), followed by the null that ends it.
        for (int nulls = 0; !r || PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC; r = nextResult()) {
            if (!r && (++nulls > 1 || dead())) {
                if (a.diag.ok()) a.diag = connectionFailure("PQpipelineSync");
                break;
            }
            if (r && a.diag.ok() && PQresultStatus(r.get()) == PGRES_FATAL_ERROR)
                a.diag = failure(r.get(), "PQpipelineSync");
        }
    } else {
        if (!r) a.diag = connectionFailure("PQgetResult");
        // A piece's results, up to the null that ends them.
        for (; r; r = nextResult()) {
            ExecStatusType s = PQresultStatus(r.get());
            if (s == PGRES_PIPELINE_ABORTED) {
                a.skipped = true;
                a.diag = diagOf("HY000", 1, "Not run: a statement before it in the same request failed", "PQgetResult");
            } else if (s == PGRES_FATAL_ERROR || s == PGRES_BAD_RESPONSE || s == PGRES_NONFATAL_ERROR) {
                if (a.diag.ok()) a.diag = failure(r.get(), "PQgetResult");
            } else if (s == PGRES_PIPELINE_SYNC) {
                break; // the connection broke: the sync came before the piece's end
            } else {
                a.result = std::move(r);
            }
            if (dead()) break;
        }
    }
    if (due_.empty() && inPipeline()) PQexitPipelineMode(pg_);
    return a;
}

// --- the same as a RequestPipe ---

bool LibpqConnection::Pipe::sendText(const std::string& text) { return c_.send(Piece::of(text)); }

bool LibpqConnection::Pipe::sendPrepare(const std::string& name, const std::string& text, size_t parameters) {
    return c_.send({Piece::Parse, pgwire::numbered(text, pgwire::placeholders(text)), name,
                    std::vector<unsigned>(parameters, pgwire::kUnspecified), nullptr});
}

bool LibpqConnection::Pipe::sendRun(const std::string& name, const std::vector<std::string>& texts) {
    std::vector<pgwire::Param> values;
    values.reserve(texts.size());
    for (const std::string& t : texts) values.push_back({false, t, pgwire::kUnspecified});
    return c_.send({Piece::Run, {}, name, {}, &values});
}

bool LibpqConnection::Pipe::flush() {
    return (c_.inPipeline() || PQenterPipelineMode(c_.pg_)) && PQsendFlushRequest(c_.pg_) == 1 && c_.flush();
}

RequestPipe::Answer LibpqConnection::Pipe::receive() {
    LibpqConnection::Answer a = c_.receive();
    return {std::move(a.diag), a.rows(), a.sync, a.skipped};
}

// --- the wrapping of a statement in manual-commit mode ---

void LibpqConnection::beginStatement() {
    opening_ = 0;
    if (!autocommit_) {
        if (!transactionOpen()) send(Piece::of("BEGIN")), ++opening_;
        send(Piece::of("SAVEPOINT " + kSavepoint)), ++opening_;
    }
    // Inside the savepoint: should a script have dropped one itself, the failure is undone with the statement.
    for (const std::string& name : forgotten_) send(Piece::of("DEALLOCATE " + name)), ++opening_;
    forgotten_.clear();
}

void LibpqConnection::endStatement() {
    if (!autocommit_) send(Piece::of("RELEASE SAVEPOINT " + kSavepoint));
}

std::string LibpqConnection::openingText() {
    opening_ = 0;
    std::string out;
    if (!autocommit_) {
        if (!transactionOpen()) out += "BEGIN;", ++opening_;
        out += "SAVEPOINT " + kSavepoint + ";", ++opening_;
    }
    for (const std::string& name : forgotten_) out += "DEALLOCATE " + name + ";", ++opening_;
    forgotten_.clear();
    return out;
}

std::string LibpqConnection::closingText() const {
    return autocommit_ ? std::string() : ";RELEASE SAVEPOINT " + kSavepoint;
}

void LibpqConnection::undoStatement() {
    if (autocommit_ || dead() || PQtransactionStatus(pg_) != PQTRANS_INERROR) return;
    send(Piece::of("ROLLBACK TO SAVEPOINT " + kSavepoint));
    send(Piece::of("RELEASE SAVEPOINT " + kSavepoint));
    sync();
    for (int k = 0; k < 3; ++k) receive();
}

// --- the simple query protocol ---

bool LibpqConnection::sendQuery(const std::string& text) {
    if (inPipeline() && (!due_.empty() || !PQexitPipelineMode(pg_))) return false;
    return PQsendQuery(pg_, text.c_str()) == 1 && flush();
}

PgResult LibpqConnection::nextResult() {
    while (PQisBusy(pg_))
        if (!await(false) || !PQconsumeInput(pg_)) break;
    return PgResult(PQgetResult(pg_));
}

int LibpqConnection::copyLine(char** line) {
    for (;;) {
        int n = PQgetCopyData(pg_, line, 1);
        if (n != 0) return n;
        if (!await(false) || !PQconsumeInput(pg_)) {
            n = PQgetCopyData(pg_, line, 1);
            return n == 0 ? -2 : n;
        }
    }
}

void LibpqConnection::freeLine(char* line) { PQfreemem(line); }

void LibpqConnection::cancel() {
    if (PGcancel* c = PQgetCancel(pg_)) {
        char why[256];
        PQcancel(c, why, sizeof why);
        PQfreeCancel(c);
    }
}

// --- the statements, and the Connection's own calls ---

std::unique_ptr<Statement> LibpqConnection::prepare(const std::string& text, odbc::Diag& d) {
    d = {};
    return libpqStatement(*this, text, true);
}

std::unique_ptr<Statement> LibpqConnection::prepareSentWhole(const std::string& text, odbc::Diag& d) {
    d = {};
    return libpqStatement(*this, text, false);
}

std::unique_ptr<Statement> LibpqConnection::prepareStreamedRead(const std::string& text, odbc::Diag& d) {
    d = {};
    // The values written into the query are quoted for standard strings only.
    if (parameter("standard_conforming_strings") != "on") return nullptr;
    return libpqCopyRead(*this, text);
}

// Sent as one simple query (the text may hold several statements), wrapped as the mode wants.
odbc::Diag LibpqConnection::executeDirect(const std::string& text, long& rows) {
    rows = 0;
    std::string query = openingText();
    const size_t opening = opening_;
    query += text + "\n" + closingText();
    if (!sendQuery(query)) return connectionFailure("PQsendQuery");
    odbc::Diag first;
    std::vector<long> counts;
    for (PgResult r = nextResult(); r; r = nextResult()) {
        ExecStatusType s = PQresultStatus(r.get());
        if (s == PGRES_FATAL_ERROR || s == PGRES_BAD_RESPONSE) {
            if (first.ok()) first = failure(r.get(), "PQsendQuery");
        } else if (s == PGRES_COPY_IN || s == PGRES_COPY_OUT) {
            // A COPY of the text's is no statement the program runs: ended, its rows not read.
            if (first.ok()) first = diagOf("HY000", 1, "COPY is not run as a statement of the program's", "PQsendQuery");
            if (s == PGRES_COPY_IN) PQputCopyEnd(pg_, "COPY is not run as a statement of the program's");
            char* line = nullptr;
            for (; s == PGRES_COPY_OUT && copyLine(&line) >= 0; line = nullptr) freeLine(line);
            flush();
        } else {
            const char* n = PQcmdTuples(r.get());
            counts.push_back(n && *n ? std::atol(n) : -1);
        }
        if (dead()) break;
    }
    if (first.ok() && dead()) first = connectionFailure("PQsendQuery");
    if (!first.ok()) {
        undoStatement();
        return first;
    }
    // The text's own results lie between the opening's and the release's.
    const size_t closing = autocommit_ ? 0 : 1;
    if (counts.size() > opening + closing) rows = counts[counts.size() - closing - 1];
    return {};
}

odbc::Diag LibpqConnection::endTransaction(bool commit) {
    if (dead()) return connectionFailure(commit ? "COMMIT" : "ROLLBACK");
    if (!transactionOpen()) return {};
    send(Piece::of(commit ? "COMMIT" : "ROLLBACK"));
    sync();
    Answer a = receive();
    Answer s = receive();
    if (!a.diag.ok()) return a.diag;
    return s.diag;
}

odbc::Diag LibpqConnection::setAutocommit(bool on) {
    if (on == autocommit_) return {};
    if (on) // switching it on commits what is open
        if (odbc::Diag d = endTransaction(true); !d.ok()) return d;
    autocommit_ = on;
    return {};
}

std::unique_ptr<Connection> connectLibpq(const DataSource& ds, const std::string& user, const std::string& password,
                                         int loginSeconds, int statementSeconds, int lockSeconds, odbc::Diag& d) {
    d = {};
    std::vector<std::pair<const char*, std::string>> given = {
        {"host", firstOf(ds, {"Servername", "Server"})},
        {"port", firstOf(ds, {"Port"})},
        {"dbname", ds.value("Database")},
        {"user", user.empty() ? firstOf(ds, {"Username", "UID"}) : user},
        {"password", password.empty() ? firstOf(ds, {"Password", "PWD"}) : password},
        {"sslmode", firstOf(ds, {"SSLmode"})},
        {"connect_timeout", loginSeconds > 0 ? std::to_string(loginSeconds) : std::string()},
    };
    // The driver's defaults where the data source sets none.
    if (given[1].second.empty()) given[1].second = "5432";
    if (given[5].second.empty()) given[5].second = "disable";
    // The driver for Unicode speaks UTF-8 with the server, whatever the database's encoding.
    if (lower(std::filesystem::path(ds.library.path).filename().string()).find("psqlodbcw") != std::string::npos)
        given.push_back({"client_encoding", "UTF8"});
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : given) {
        if (value.empty()) continue;
        keys.push_back(key);
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* pg = PQconnectdbParams(keys.data(), values.data(), 0); // 0: a dbname is a name, never a connection string
    if (PQstatus(pg) != CONNECTION_OK) {
        d = diagOf("08001", 101, trimmedMessage(PQerrorMessage(pg)), "PQconnectdbParams");
        PQfinish(pg);
        return nullptr;
    }
    PQsetNoticeProcessor(pg, ignoreNotice, nullptr);
    // The session's settings in one request, in autocommit mode so that they outlive the first
    // transaction: the driver's own, the data source's, the dialect's.
    std::string setup = "SET DateStyle = 'ISO';SET extra_float_digits = 2";
    if (std::string own = ds.value("ConnSettings"); !own.empty()) setup += ";" + own;
    for (const std::string& s : postgresDialect().sessionSetup(lockSeconds)) setup += ";" + s;
    PGresult* r = PQexec(pg, setup.c_str()); // the last statement's result, or the first failure's
    const bool set = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!set) {
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        d = diagOf(r && PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "08001",
                   kServerError, primary ? std::string("ERROR: ") + primary : trimmedMessage(PQerrorMessage(pg)),
                   "PQexec");
        PQclear(r);
        PQfinish(pg);
        return nullptr;
    }
    PQclear(r);
    PQsetnonblocking(pg, 1);
    // The watch, when the server is reached by TCP.
    std::unique_ptr<StallWatch> watch;
    struct stat st {};
    const int fd = PQsocket(pg);
    if (statementSeconds > 0 && fd >= 0 && fstat(fd, &st) == 0 && tcpSockets().count({fd, st.st_ino}))
        watch = std::make_unique<StallWatch>(std::vector<SocketId>{{fd, st.st_ino}},
                                             std::chrono::seconds(statementSeconds));
    return std::make_unique<LibpqConnection>(pg, std::move(watch), statementSeconds);
}

} // namespace rt
