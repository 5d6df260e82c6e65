#pragma once
// The connection through the SQLite library itself, for a data source that names a SQLite file
// (its ODBC driver re-parses every statement and turns every number into text and back).
#include <functional>
#include <memory>
#include <string>

#include "runtime/db/connection.h"

namespace rt {

// The type of the file system holding a folder, as statfs(2) gives it in f_type; 0 when it cannot be read.
unsigned long fileSystemType(const std::string& folder);
// Whether a file system of that type is reached over the network (NFS, SMB/CIFS and the like).
bool isNetworkFileSystem(unsigned long type);
using FileSystemTypeOf = std::function<unsigned long(const std::string& folder)>;

// Opens an existing SQLite 3 file for reading and writing (a missing file is never created: it fails
// with the path in the message; an empty path, ":memory:" or a "file:" URI opens no other database);
// a statement waits busyTimeoutMs for a file another connection is writing before it fails with
// "database is locked". foreignKeys: the file's foreign keys are enforced (its data source's
// FKSupport). Under Journal::Auto, typeOf tells the file system of the file's folder (a test gives
// its own). nullptr with d on failure.
std::unique_ptr<Connection> openSqliteFile(const std::string& path, int busyTimeoutMs, Journal journal,
                                           bool foreignKeys, odbc::Diag& d,
                                           const FileSystemTypeOf& typeOf = fileSystemType);

} // namespace rt
