#pragma once
// A data source as the user's odbc.ini (or $ODBCINI, or the system's file) defines it, read before
// connecting: which file defines it, which driver serves it and, for a SQLite file, which file it
// opens. Every backend resolves a data source here, so the checks made on it hold whichever opens
// the file, and the words that say why a data source cannot be reached are made here alone.
// Any thread, but odbc.ini is read each call.
#include <map>
#include <string>
#include <string_view>

#include "runtime/data/odbc_driver.h"

namespace rt {

// The files data sources are defined in, as the ODBC driver manager resolves them: the user's
// ($ODBCINI, else ~/.odbc.ini of the account) and the system's ($ODBCSYSINI/odbc.ini, else
// /etc/odbc.ini). The user's is read first.
struct OdbcIniFiles {
    std::string user;
    std::string system;
};
OdbcIniFiles odbcIniFiles();

// Entries compare without regard to case, as the driver manager compares them.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// A data source as the driver manager resolves it. The driver manager takes the Driver entry from
// the user's section, else from the system's section of the same name; every other entry it gives
// the driver from one section alone: the user's where the user's file has one (even an empty one),
// else the system's.
struct DataSource {
    std::string name;       // as odbc.ini spells it (names compare without regard to case)
    bool defined = false;   // one of the odbc.ini files has a section of that name
    std::string file;       // the odbc.ini whose section the driver reads (the user's when both have one)
    std::string driver;     // its Driver entry, as the driver manager takes it
    std::string driverFile; // the odbc.ini that Driver entry stands in
    DriverLibrary library;  // the driver's library
    bool sqlite = false;    // the library is the SQLite driver's: the SQLite library opens the file itself
    std::string database;   // its Database entry when sqlite: the file it opens ("" when none)
    bool foreignKeys = false; // sqlite: its FKSupport entry says yes, so the file's foreign keys are enforced
    bool postgres = false;  // the library is PostgreSQL's driver: the server may be reached by libpq instead
    std::map<std::string, std::string, CaseLess> entries; // the entries the driver reads, Driver as above

    // The value of an entry as the driver reads it ("" when the data source has none).
    std::string value(std::string_view key) const;
};

// The data source named in a DBParm of the form "Connectstring='DSN=...'", whole (a ' or ; in it
// included); empty when it names none.
std::string dataSourceFromDbParm(std::string_view dbparm);

// The data source named `name`, read from the files themselves: the driver manager skips a user's
// odbc.ini that the user may read but not write when a driver asks for its settings, while it
// still finds the data source's driver there (unopenable refuses such a data source but a SQLite
// one). defined is false (and name the one given) when no file has it. A file that is not there is
// never read (the driver manager would make it).
DataSource findDataSource(std::string_view name);

// Why the data source cannot be opened as it stands, or "" when it can: a SQLite data source whose
// file is not there (the driver would make an empty one in its place). The text names the data
// source and the file's path.
std::string missingFile(const DataSource& ds);

// Why the data source must not be connected as it stands, or "" when it may: a SQLite data source
// the library cannot open (its file missing (missingFile), none named, or a SQLite 2 database, which
// the library does not read); a data source whose driver's name or library names SQLite but whose
// library is not there (whatever opened it would not be the SQLite library); or a data source of
// another driver defined in a user's odbc.ini the user may not write (its driver would get none of
// its settings and reach another database). The text names the data source and says what to do.
std::string unopenable(const DataSource& ds);

// Why the driver manager finds no data source or no driver for it, to follow its own words when a
// connect fails, or "" when odbc.ini explains nothing: the data source is defined in none of the
// files (each named), or the driver it names is not installed (named as the data source names it).
std::string notFoundReason(const DataSource& ds);

} // namespace rt
