#pragma once
// The connection behind a transaction, whichever way it reaches its database: an ODBC driver
// (every server: odbc_connection.h), PostgreSQL's own client library for a data source of
// PostgreSQL's driver (libpq_connection.h), or the SQLite library itself for a data source that
// names a SQLite file (sqlite_connection.h). All run in manual-commit mode, as the runtime's
// transactions do. What differs between them is asked of the connection here, never of which one it is.
// One thread at a time.
#include <memory>
#include <string>

#include "runtime/db/odbc.h"
#include "runtime/db/statement.h"

namespace rt {

class Dialect;
class RequestPipe;

// The journal a SQLite file is written with: Auto takes the write-ahead log inside a piece of work
// unless the file lies on a network file system (where the log is not safe); Rollback never takes it;
// Wal takes it wherever the library can.
enum class Journal { Auto, Wal, Rollback };

class Connection {
public:
    virtual ~Connection() = default; // rolls back what is not committed and closes

    // What the database speaks: read from the driver's name for the server, SQLite for a file.
    virtual const Dialect& dialect() const = 0;
    // Prepares text as it is (already in the target's dialect, host variables as "?"); nullptr with d
    // saying why on failure. A statement is not used once its connection has closed (one of the
    // SQLite library then fails with "Transaction not connected").
    virtual std::unique_ptr<Statement> prepare(const std::string& text, odbc::Diag& d) = 0;
    // A statement of no parameters that is sent whole each time it runs, not prepared: a driver may
    // spend requests of its own on preparing one (the PostgreSQL driver: four more each run).
    virtual std::unique_ptr<Statement> prepareSentWhole(const std::string& text, odbc::Diag& d) {
        return prepare(text, d);
    }
    // A query (text, its host variables "?") whose rows the connection streams by a means of its
    // own, faster than a statement's fetch gives them, delivered the same way; nullptr (d ok) where
    // the connection has none.
    virtual std::unique_ptr<Statement> prepareStreamedRead(const std::string& text, odbc::Diag& d) {
        (void)text;
        d = {};
        return nullptr;
    }
    // Runs text at once; rows receives the rows it changed.
    virtual odbc::Diag executeDirect(const std::string& text, long& rows) = 0;
    // The connection's way of sending requests without waiting for their answers (request_pipe.h);
    // nullptr where it answers each before the next. No statement of the connection is run while
    // a piece sent that way is unanswered.
    virtual RequestPipe* requestPipe() { return nullptr; }
    virtual odbc::Diag endTransaction(bool commit) = 0;
    // Autocommit mode (off unless switched on); switching it on commits what is open.
    virtual bool autocommit() const = 0;
    virtual odbc::Diag setAutocommit(bool on) = 0;
    // When no transaction is open: a SQLite file is made to hold everything committed by itself (its
    // write-ahead log folded in and removed, until the next write takes it up again), so that it can
    // be copied as it is. Nothing to do for a server.
    virtual void settle() {}

    // Whether a transaction is open, where the connection knows without asking its database (the
    // SQLite library does); true where it cannot tell.
    virtual bool transactionOpen() const { return true; }

    // Whether the connection is known to be gone (the driver's word for it), whatever the last
    // failure's text said.
    virtual bool dead() const { return false; }
    // A call that may wait for the database runs between beginWait() and endWait() (calls may nest):
    // a server that sends nothing back for stallSeconds() meanwhile is taken as stalled, its
    // connection closed so that the call fails at once. A file is never taken so.
    virtual void beginWait() {}
    virtual void endWait() {}
    virtual bool stalled() const { return false; }
    virtual int stallSeconds() const { return 0; }
};

} // namespace rt
