#pragma once
// The connection to a PostgreSQL server through its own client library, libpq, for a data source
// whose driver is PostgreSQL's ODBC driver (the setting [connection] postgresql=odbc takes the ODBC
// way instead). It gives the rest of the program what the ODBC way gives it with the data sources'
// Protocol=7.4-2: the same Statement meanings, values delivered into the bound buffers as the
// driver's fetch delivers them (libpq_values.h), the same Diag (the server's SQLSTATE and its words,
// "ERROR: ..." and "DETAIL: ..." as the driver writes them; a connection that is gone 08S01), and
// manual-commit transactions in which a refused statement is undone alone.
//
// Round trips. Each statement of the program's is one request to the server, answered at once:
//  - in manual-commit mode it goes with the pieces the driver sends in requests of their own: BEGIN
//    when no transaction is open, a savepoint before it and its release after it (BEGIN, SAVEPOINT,
//    the statement's runs, RELEASE, sent back to back in libpq's pipeline mode and synced once). A
//    refused statement costs one round trip more: ROLLBACK TO SAVEPOINT and RELEASE, which undo it
//    alone and leave the transaction going on;
//  - a prepared statement is parsed on the server with its first run, in the same request; a
//    statement sent whole (prepareSentWhole) is parsed again with each run;
//  - a parameter array runs each set in turn in the same request (in autocommit mode each set
//    its own transaction, all of them run whatever fails; in a transaction inside the one
//    savepoint, so that a refused set takes back the sets before it and stops those after it);
//  - COMMIT and ROLLBACK are a request each, and none when no transaction is open;
//  - the streamed read (prepareStreamedRead) is one request until the last row: its columns
//    (SELECT * FROM (...) LIMIT 0) and COPY (...) TO STDOUT, its BEGIN and savepoint with them, in
//    one simple query. COPY's text format, measured against its binary format on the 123-column
//    enrolment table (100,000 rows of NUMERIC(4,0) counts): 0.58 s against 1.83 s for the bytes
//    alone, the binary form of each small number being three times the text's size.
// Connecting is the sign-on and one request for the session's settings (those the driver makes,
// DateStyle ISO and extra_float_digits 2, then the data source's ConnSettings, then the dialect's).
//
// The statement timeout's watch (stall_watch.h) watches libpq's TCP socket; every wait for the
// server is a poll of that socket, which the watch's shutdown ends at once. One thread at a time.
//
// Requests and answers apart. Sending a request (send, sync) never waits for its answers, and the
// answers are read (receive) in the order their pieces were sent, so that several requests may be
// in flight at once; the same as a RequestPipe (request_pipe.h) for the pipeline's writer, which
// sends its commit intervals back to back in one request, each its own BEGIN, block statement and
// COMMIT, with a flush after each (the server answers what it was sent without waiting for a
// sync), and reads each interval's answers as they come: its COMMIT's answer confirms it. A
// refusal makes every piece after it answer skipped, up to the next sync, and leaves the session in
// the failed transaction until a ROLLBACK. A lost connection or a stalled server answers every
// piece still unanswered with its failure: the intervals sent and never confirmed are the ones in
// doubt. The mode's own wrapping (beginStatement, endStatement) is left out there.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/libpq_values.h"
#include "runtime/db/connection.h"
#include "runtime/db/request_pipe.h"

struct pg_conn;
struct pg_result;

namespace rt {

struct DataSource;
class StallWatch;

// Connects the data source ds, reading its settings as the PostgreSQL driver reads them: Servername
// (or Server; a folder is a Unix socket), Port (5432 when none), Database, Username (or UID) and
// Password (or PWD) where user and password are empty, SSLmode (disable when none) and ConnSettings
// (statements run once connected). Every value goes to libpq as a value of its own, never in a
// connection string. Otherwise as connectOdbc.
std::unique_ptr<Connection> connectLibpq(const DataSource& ds, const std::string& user, const std::string& password,
                                         int loginSeconds, int statementSeconds, int lockSeconds, odbc::Diag& d);

struct PgResultFree {
    void operator()(pg_result* r) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultFree>;

class LibpqConnection : public Connection {
public:
    LibpqConnection(pg_conn* pg, std::unique_ptr<StallWatch> watch, int statementSeconds);
    ~LibpqConnection() override; // rolls back what is open, unless the connection is gone

    const Dialect& dialect() const override;
    std::unique_ptr<Statement> prepare(const std::string& text, odbc::Diag& d) override;
    std::unique_ptr<Statement> prepareSentWhole(const std::string& text, odbc::Diag& d) override;
    std::unique_ptr<Statement> prepareStreamedRead(const std::string& text, odbc::Diag& d) override;
    odbc::Diag executeDirect(const std::string& text, long& rows) override;
    RequestPipe* requestPipe() override { return &pipe_; }
    odbc::Diag endTransaction(bool commit) override;
    bool autocommit() const override { return autocommit_; }
    odbc::Diag setAutocommit(bool on) override;
    bool transactionOpen() const override;
    bool dead() const override;
    void beginWait() override;
    void endWait() override;
    bool stalled() const override;
    int stallSeconds() const override;

