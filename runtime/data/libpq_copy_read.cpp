// The streamed read of the libpq connection: the query's rows through COPY (...) TO STDOUT, one
// simple query with the mode's BEGIN and savepoint and a no-row SELECT of the same query that
// tells the columns' types (a bool, a date reads as the driver reads it). Each line is split and
// its values delivered into the bound buffers as the prepared statement's fetch delivers them.
// COPY takes no parameters: the bound values are written into the query as literals, each quoted.
// A read left before its end (closeCursor) is cancelled on the server, what is left of it read
// and the savepoint's statement undone, so that the connection goes on with the next one.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/data/libpq_connection.h"
#include "runtime/data/libpq_statement.h"
#include "runtime/data/libpq_values.h"

namespace rt {
namespace {

odbc::Diag noData() {
    odbc::Diag d;
    d.rc = SQL_NO_DATA;
    return d;
}

struct Buffer {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    char* data = nullptr;
    SQLLEN width = 0;
    SQLLEN* ind = nullptr;
    bool bound = false;
};

class CopyRead : public Statement {
public:
    CopyRead(LibpqConnection& c, const std::string& text) : c_(c.handle()), text_(text) {
        while (!text_.empty() && (text_.back() == ';' || text_.back() == ' ' || text_.back() == '\n')) text_.pop_back();
        at_ = pgwire::placeholders(text_);
        params_.resize(at_.size());
    }
    ~CopyRead() override { closeCursor(); }

    odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN, SQLSMALLINT, void* data,
                             SQLLEN width, SQLLEN* ind) override {
        if (n < 1 || n > params_.size())
            return failure("07009", "Parameter " + std::to_string(n) + " is none of the query's");
        params_[n - 1] = {cType, sqlType, static_cast<char*>(data), width, ind, true};
        return {};
    }
    int parameterCount() override { return static_cast<int>(params_.size()); }
    odbc::Diag execute(size_t sets, size_t* processed) override;
    long rowCount() override { return 0; }
    int resultColumns() override { return static_cast<int>(types_.size()); }

    odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) override {
        if (n < 1) return failure("07009", "Column " + std::to_string(n) + " is none of the result's");
        if (cols_.size() < n) cols_.resize(n);
        cols_[n - 1] = {cType, SQL_VARCHAR, static_cast<char*>(data), width, ind, data != nullptr};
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
    void closeCursor() override;

private:
    static odbc::Diag failure(std::string state, std::string words) {
        odbc::Diag d;
        d.rc = SQL_ERROR;
        d.operation = "COPY";
        d.records.push_back({std::move(state), 1, std::move(words)});
        return d;
    }
    LibpqConnection* conn() const {
        auto c = c_.lock();
        return c ? *c : nullptr;
    }
    // The query with its bound values written in; false (d set) when one cannot be.
    bool query(std::string& out, odbc::Diag& d) const;
    // The results after the rows (or after a failure), to the end of the request: the first
    // failure among them; the savepoint's statement undone where a failure left it aborted.
    odbc::Diag finish(LibpqConnection& c);

    std::weak_ptr<LibpqConnection*> c_;
    std::string text_;
    std::vector<size_t> at_; // where its parameters stand
    std::vector<Buffer> params_, cols_;
    std::vector<unsigned> types_; // of the result's columns
    bool streaming_ = false;      // rows are still coming
    size_t arraySize_ = 1;
    SQLULEN* fetched_ = nullptr;
    SQLUSMALLINT* status_ = nullptr;
    // The last line read, its values split in it (readRow reads them).
    std::unique_ptr<char, void (*)(char*)> line_{nullptr, LibpqConnection::freeLine};
    std::vector<pgwire::Field> fields_;
    size_t lineFields_ = 0;
};

bool CopyRead::query(std::string& out, odbc::Diag& d) const {
    out.clear();
    size_t from = 0;
    for (size_t i = 0; i < at_.size(); ++i) {
        const Buffer& b = params_[i];
        pgwire::Param p;
        if (!b.bound || !pgwire::paramText(b.cType, b.sqlType, b.data, b.width, b.ind, 0, p)) {
            d = failure("07002", "Parameter " + std::to_string(i + 1) + " of the query is not bound");
            return false;
        }
        if (!p.null && std::memchr(p.text.data(), '\0', p.text.size())) {
            d = failure("22021", "ERROR: invalid byte sequence for encoding \"" + conn()->parameter("client_encoding") +
                                     "\": 0x00");
            return false;
        }
        out.append(text_, from, at_[i] - from);
        out += pgwire::literal(p);
        from = at_[i] + 1;
    }
    out.append(text_, from);
    return true;
}

odbc::Diag CopyRead::execute(size_t, size_t* processed) {
    if (processed) *processed = 0;
    closeCursor();
    LibpqConnection* c = conn();
    if (!c) return notConnected();
    std::string select;
    odbc::Diag d;
    if (!query(select, d)) return d;
    std::string request = c->openingText();
    const size_t opening = c->openingAnswers();
    // Each ")" on a line of its own: a comment at the query's end ends there.
    request += "SELECT * FROM (" + select + "\n) t4rx_columns LIMIT 0;COPY (" + select + "\n) TO STDOUT" +
               c->closingText();
    if (!c->sendQuery(request)) return c->connectionFailure("PQsendQuery");
    if (processed) *processed = 1;
    // The opening's answers, the columns', then the rows begin.
    for (size_t k = 0; k <= opening + 1; ++k) {
        PgResult r = c->nextResult();
        ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (s == PGRES_FATAL_ERROR || s == PGRES_BAD_RESPONSE || (k == opening + 1) != (s == PGRES_COPY_OUT)) {
            d = r ? c->failure(r.get(), "PQsendQuery") : c->connectionFailure("PQsendQuery");
            finish(*c);
            return d;
        }
        if (k == opening) {
            types_.clear();
            for (int col = 0; col < PQnfields(r.get()); ++col) types_.push_back(PQftype(r.get(), col));
        }
    }
    streaming_ = true;
    return {};
}

odbc::Diag CopyRead::finish(LibpqConnection& c) {
    streaming_ = false;
    odbc::Diag first;
    for (PgResult r = c.nextResult(); r; r = c.nextResult()) {
        ExecStatusType s = PQresultStatus(r.get());
        if ((s == PGRES_FATAL_ERROR || s == PGRES_BAD_RESPONSE) && first.ok())
            first = c.failure(r.get(), "PQgetCopyData");
        if (c.dead()) break;
    }
    if (first.ok() && c.dead()) first = c.connectionFailure("PQgetCopyData");
    c.undoStatement(); // where a failure left the transaction aborted
    return first;
}

odbc::Diag CopyRead::fetch() {
    if (fetched_) *fetched_ = 0;
    LibpqConnection* c = conn();
    if (!c) return notConnected();
    if (!streaming_) return noData();
    size_t r = 0;
    for (; r < arraySize_; ++r) {
        char* line = nullptr;
        int n = c->copyLine(&line);
        line_.reset(line);
        lineFields_ = 0;
        if (n < 0) {
            if (odbc::Diag d = finish(*c); !d.ok()) return d; // a failure drops the rows of its array
            break;
        }
        lineFields_ = pgwire::splitCopyLine(line, static_cast<size_t>(n), fields_);
        const size_t bound = std::min(std::min(cols_.size(), lineFields_), types_.size());
        bool whole = true;
        for (size_t col = 0; col < bound; ++col) {
            const Buffer& b = cols_[col];
            const pgwire::Field& f = fields_[col];
            if (!b.bound) continue;
            whole = pgwire::deliver(f.value, f.size, f.null, types_[col], b.cType, b.data + r * b.width, b.width,
                                    b.ind ? b.ind + r : nullptr) &&
                    whole;
        }
        if (status_) status_[r] = whole ? SQL_ROW_SUCCESS : SQL_ROW_ERROR;
    }
    if (fetched_) *fetched_ = r;
    return r > 0 ? odbc::Diag{} : noData();
}

odbc::Diag CopyRead::readRow(std::vector<Value>& out) {
    out.assign(std::min(lineFields_, types_.size()), Value());
    for (size_t col = 0; col < out.size(); ++col) {
        const pgwire::Field& f = fields_[col];
        if (f.null) continue;
        if (pgwire::isNumber(types_[col])) out[col] = Value(std::strtod(f.value, nullptr));
        else out[col] = Value(pgwire::asText(std::string_view(f.value, f.size), types_[col]));
    }
    return {};
}

void CopyRead::closeCursor() {
    LibpqConnection* c = conn();
    if (!streaming_ || !c) return;
    streaming_ = false;
    if (c->dead() || c->stalled()) return;
    c->beginWait(); // a stalled server does not hold the close
    c->cancel();
    char* line = nullptr;
    for (int n; (n = c->copyLine(&line)) >= 0; line = nullptr) LibpqConnection::freeLine(line);
    line_.reset();
    lineFields_ = 0;
    finish(*c);
    c->endWait();
}

} // namespace

std::unique_ptr<Statement> libpqCopyRead(LibpqConnection& c, const std::string& text) {
    return std::make_unique<CopyRead>(c, text);
}

} // namespace rt
