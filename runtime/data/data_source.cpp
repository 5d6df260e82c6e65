#include "runtime/data/data_source.h"

#include <odbcinst.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/core/builtins.h"

// Exported by the driver manager's installer library, though its public header leaves them out:
// the paths of the user's and the system's odbc.ini as the driver manager itself resolves them.
// With verify 0 neither file is touched (with 1 the user's would be made where it is not there).
extern "C" BOOL _odbcinst_UserINI(char* file, BOOL verify);
extern "C" BOOL _odbcinst_SystemINI(char* file, BOOL verify);

namespace rt {
namespace {

// Only a file that is there is handed to the library: it makes one that is not.
bool readable(const std::string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec) && access(file.c_str(), R_OK) == 0;
}

std::string entry(const std::string& section, const char* key, const std::string& file) {
    char buf[4096] = {0};
    int n = SQLGetPrivateProfileString(section.c_str(), key, "", buf, sizeof buf, file.c_str());
    return n > 0 ? std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)) : std::string();
}

std::vector<std::string> sections(const std::string& file) {
    std::vector<std::string> out;
    if (!readable(file)) return out;
    std::vector<char> buf(1 << 16, '\0');
    int n = SQLGetPrivateProfileString(nullptr, nullptr, "", buf.data(), static_cast<int>(buf.size()),
                                       file.c_str());
    for (size_t k = 0; n > 0 && k < static_cast<size_t>(n) && buf[k];) {
        std::string s(buf.data() + k);
        k += s.size() + 1;
        out.push_back(std::move(s));
    }
    return out;
}

// The section of that name in the file, as the file spells it ("" when it has none).
std::string sectionIn(const std::string& file, std::string_view name) {
    const std::string wanted = lower(name);
    for (const std::string& s : sections(file))
        if (lower(s) == wanted) return s;
    return {};
}

// The entries of a section, by the names the file lists.
std::map<std::string, std::string, CaseLess> entriesOf(const std::string& section, const std::string& file) {
    std::map<std::string, std::string, CaseLess> out;
    std::vector<char> buf(1 << 16, '\0');
    int n = SQLGetPrivateProfileString(section.c_str(), nullptr, "", buf.data(), static_cast<int>(buf.size()),
                                       file.c_str());
    for (size_t k = 0; n > 0 && k < static_cast<size_t>(n) && buf[k];) {
        std::string key(buf.data() + k);
        k += key.size() + 1;
        out.emplace(key, entry(section, key.c_str(), file));
    }
    return out;
}

// A file named in a text, with what keeps it from being read.
std::string described(const std::string& file, const char* whose) {
    std::error_code ec;
    std::string why;
    if (!std::filesystem::exists(file, ec)) why = ", not there";
    else if (!readable(file)) why = ", which this user may not read";
    return file + " (" + whose + why + ")";
}

} // namespace

OdbcIniFiles odbcIniFiles() {
    char user[8192] = {0}, system[8192] = {0};
    _odbcinst_UserINI(user, 0);
    _odbcinst_SystemINI(system, 0);
    return {user, system};
}


std::string dataSourceFromDbParm(std::string_view p) {
    // Connectstring='DSN=name': the name is everything up to the quote that closes the connect
    // string, the last one, so that a name holding ' or ; arrives whole (connect() refuses ;).
    size_t k = lower(p).find("connectstring");
    if (k == std::string::npos) return {};
    size_t q = p.find('\'', k);
    if (q == std::string::npos) return {};
    size_t e = p.rfind('\'');
    std::string_view inner = p.substr(q + 1, e > q ? e - q - 1 : std::string_view::npos);
    size_t d = lower(inner).find("dsn=");
    if (d == std::string::npos) return {};
    return std::string(inner.substr(d + 4));
}

bool CaseLess::operator()(const std::string& a, const std::string& b) const { return lower(a) < lower(b); }

std::string DataSource::value(std::string_view key) const {
    auto it = entries.find(std::string(key));
    return it == entries.end() ? std::string() : it->second;
}

DataSource findDataSource(std::string_view name) {
    DataSource ds;
    ds.name = std::string(name);
    if (name.empty()) return ds;
    const OdbcIniFiles files = odbcIniFiles();
    const std::string user = sectionIn(files.user, name), system = sectionIn(files.system, name);
    ds.defined = !user.empty() || !system.empty();
    if (!ds.defined) return ds;
    ds.name = user.empty() ? system : user;
    ds.file = user.empty() ? files.system : files.user;
    ds.entries = entriesOf(ds.name, ds.file);
    ds.driver = ds.value("Driver");
    ds.driverFile = ds.file;
    if (ds.driver.empty() && !user.empty() && !system.empty()) {
        ds.driver = entry(system, "Driver", files.system);
        ds.driverFile = files.system;
        if (!ds.driver.empty()) ds.entries["Driver"] = ds.driver;
    }
    ds.library = driverLibrary(ds.driver);
    ds.sqlite = !ds.library.path.empty() && isSqliteLibrary(ds.library.path);
    ds.postgres = !ds.library.path.empty() && isPostgresLibrary(ds.library.path);
    if (ds.sqlite) {
        ds.database = ds.value("Database");
        // As the SQLite driver reads a yes: a value beginning with y, t or 1, in either case.
        const std::string fk = lower(ds.value("FKSupport"));
        ds.foreignKeys = !fk.empty() && (fk[0] == 'y' || fk[0] == 't' || fk[0] == '1');
    }
    return ds;
}

