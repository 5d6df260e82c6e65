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
    bool sqlite = false;  // served by a SQLite driver (its name or its library's holds "sqlite"): the
                          // SQLite library opens its file itself, whichever driver it names
    std::string database; // its Database entry: the file a SQLite data source opens ("" when none)
};

// Data source names compare without regard to case: the name as odbc.ini spells it, or the
// name given when none matches.
std::string canonicalDataSource(std::string_view name);

// The data source named in a DBParm of the form "Connectstring='DSN=...'", whole (a ' or ; in it
// included); empty when it names none.
std::string dataSourceFromDbParm(std::string_view dbparm);

// The data source named `name`; defined is false (and name the one given) when odbc.ini has none.
DataSource findDataSource(std::string_view name);

// Why the data source cannot be opened as it stands, or "" when it can: a SQLite data source whose
// file is not there (the driver would make an empty one in its place). The text names the data
// source and the file's path.
std::string missingFile(const DataSource& ds);

// Why the SQLite library cannot open the data source's file, or "" when it can (or it is no SQLite
// data source): the file is missing (missingFile), none is named, or it is a SQLite 2 database
// (what an older SQLite driver writes), which the library does not read. The text names the data
// source and says what to do.
std::string unopenable(const DataSource& ds);

} // namespace rt