    // --- requests and answers (see above) ---
    struct Piece {
        enum Kind {
            Text,  // text, a statement of no parameters
            Parse, // the named statement `name` made of text, its parameters of `types`
            Run,   // the named statement `name` run with `values`; unnamed (name ""): text, of `types`
        } kind = Text;
        std::string text;
        std::string name;
        std::vector<unsigned> types;
        const std::vector<pgwire::Param>* values = nullptr;

        static Piece of(std::string sql) { return {Text, std::move(sql), {}, {}, nullptr}; }
    };
    struct Answer {
        odbc::Diag diag;   // ok, or the server's failure (or the connection's)
        PgResult result;   // the server's answer (a query's rows); null for a sync and a failure
        bool sync = false; // the answer to a sync: the server's transaction state is known again
        bool skipped = false; // not run: a piece before it in the same request failed
        long rows() const;    // rows its command took (its tag), -1 when it says none
    };
    // Sends a piece without waiting for anything (false: the connection failed; receive says so).
    bool send(const Piece& piece);
    // Ends a request: sends everything sent since the last sync.
    bool sync();
    // The answer to the first piece (or sync) not answered yet, waiting for it.
    Answer receive();
    size_t unanswered() const { return due_.size(); }

    // --- the wrapping of a statement of the program's in manual-commit mode ---
    // Sends the pieces that go before it (BEGIN when no transaction is open, the savepoint) and
    // after it (its release); none in autocommit mode. openingAnswers(): how many answers the
    // pieces before it have, read before the statement's own.
    void beginStatement();
    void endStatement();
    size_t openingAnswers() const { return opening_; }
    // The same in one simple query's text: "BEGIN;SAVEPOINT ...;" and ";RELEASE SAVEPOINT ...".
    std::string openingText();
    std::string closingText() const;
    // After a statement so wrapped failed: undoes it alone (ROLLBACK TO SAVEPOINT, RELEASE), so
    // that the transaction goes on. Nothing when the connection is gone or in autocommit mode.
    void undoStatement();

    // --- the simple query protocol (a text of several statements, COPY) ---
    bool sendQuery(const std::string& text);
    // The next result of the query sent, waiting for it; null once its results are over.
    PgResult nextResult();
    // The next line of a COPY ... TO STDOUT (line set to it, to be freed with freeLine), waiting for
    // it: its length, -1 once the rows are over, -2 when the connection failed.
    int copyLine(char** line);
    static void freeLine(char* line);
    // Asks the server to stop the statement it runs (a COPY the reader leaves), and reads what is
    // left of its answer.
    void cancel();

    // The failure a result holds, as the driver words it; operation: the call it came from.
    odbc::Diag failure(const pg_result* r, const char* operation) const;
    // The connection's own failure (no result), its state 08S01 when it is gone.
    odbc::Diag connectionFailure(const char* operation) const;
    // A name for a statement prepared on the server; forget() has it deallocated with the next request.
    std::string newName();
    void forget(const std::string& name);
    // The server's setting, as it reported it (client_encoding, standard_conforming_strings).
    std::string parameter(const char* name) const;
    // What a statement holds of its connection, empty once the connection has closed (its
    // statements then fail, as one of a closed SQLite connection does).
    std::weak_ptr<LibpqConnection*> handle() const { return self_; }

private:
    // Waits until the socket can be read (and written, when write); false when the connection failed.
    bool await(bool write);
    bool flush();
    bool inPipeline() const;

    // The requests and answers above, as the writer of commit intervals sends them.
    class Pipe : public RequestPipe {
    public:
        explicit Pipe(LibpqConnection& c) : c_(c) {}
        bool sendText(const std::string& text) override;
        bool sendPrepare(const std::string& name, const std::string& text, size_t parameters) override;
        bool sendRun(const std::string& name, const std::vector<std::string>& texts) override;
        bool flush() override;
        bool sync() override { return c_.sync(); }
        RequestPipe::Answer receive() override;
        size_t unanswered() const override { return c_.unanswered(); }
        std::string newName() override { return c_.newName(); }
        void drop(const std::string& name) override { c_.forget(name); }

    private:
        LibpqConnection& c_;
    };

    pg_conn* pg_;
    Pipe pipe_{*this};
    std::unique_ptr<StallWatch> watch_; // the statement timeout, when the server is reached by TCP
    int statementSeconds_;
    bool autocommit_ = false;
    size_t opening_ = 0;             // answers of the pieces before the statement (beginStatement)
    std::deque<bool> due_;           // the pieces sent and not answered: true for a sync
    std::vector<std::string> forgotten_; // statements to deallocate with the next request
    unsigned long names_ = 0;
    std::shared_ptr<LibpqConnection*> self_ = std::make_shared<LibpqConnection*>(this);
};

} // namespace rt
