#pragma once
// The connection through the SQLite library itself, for a data source that names a SQLite file
// (its ODBC driver re-parses every statement and turns every number into text and back).
#include <memory>
#include <string>

#include "connection.h"

namespace rt {

// Opens an existing SQLite 3 file for reading and writing (a missing file is never created: it fails
// with the path in the message; an empty path, ":memory:" or a "file:" URI opens no other database);
// a statement waits busyTimeoutMs for a file another connection is writing before it fails with
// "database is locked". nullptr with d on failure.
std::unique_ptr<Connection> openSqliteFile(const std::string& path, int busyTimeoutMs, Journal journal,
                                           odbc::Diag& d);

// Whether the folder holding path lies on a network file system (NFS, SMB/CIFS and the like), read
// from the file system's magic number (statfs f_type).
bool onNetworkFileSystem(const std::string& path);

} // namespace rt
