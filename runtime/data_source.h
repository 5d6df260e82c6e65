#pragma once
// A data source as the user's odbc.ini (or $ODBCINI, or the system's file) defines it, read before
// connecting: which driver serves it and, for a SQLite file, which file it opens. Every backend
// resolves a data source here, so the checks made on it hold whichever opens the file.
// Any thread, but odbc.ini is read each call.
#include <string>
#include <string_view>

namespace rt {

struct DataSource {
    std::string name;     // as odbc.ini spells it (names compare without regard to case)
    bool defined = false; // odbc.ini has a section of that name
    std::string driver;   // its Driver entry
    bool sqlite = false;  // served by the SQLite driver
    bool sqliteLibrary = false; // served by the SQLite 3 driver (libsqlite3odbc): a SQLite 3 file, which
                                // the SQLite library opens itself
    std::string database; // its Database entry: the file a SQLite data source opens ("" when none)
};

// The data source named `name`; defined is false (and name the one given) when odbc.ini has none.
DataSource findDataSource(std::string_view name);

// Why the data source cannot be opened as it stands, or "" when it can: a SQLite data source whose
// file is not there (the driver would make an empty one in its place). The text names the data
// source and the file's path.
std::string missingFile(const DataSource& ds);

} // namespace rt