std::string missingFile(const DataSource& ds) {
    if (!ds.sqlite || ds.database.empty()) return {};
    std::error_code ec;
    if (std::filesystem::exists(ds.database, ec)) return {};
    return "The data source " + ds.name + " names the database file " + ds.database +
           ", which is not there. Nothing was changed; put the file in place (or correct the data source) and "
           "try again.";
}

namespace {

// A SQLite data source naming no file: its driver would open a new empty database.
std::string noDatabase(const DataSource& ds) {
    std::string text = "The data source " + ds.name + ", defined in " + ds.file +
                       ", names no Database file: its driver would open a new, empty database in its place.";
    const OdbcIniFiles files = odbcIniFiles();
    if (ds.file == files.user && readable(files.system)) {
        if (std::string other = entry(ds.name, "Database", files.system); !other.empty())
            text += " The data source of that name in " + files.system + " names " + other +
                    ", but the ODBC driver manager takes no entry but Driver from there while " + ds.file +
                    " defines the data source.";
    }
    return text + " Nothing was opened; give the data source its Database entry (the path of its file) and try again.";
}

// The driver names no library the driver manager could load.
std::string driverNotThere(const DataSource& ds) {
    const std::string which = "The data source " + ds.name + ", defined in " + ds.driverFile + ", ";
    if (ds.library.named.empty())
        return which + "names the driver \"" + ds.driver +
               "\", which is not installed: no ODBC driver of that name is registered in " + ds.library.registry +
               " (odbcinst -q -d lists those that are).";
    if (ds.library.named.find('/') != std::string::npos || ds.library.named == ds.driver)
        return which + "names the driver " + ds.library.named + ", which is not there.";
    return which + "names the driver \"" + ds.driver + "\", whose library " + ds.library.named +
           " is in none of the folders the driver manager loads drivers from.";
}

} // namespace

std::string unopenable(const DataSource& ds) {
    if (!ds.defined) return {};
    if (ds.sqlite) {
        if (std::string why = missingFile(ds); !why.empty()) return why;
        if (ds.database.empty()) return noDatabase(ds);
        // A SQLite 2 file begins with this line; a SQLite 3 file with "SQLite format 3".
        const std::string version2 = "** This file contains an SQLite 2";
        std::string head(version2.size(), '\0');
        std::ifstream f(ds.database, std::ios::binary);
        if (!f.read(head.data(), static_cast<std::streamsize>(head.size())) || head != version2) return {};
        return "The data source " + ds.name + " names the database file " + ds.database +
               ", which is a SQLite 2 database: only SQLite 3 files can be opened. Nothing was changed; convert "
               "the file to SQLite 3 (or correct the data source) and try again.";
    }
    // A SQLite driver the loader might still find elsewhere would open (or make) the file itself.
    if (ds.library.path.empty() && lower(ds.driver + " " + ds.library.named).find("sqlite") != std::string::npos)
        return driverNotThere(ds) + " Nothing was opened.";
    // Asked by a driver for its settings, the driver manager reads a user's odbc.ini only when
    // the user may write it: a PostgreSQL driver then signs on to the local server's default.
    const OdbcIniFiles files = odbcIniFiles();
    if (ds.file != files.user || access(ds.file.c_str(), W_OK) == 0) return {};
    return "The data source " + ds.name + " is defined in " + ds.file +
           ", which this user may read but not write: the ODBC driver manager then gives its driver "
           "none of its settings, and the driver would reach another database. Nothing was opened; let "
           "this user write the file (or define the data source in " +
           files.system + ") and try again.";
}

std::string notFoundReason(const DataSource& ds) {
    if (ds.name.empty()) return {};
    if (!ds.defined) {
        const OdbcIniFiles files = odbcIniFiles();
        return "The data source " + ds.name + " is defined neither in " +
               described(files.user, "the user's data sources") + " nor in " +
               described(files.system, "the system's") + ".";
    }
    if (ds.driver.empty()) return "The data source " + ds.name + ", defined in " + ds.file + ", names no Driver.";
    // A library named without a folder may lie where only the loader's cache knows it: no claim then.
    if (!ds.library.path.empty() ||
        (!ds.library.named.empty() && ds.library.named.find('/') == std::string::npos))
        return {};
    return driverNotThere(ds);
}

} // namespace rt
