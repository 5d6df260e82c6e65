#pragma once
// The library the ODBC driver manager loads for a data source's Driver entry, found as the driver
// manager finds it, without loading it; and whether that library is the SQLite driver's or
// PostgreSQL's.
// Any thread; odbcinst.ini is read each call.
#include <string>

namespace rt {

struct DriverLibrary {
    std::string registry; // the odbcinst.ini a driver's name is looked up in
    std::string named;    // the library as odbcinst.ini (or the Driver entry itself) names it
    std::string path;     // the file the loader would take ("" when there is none)
};

// A Driver entry holding a '/' is the library itself; any other is a driver's name, whose library
// is its Driver64 entry in odbcinst.ini, else its Driver entry. A library named without a folder is
// looked for where the driver manager's loader looks: its driver folder, LTDL_LIBRARY_PATH,
// LD_LIBRARY_PATH, then the system's library folders.
DriverLibrary driverLibrary(const std::string& driverEntry);

// The library is the SQLite ODBC driver: its own file's name (symbolic links followed) or the name
// it was built under (its ELF SONAME) holds "sqlite".
bool isSqliteLibrary(const std::string& path);
// The library is PostgreSQL's ODBC driver (psqlodbca, psqlodbcw), read the same way.
bool isPostgresLibrary(const std::string& path);

} // namespace rt
