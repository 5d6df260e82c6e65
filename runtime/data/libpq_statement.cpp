// A statement of the libpq connection: its parameters bound as ODBC binds them and sent as text,
// each run one request (libpq_connection.h), its rows delivered into the bound buffers as the
// PostgreSQL driver's fetch delivers them.
#include "runtime/data/libpq_statement.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/data/libpq_connection.h"
#include "runtime/data/libpq_values.h"

namespace rt {

LibpqBound::LibpqBound(LibpqConnection& c, size_t parameters) : c_(c.handle()), params_(parameters) {}

odbc::Diag LibpqBound::refusal(std::string state, std::string words, const char* operation) {
    odbc::Diag d;
    d.rc = SQL_ERROR;
    d.operation = operation;
    d.records.push_back({std::move(state), 1, std::move(words)});
    return d;
}

odbc::Diag LibpqBound::notConnected() { return refusal("08003", "Transaction not connected", "libpq"); }

odbc::Diag LibpqBound::noRowLeft() {
    odbc::Diag d;
    d.rc = SQL_NO_DATA;
    return d;
}

Value LibpqBound::valueOf(const char* value, size_t size, bool null, unsigned type) {
    if (null) return Value();
    if (pgwire::isNumber(type)) return Value(std::strtod(value, nullptr));
    return Value(pgwire::asText(std::string_view(value, size), type));
}

LibpqConnection* LibpqBound::conn() const {
    auto c = c_.lock();
    return c ? *c : nullptr;
}

odbc::Diag LibpqBound::bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN, SQLSMALLINT,
                                     void* data, SQLLEN width, SQLLEN* ind) {
    if (n < 1 || n > params_.size())
        return refusal("07009", "Parameter " + std::to_string(n) + " is none of the statement's", "bindParameter");
    params_[n - 1] = {cType, sqlType, static_cast<char*>(data), width, ind, true};
    return {};
}

odbc::Diag LibpqBound::bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) {
    if (n < 1) return refusal("07009", "Column " + std::to_string(n) + " is none of the result's", "bindColumn");
    if (cols_.size() < n) cols_.resize(n);
    cols_[n - 1] = {cType, SQL_VARCHAR, static_cast<char*>(data), width, ind, data != nullptr};
    return {};
}

odbc::Diag LibpqBound::setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) {
    arraySize_ = std::max<size_t>(1, rows);
    fetched_ = fetched;
    rowStatus_ = status;
    return {};
}

bool LibpqBound::deliver(size_t r, size_t c, const char* value, size_t size, bool null, unsigned type) const {
    const Buffer& b = cols_[c];
    return !b.bound ||
           pgwire::deliver(value, size, null, type, b.cType, b.data + r * b.width, b.width, b.ind ? b.ind + r : nullptr);
}

odbc::Diag LibpqBound::parameterValues(size_t sets, std::vector<std::vector<pgwire::Param>>& out) const {
    out.assign(sets, std::vector<pgwire::Param>(params_.size()));
    for (size_t i = 0; i < params_.size(); ++i) {
        const Buffer& b = params_[i];
        if (!b.bound)
            return refusal("07002", "Parameter " + std::to_string(i + 1) + " of the statement is not bound", "execute");
        for (size_t k = 0; k < sets; ++k) {
            pgwire::Param& p = out[k][i];
            if (!pgwire::paramText(b.cType, b.sqlType, b.data, b.width, b.ind, k, p))
                return refusal("HY003",
                               "Parameter " + std::to_string(i + 1) + " is bound as no type the server is sent",
                               "execute");
            // A text parameter goes as a C string: a NUL in it is refused as the server refuses one.
            if (!p.null && std::memchr(p.text.data(), '\0', p.text.size()))
                return refusal("22021",
                               "ERROR: invalid byte sequence for encoding \"" + conn()->parameter("client_encoding") +
                                   "\": 0x00",
                               "execute");
        }
    }
    return {};
}

namespace {

class LibpqStatement : public LibpqBound {
public:
    LibpqStatement(LibpqConnection& c, const std::string& text, bool prepared, const std::vector<size_t>& at)
        : LibpqBound(c, at.size()), prepared_(prepared), text_(pgwire::numbered(text, at)) {}
    ~LibpqStatement() override {
        if (LibpqConnection* c = conn(); c && parsed_) c->forget(name_);
    }

    bool takesParamArrays() override { return true; }
    bool setParamStatus(SQLUSMALLINT* status) override {
        paramStatus_ = status;
        return true;
    }
    odbc::Diag execute(size_t sets, size_t* processed) override;
    long rowCount() override { return rowCount_; }
    const std::vector<long>& rowsPerSet() const override { return setRows_; }
    int resultColumns() override { return result_ ? PQnfields(result_.get()) : 0; }
    odbc::Diag fetch() override;
    odbc::Diag readRow(std::vector<Value>& out) override;
    void closeCursor() override {
        result_.reset();
        next_ = 0;
        current_ = -1;
    }

private:
    void mark(size_t k, SQLUSMALLINT status) {
        if (paramStatus_) paramStatus_[k] = status;
    }

