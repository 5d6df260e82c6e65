// The streamed read of the libpq connection: the query's rows through COPY (...) TO STDOUT, one
// simple query with the mode's BEGIN and savepoint and a no-row SELECT of the same query that
// tells the columns' types (a bool, a date reads as the driver reads it). Each line is split and
// its values delivered into the bound buffers as the prepared statement's fetch delivers them.
// COPY takes no parameters: the bound values are written into the query as literals, each quoted.
// A read left before its end (closeCursor) is cancelled on the server, what is left of it read
// and the savepoint's statement undone, so that the connection goes on with the next one.
#include <libpq-fe.h>

#include <algorithm>
#include <memory>

#include "runtime/data/libpq_connection.h"
#include "runtime/data/libpq_statement.h"
#include "runtime/data/libpq_values.h"

namespace rt {
namespace {

class CopyRead : public LibpqBound {
public:
    CopyRead(LibpqConnection& c, std::string text, std::vector<size_t> at)
        : LibpqBound(c, at.size()), text_(std::move(text)), at_(std::move(at)) {}
    ~CopyRead() override { closeCursor(); }

    odbc::Diag execute(size_t sets, size_t* processed) override;
    long rowCount() override { return 0; }
    int resultColumns() override { return static_cast<int>(types_.size()); }
    odbc::Diag fetch() override;
    odbc::Diag readRow(std::vector<Value>& out) override;
    void closeCursor() override;

private:
    // The query with its bound values written in; false (d set) when one cannot be.
    bool query(std::string& out, odbc::Diag& d) const;
    // The results after the rows (or after a failure), to the end of the request: the first
    // failure among them; the savepoint's statement undone where a failure left it aborted.
    odbc::Diag finish(LibpqConnection& c);

    std::string text_;
    std::vector<size_t> at_;      // where its parameters stand
    std::vector<unsigned> types_; // of the result's columns
    bool streaming_ = false;      // rows are still coming
    // The last line read, its values split in it (readRow reads them).
    std::unique_ptr<char, void (*)(char*)> line_{nullptr, LibpqConnection::freeLine};
    std::vector<pgwire::Field> fields_;
    size_t lineFields_ = 0;
};

bool CopyRead::query(std::string& out, odbc::Diag& d) const {
    std::vector<std::vector<pgwire::Param>> given;
    if (d = parameterValues(1, given); !d.ok()) return false;
    out.clear();
    size_t from = 0;
    for (size_t i = 0; i < at_.size(); ++i) {
        out.append(text_, from, at_[i] - from);
        out += pgwire::literal(given[0][i]);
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
    fetched(0);
    LibpqConnection* c = conn();
    if (!c) return notConnected();
    if (!streaming_) return noRowLeft();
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
        const size_t bound = boundColumns(std::min(lineFields_, types_.size()));
        bool whole = true;
        for (size_t col = 0; col < bound; ++col) {
            const pgwire::Field& f = fields_[col];
            whole = deliver(r, col, f.value, f.size, f.null, types_[col]) && whole;
        }
        rowDelivered(r, whole);
    }
    fetched(r);
    return r > 0 ? odbc::Diag{} : noRowLeft();
}

odbc::Diag CopyRead::readRow(std::vector<Value>& out) {
    out.clear();
    for (size_t col = 0; col < std::min(lineFields_, types_.size()); ++col)
        out.push_back(valueOf(fields_[col].value, fields_[col].size, fields_[col].null, types_[col]));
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
    std::string query = text;
    while (!query.empty() && (query.back() == ';' || query.back() == ' ' || query.back() == '\n')) query.pop_back();
    std::vector<size_t> at = pgwire::placeholders(query);
    return std::make_unique<CopyRead>(c, std::move(query), std::move(at));
}

} // namespace rt
