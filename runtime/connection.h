#pragma once
// The connection behind a transaction, in one of two ways: an ODBC driver (every server), or the
// SQLite library itself for a data source that names a SQLite file (its driver re-parses every
// statement and turns every number into text and back, which made it the cost of every copy).
// Both run in manual-commit mode, as the runtime's transactions do. One thread at a time.
#include <memory>
#include <string>

#include "dialect.h"
#include "odbc.h"
#include "statement.h"

namespace rt {

enum class Backend { Odbc, SqliteLibrary };

// The journal a SQLite file is written with: Auto takes the write-ahead log inside a piece of work
// unless the file lies on a network file system (where the log is not safe); Rollback never takes it;
// Wal takes it wherever the library can.
enum class Journal { Auto, Wal, Rollback };

class Connection {
public:
    virtual ~Connection() = default; // rolls back what is not committed and closes

    virtual Target target() const = 0;
    virtual Backend backend() const = 0;
    // Prepares text as it is (already in the target's dialect, host variables as "?"); nullptr with d
    // saying why on failure. A statement is not used once its connection has closed (one of the
    // SQLite library then fails with "Transaction not connected").
    virtual std::unique_ptr<Statement> prepare(const std::string& text, odbc::Diag& d) = 0;
    // Runs text at once; rows receives the rows it changed.
    virtual odbc::Diag executeDirect(const std::string& text, long& rows) = 0;
    virtual odbc::Diag endTransaction(bool commit) = 0;
    // Autocommit mode (off unless switched on); switching it on commits what is open.
    virtual bool autocommit() const = 0;
    virtual odbc::Diag setAutocommit(bool on) = 0;
    // When no transaction is open: a SQLite file is made to hold everything committed by itself (its
    // write-ahead log folded in and removed, until the next write takes it up again), so that it can
    // be copied as it is. Nothing to do for a server.
    virtual void settle() {}
    // The ODBC connection handle; null for a file the SQLite library holds.
    virtual SQLHDBC hdbc() const { return SQL_NULL_HDBC; }
};

// Takes over a connected ODBC connection (in manual-commit mode) whose driver named the target.
std::unique_ptr<Connection> adoptOdbcConnection(odbc::Dbc dbc, Target target);

// Opens an existing SQLite file for reading and writing (a missing file is never created: it fails
// with the path in the message); a statement waits busyTimeoutMs for a file another connection is
// writing before it fails with "database is locked". nullptr with d on failure.
std::unique_ptr<Connection> openSqliteFile(const std::string& path, int busyTimeoutMs, Journal journal,
                                           odbc::Diag& d);

// Whether the folder holding path lies on a network file system (NFS, SMB/CIFS and the like), read
// from the file system's magic number (statfs f_type).
bool onNetworkFileSystem(const std::string& path);

} // namespace rt