    bool prepared_;
    std::string text_; // its parameters $1, $2...
    std::string name_; // on the server, once parsed
    bool parsed_ = false;
    std::vector<unsigned> types_; // of the parameters it was parsed with
    SQLUSMALLINT* paramStatus_ = nullptr;
    long rowCount_ = 0;
    std::vector<long> setRows_;
    PgResult result_;  // the rows of the last run
    int next_ = 0;     // its first row not fetched
    int current_ = -1; // the first row of the last fetch
};

odbc::Diag LibpqStatement::execute(size_t sets, size_t* processed) {
    if (processed) *processed = 0;
    closeCursor();
    LibpqConnection* c = conn();
    if (!c) return notConnected();
    rowCount_ = 0;
    setRows_.clear();
    sets = std::max<size_t>(1, sets);
    std::vector<std::vector<pgwire::Param>> given;
    if (odbc::Diag d = parameterValues(sets, given); !d.ok()) return d;
    // Sent whole, as the driver sends it: no parameter's type told; prepared, the driver's casts.
    std::vector<unsigned> types;
    for (const pgwire::Param& p : given[0]) types.push_back(prepared_ ? p.type : pgwire::kUnspecified);
    // Parsed anew when its parameters are bound as other types than it was parsed with.
    const bool parse = prepared_ && (!parsed_ || types != types_);
    if (parse && parsed_) c->forget(name_), parsed_ = false;
    if (parse) name_ = c->newName();

    // The request: the mode's opening, the parse, each set's run, the release, the sync. In
    // autocommit mode each set is a transaction of its own, committed by a sync of its own.
    const bool autocommit = c->autocommit();
    c->beginStatement();
    const size_t opening = c->openingAnswers();
    if (parse) c->send({LibpqConnection::Piece::Parse, text_, name_, types, nullptr});
    for (size_t k = 0; k < sets; ++k) {
        c->send({LibpqConnection::Piece::Run, text_, prepared_ ? name_ : std::string(), types, &given[k]});
        if (autocommit) c->sync();
    }
    c->endStatement();
    if (!autocommit) c->sync();

    odbc::Diag first;
    auto note = [&](const LibpqConnection::Answer& a) {
        if (!a.diag.ok() && first.ok()) first = a.diag;
    };
    for (size_t k = 0; k < opening; ++k) note(c->receive());
    if (parse) {
        LibpqConnection::Answer a = c->receive();
        note(a);
        parsed_ = a.diag.ok();
        if (parsed_) types_ = types;
    }
    size_t failedAt = sets;
    for (size_t k = 0; k < sets; ++k) {
        LibpqConnection::Answer a = c->receive();
        if (autocommit) { // its commit, where a constraint checked at the commit refuses it
            LibpqConnection::Answer committed = c->receive();
            if (a.diag.ok() && !committed.diag.ok()) a.diag = committed.diag, a.result.reset();
        }
        if (a.diag.ok()) {
            setRows_.push_back(std::max(0L, a.rows()));
            mark(k, SQL_PARAM_SUCCESS);
            if (k + 1 == sets) result_ = std::move(a.result);
            continue;
        }
        mark(k, a.skipped && failedAt < sets ? SQL_PARAM_UNUSED : SQL_PARAM_ERROR);
        if (!a.skipped && failedAt == sets) failedAt = k;
        note(a);
    }
    while (c->unanswered() > 0) note(c->receive()); // the release and the sync
    if (first.ok()) {
        for (long n : setRows_) rowCount_ += n;
        if (processed) *processed = sets;
        return {};
    }
    result_.reset();
    if (!c->autocommit()) {
        // The savepoint takes back the sets before the refused one with it.
        for (size_t k = 0; k < failedAt && k < sets; ++k) mark(k, SQL_PARAM_DIAG_UNAVAILABLE);
        setRows_.clear();
        if (processed) *processed = failedAt < sets ? failedAt + 1 : 0;
        c->undoStatement();
    } else {
        for (long n : setRows_) rowCount_ += n;
        if (processed) *processed = sets; // each set ran, whatever failed
        setRows_.clear(); // counted apart no more: the failed sets have none
    }
    return first;
}

odbc::Diag LibpqStatement::fetch() {
    fetched(0);
    if (!result_ || PQresultStatus(result_.get()) != PGRES_TUPLES_OK)
        return result_ ? noRowLeft() : refusal("24000", "No rows to fetch: the statement returned none", "fetch");
    PGresult* r = result_.get();
    const int rows = PQntuples(r);
    if (next_ >= rows) return noRowLeft();
    const size_t n = std::min(arraySize_, static_cast<size_t>(rows - next_));
    const size_t bound = boundColumns(static_cast<size_t>(PQnfields(r)));
    for (size_t j = 0; j < n; ++j) {
        const int row = next_ + static_cast<int>(j);
        bool whole = true;
        for (size_t c = 0; c < bound; ++c) {
            const int col = static_cast<int>(c);
            whole = deliver(j, c, PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col)),
                            PQgetisnull(r, row, col), PQftype(r, col)) &&
                    whole;
        }
        rowDelivered(j, whole);
    }
    current_ = next_;
    next_ += static_cast<int>(n);
    fetched(n);
    return {};
}

odbc::Diag LibpqStatement::readRow(std::vector<Value>& out) {
    out.clear();
    if (!result_ || current_ < 0 || current_ >= PQntuples(result_.get())) return {};
    PGresult* r = result_.get();
    for (int c = 0; c < PQnfields(r); ++c)
        out.push_back(valueOf(PQgetvalue(r, current_, c), static_cast<size_t>(PQgetlength(r, current_, c)),
                              PQgetisnull(r, current_, c), PQftype(r, c)));
    return {};
}

} // namespace

std::unique_ptr<Statement> libpqStatement(LibpqConnection& c, const std::string& text, bool prepared) {
    return std::make_unique<LibpqStatement>(c, text, prepared, pgwire::placeholders(text));
}

} // namespace rt
