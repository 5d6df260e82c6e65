/*
 * Looks a data source up through the ODBC driver manager and its ini files, then checks the file
 * behind a SQLite one. findDataSource fixes the spelling of the name first, because its later
 * lookups use it, and fills the DataSource that missingFile and unopenable judge. Those two return
 * their finding as text, empty meaning no objection, and neither opens a connection.
 */
#include "data_source.h"

#include <odbcinst.h>

#include <filesystem>
#include <fstream>

#include "builtins.h"
#include "odbc.h"

namespace rt {
namespace {

// An absent entry and an empty one both come back as empty text. The length is capped so that no
// more than the buffer's 4095 characters are read.
std::string entry(const std::string& section, const char* key, const char* file) {
    char buf[4096] = {0};
    int n = SQLGetPrivateProfileString(section.c_str(), key, "", buf, sizeof buf, file);
    return n > 0 ? std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)) : std::string();
}

} // namespace

std::string canonicalDataSource(std::string_view name) {
    SQLHENV env = odbc::environment();
    SQLCHAR dsn[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR desc[512];
    SQLSMALLINT dl = 0, el = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    // Starting from the given name makes it the answer when nothing in the list matches.
    std::string found(name);
    const std::string wanted = lower(name);
    while (SQL_SUCCEEDED(SQLDataSources(env, dir, dsn, sizeof dsn, &dl, desc, sizeof desc, &el))) {
        dir = SQL_FETCH_NEXT;
        // The driver manager may report a length longer than what fitted in the buffer, so the
        // view is capped at the buffer's own limit.
        std::string_view d(reinterpret_cast<char*>(dsn), std::min<size_t>(dl, SQL_MAX_DSN_LENGTH));
        if (lower(d) == wanted) found = std::string(d);
    }
    return found;
}

std::string dataSourceFromDbParm(std::string_view p) {
    // Connectstring='DSN=name': the name is everything up to the quote that closes the connect
    // string, the last one, so that a name holding ' or ; arrives whole (connect() refuses ;).
    size_t k = lower(p).find("connectstring");
    if (k == std::string::npos) return {};
    size_t q = p.find('\'', k);
    if (q == std::string::npos) return {};
    size_t e = p.rfind('\'');
    // Connectstring='DSN=O'Neil' yields O'Neil. When the opening quote is the only one, e equals q
    // and the rest of the text is taken.
    std::string_view inner = p.substr(q + 1, e > q ? e - q - 1 : std::string_view::npos);
    size_t d = lower(inner).find("dsn=");
    if (d == std::string::npos) return {};
    // The position was found in a lowercased copy but holds here too, since lower changes bytes
    // one for one; the name keeps its own case.
    return std::string(inner.substr(d + 4));
}

DataSource findDataSource(std::string_view name) {
    DataSource ds;
    ds.name = canonicalDataSource(name);
    if (ds.name.empty()) return ds;
    ds.driver = entry(ds.name, "Driver", "odbc.ini");
    // A section without a Driver entry counts as undefined, and sqlite and database then keep
    // their defaults.
    ds.defined = !ds.driver.empty();
    if (!ds.defined) return ds;
    // The Driver entry names a driver of odbcinst.ini or the driver's library itself.
    std::string library = ds.driver.find('/') == std::string::npos ? entry(ds.driver, "Driver", "odbcinst.ini") : "";
    // Either name is enough: a driver called "Files" whose library path holds "libsqlite3odbc.so"
    // is still taken as SQLite.
    ds.sqlite = rt::lower(ds.driver + " " + library).find("sqlite") != std::string::npos;
    if (ds.sqlite) ds.database = entry(ds.name, "Database", "odbc.ini");
    return ds;
}

std::string missingFile(const DataSource& ds) {
    // An unnamed file is not reported as missing; unopenable has its own text for that case.
    if (!ds.sqlite || ds.database.empty()) return {};
    // With the error_code form a failed check returns false instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(ds.database, ec)) return {};
    return "The data source " + ds.name + " names the database file " + ds.database +
           ", which is not there. Nothing was changed; put the file in place (or correct the data source) and "
           "try again.";
}

std::string unopenable(const DataSource& ds) {
    if (!ds.sqlite) return {};
    // The missing file is ruled out first, so the read further down concerns a file that was there
    // a moment ago.
    if (std::string why = missingFile(ds); !why.empty()) return why;
    if (ds.database.empty()) return "The data source " + ds.name + " names no Database file";
    // A SQLite 2 file begins with this line; a SQLite 3 file with "SQLite format 3".
    const std::string version2 = "** This file contains an SQLite 2";
    std::string head(version2.size(), '\0');
    std::ifstream f(ds.database, std::ios::binary);
    // Only a full match of the version 2 line is refused. A file too short to hold it, an empty
    // one included, fails the read and passes, as SQLite accepts an empty file as a new database.
    if (!f.read(head.data(), static_cast<std::streamsize>(head.size())) || head != version2) return {};
    return "The data source " + ds.name + " names the database file " + ds.database +
           ", which is a SQLite 2 database: only SQLite 3 files can be opened. Nothing was changed; convert the "
           "file to SQLite 3 (or correct the data source) and try again.";
}

} // namespace rt
