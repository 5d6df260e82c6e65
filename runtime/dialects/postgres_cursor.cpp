// The PostgreSQL dialect's read of a source through a cursor of the pipeline's own: DECLARE ... NO
// SCROLL CURSOR FOR the retrieval, then FETCH FORWARD of a fixed number of rows, run again whenever
// the rows of the last one are used up. Each FETCH is a statement of its own, whose rows the driver
// reads as a new result.
//
// Why: the PostgreSQL ODBC driver of the sites (13.02) reads the rows of its own cursor
// (UseDeclareFetch=1) into the result it already holds, and when the connection breaks while such
// a block of rows is coming in, it takes its error from a connection it was given as null and
// crashes the program inside SQLFetch. A new result of a statement does not go that way: the same
// break is reported as the lost connection.
#include "runtime/dialects/postgres.h"

#include "runtime/db/connection.h"
#include "runtime/dialects/dialect.h"

namespace rt {
namespace {

class CursorRead : public Statement {
public:
    CursorRead(Connection& c, std::unique_ptr<Statement> declare, std::unique_ptr<Statement> fetch,
               std::unique_ptr<Statement> close, size_t rows)
        : c_(c), declare_(std::move(declare)), fetch_(std::move(fetch)), close_(std::move(close)), rows_(rows) {}
    // The cursor is closed unless its connection is known to be gone: no call goes to a lost one.
    ~CursorRead() override { closeCursor(); }

    odbc::Diag bindParameter(SQLUSMALLINT n, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                             SQLSMALLINT digits, void* data, SQLLEN width, SQLLEN* ind) override {
        return declare_->bindParameter(n, cType, sqlType, columnSize, digits, data, width, ind);
    }
    int parameterCount() override { return declare_->parameterCount(); }

    odbc::Diag execute(size_t sets, size_t* processed) override {
        closeCursor();
        if (odbc::Diag d = noted(declare_->execute(sets, processed)); !d.ok()) return d;
        open_ = true;
        return fetchMore();
    }
    long rowCount() override { return 0; }
    int resultColumns() override { return fetch_->resultColumns(); }

    odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* ind) override {
        return fetch_->bindColumn(n, cType, data, width, ind);
    }
    odbc::Diag setRowArray(size_t rows, SQLULEN* fetched, SQLUSMALLINT* status) override {
        fetched_ = fetched;
        return fetch_->setRowArray(rows, fetched, status);
    }

    odbc::Diag fetch() override {
        odbc::Diag d = noted(fetch_->fetch());
        // A FETCH that gave fewer rows than it asked for was the last.
        if (d.noData() && delivered_ == rows_) {
            if (d = fetchMore(); !d.ok()) return d;
            d = noted(fetch_->fetch());
        }
        if (d.ok() && !d.noData()) delivered_ += fetched_ ? static_cast<size_t>(*fetched_) : 1;
        return d;
    }
    odbc::Diag readRow(std::vector<Value>& out) override { return fetch_->readRow(out); }

    void closeCursor() override {
        fetch_->closeCursor();
        if (!open_) return;
        open_ = false;
        if (gone_ || c_.dead() || c_.stalled()) return;
        c_.beginWait(); // a stalled server does not hold the close
        close_->execute();
        c_.endWait();
    }

private:
    odbc::Diag fetchMore() {
        fetch_->closeCursor();
        delivered_ = 0;
        return noted(fetch_->execute());
    }

    // A call's outcome, noting a connection that is gone.
    odbc::Diag noted(odbc::Diag d) {
        if (!d.ok() && wholeConnection(postgresDialect().classify(d.firstState(), d.firstNative(), d.text())))
            gone_ = true;
        return d;
    }

    Connection& c_;
    std::unique_ptr<Statement> declare_, fetch_, close_;
    size_t rows_;
    size_t delivered_ = 0; // rows of the current FETCH handed out
    SQLULEN* fetched_ = nullptr;
    bool open_ = false;
    bool gone_ = false; // a call found the connection gone
};

// A name no other cursor of the process has.
std::string cursorName() {
    static unsigned long next = 0;
    return "t4rx_read_" + std::to_string(++next);
}

} // namespace

std::unique_ptr<Statement> prepareCursorRead(Connection& c, const std::string& text, size_t rows,
                                             odbc::Diag& failure) {
    std::string name = cursorName();
    // The DECLARE is sent whole with its arguments (one request where a prepared one costs the
    // driver four: parse, describe, execute and its release).
    std::unique_ptr<Statement> declare = c.prepareSentWhole("DECLARE " + name + " NO SCROLL CURSOR FOR " + text, failure);
    if (!declare) return nullptr;
    // FETCH runs once a block of rows, CLOSE once: sent whole, each is one request to the server,
    // where the driver spends five on a prepared one.
    std::unique_ptr<Statement> fetch = c.prepareSentWhole("FETCH FORWARD " + std::to_string(rows) + " FROM " + name, failure);
    if (!fetch) return nullptr;
    std::unique_ptr<Statement> close = c.prepareSentWhole("CLOSE " + name, failure);
    if (!close) return nullptr;
    return std::make_unique<CursorRead>(c, std::move(declare), std::move(fetch), std::move(close), rows);
}

} // namespace rt
