// Data sources as a site's odbc.ini files define them, each connected by a program of its own (the
// driver manager reads its files once per process). The user's and the system's sections of a name,
// the driver's registered name and library, and a missing or unnamed file: what the driver manager
// itself opens for each (its own isql, in a copy of the folder) beside what the program does.
// And a data source defined in an odbc.ini its user may read but not write, as a site's administrator
// leaves another user's file: as root the file is root's and the program runs as "nobody";
// otherwise the file is the user's own, made read-only. Either way the driver manager reads it only
// in part.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/data/odbc_driver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const uid_t kClerk = 65534; // nobody

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs argv in folder with the test's environment, the variables of env set (or removed, when their
// value is null), as kClerk when asked; its standard output (and, when asked, its errors) in out.
Outcome run(std::vector<std::string> argv, const std::map<std::string, std::optional<std::string>>& set,
            const std::string& folder, bool clerk = false, bool errors = false) {
    // Everything the child needs is made before the fork: after it, only the calls that are safe there.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!set.count(v.substr(0, v.find('=')))) env.push_back(v);
    }
    for (const auto& [name, value] : set)
        if (value) env.push_back(name + "=" + *value);
    std::vector<char*> envp, args;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    Outcome r;
    if (pipe(fds) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (errors) dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (clerk && (setgroups(0, nullptr) != 0 || setgid(kClerk) != 0 || setuid(kClerk) != 0)) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// Runs the connect program in folder, ODBCINI and HOME the folder's, as kClerk when asked.
Outcome connectAs(bool clerk, const std::string& folder, const std::string& dsn, const std::string& sql) {
    return run({CONNECT_CHILD, dsn, sql},
               {{"ODBCINI", folder + "/odbc.ini"}, {"ODBCSYSINI", folder + "/system"}, {"HOME", folder}}, folder, clerk);
}

void make(const std::string& file, const char* script) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The rows of Korel_District, read without changing the file; -1 when it cannot be read.
int districts(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Korel_District", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Every file and folder under folder, by its path there.
std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

// The system's files of folder (ODBCSYSINI=<folder>/system): an empty odbc.ini and an odbcinst.ini
// registering the SQLite and PostgreSQL drivers as the machine has them, and any further text.
void registerDrivers(const std::string& folder, const std::string& more = "") {
    fs::create_directories(folder + "/system");
    std::ofstream(folder + "/system/odbc.ini").flush();
    std::ofstream reg(folder + "/system/odbcinst.ini");
    for (const char* driver : {"SQLite3", "PostgreSQL ANSI"})
        reg << "[" << driver << "]\nDriver=" << rt::driverLibrary(driver).path << "\nCommLog=0\nDebug=0\n\n";
    reg << more;
}

TEST(ReadOnlyOdbcIni, ItsSqliteFileIsOpenedAServerOfItIsRefusedAndNoDatabaseIsMade) {
    const bool root = geteuid() == 0;
    char tmpl[] = "/tmp/t4rx-odbcini-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl, ini = folder + "/odbc.ini", db = folder + "/T4RXport.Db";
    make(db, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10)); "
             "INSERT INTO Korel_District VALUES ('2301', 'East');");
    registerDrivers(folder);
    std::ofstream(ini) << "[T4RXport]\nDriver=SQLite3\nDatabase=" << db << "\nTimeout=5000\n\n"
                       << "[STATEPG]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=1\nDatabase=state\n";
    // The clerk may write the folder and the database, so that a database made anywhere there would show.
    if (root) {
        ASSERT_EQ(chown(folder.c_str(), kClerk, kClerk), 0);
        ASSERT_EQ(chown(db.c_str(), kClerk, kClerk), 0);
        ASSERT_EQ(chmod(ini.c_str(), 0644), 0);
        ASSERT_EQ(chmod((folder + "/system").c_str(), 0755), 0);
    } else {
        ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
        ASSERT_NE(access(ini.c_str(), W_OK), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

    const struct {
        const char* dsn;
        std::string out;
    } cases[] = {
        {"T4RXport", "connect 0\nselect 0 1\n"},
        {"STATEPG", "connect -1\nThe data source STATEPG is defined in " + ini +
                        ", which this user may read but not write: the ODBC driver manager then gives its driver "
                        "none of its settings, and the driver would reach another database. Nothing was opened; "
                        "let this user write the file (or define the data source in " + folder +
                        "/system/odbc.ini) and try again.\n"},
        {"KORELDMEO", "connect -1\n[unixODBC][Driver Manager]Data source name not found and no default driver "
                      "specified\n\nThe data source KORELDMEO is defined neither in " +
                          ini + " (the user's data sources) nor in " + folder + "/system/odbc.ini (the system's).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn);
        Outcome r = connectAs(root, folder, c.dsn, "Select Count ( Distinct DistVar1 ) From Korel_District");
        if (root && r.status == 127) GTEST_SKIP() << "user nobody cannot run " << CONNECT_CHILD;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(entries(folder), (std::set<std::string>{"odbc.ini", "T4RXport.Db", "system", "system/odbc.ini",
                                                      "system/odbcinst.ini"}))
        << "nothing is made beside them";
    EXPECT_EQ(districts(db), 1) << "the file is as it was";
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The user's file, the system's file and the drivers of one site, laid out in folder: user.db and
// system.db are SQLite files whose one row says which they are.
void laySite(const std::string& folder) {
    fs::create_directories(folder + "/drivers");
    for (const char* which : {"user", "system"})
        make(folder + "/" + which + ".db",
             ("CREATE TABLE Korel_Place (Mark VARCHAR(6)); INSERT INTO Korel_Place VALUES ('" + std::string(which) +
              "');").c_str());
    const std::string lib = rt::driverLibrary("SQLite3").path;
    fs::create_symlink(lib, folder + "/drivers/odbc-lite.so");
    // Two registrations of the SQLite driver under names without "sqlite": one with only the entry a
    // 64-bit driver manager reads first, one naming the link.
    registerDrivers(folder, "[Lite64]\nDriver64=" + lib + "\n\n[Linked]\nDriver=" + folder +
                                "/drivers/odbc-lite.so\n\n");
    const std::string user = folder + "/user.db", system = folder + "/system.db";
    std::ofstream(folder + "/odbc.ini")
        << "[FULL]\nDriver=SQLite3\nDatabase=" << user << "\n\n"
        << "[DRIVER_IN_SYSTEM]\nDatabase=" << user << "\n\n"
        << "[FILE_IN_SYSTEM]\nDriver=SQLite3\n\n"
        << "[EMPTY_SECTION]\n\n"
        << "[EMPTY_ALONE]\n\n"
        << "[GONE]\nDriver=SQLite3\nDatabase=" << folder << "/gone.db\n\n"
        << "[BLANK_FILE]\nDriver=SQLite3\nDatabase=\n\n"
        << "[DRIVER64]\nDriver=Lite64\nDatabase=" << user << "\n\n"
        << "[LINKED]\nDriver=Linked\nDatabase=" << user << "\n\n"
        << "[LINK_PATH]\nDriver=" << folder << "/drivers/odbc-lite.so\nDatabase=" << user << "\n\n"
        << "[UNREGISTERED]\nDriver=SQLite3 (site build)\nDatabase=" << user << "\n";
    std::ofstream(folder + "/system/odbc.ini")
        << "[DRIVER_IN_SYSTEM]\nDriver=SQLite3\nDatabase=" << system << "\n\n"
        << "[FILE_IN_SYSTEM]\nDriver=SQLite3\nDatabase=" << system << "\n\n"
        << "[EMPTY_SECTION]\nDriver=SQLite3\nDatabase=" << system << "\n\n"
        << "[SYSTEM_ONLY]\nDriver=SQLite3\nDatabase=" << system << "\n";
}

std::string temporaryFolder(const char* name) {
    std::string tmpl = std::string("/tmp/t4rx-") + name + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Each data source as the driver manager resolves it: the file its driver opens (isql, in a site of
// its own, whose listing after shows what it made), and what the program does in another (the
// same file opened, or the data source refused with its name and reason, and nothing made).
TEST(SiteOdbcIni, EachDataSourceOpensWhatTheDriverManagerResolvesOrIsRefusedAndNothingIsMade) {
    ASSERT_EQ(system("command -v isql >/dev/null"), 0) << "isql (the driver manager's own client) is missing";
    // isql keeps a history in its home: a folder apart.
    const std::string site = temporaryFolder("site"), scratch = temporaryFolder("dm"), home = temporaryFolder("home");
    ASSERT_FALSE(site.empty() || scratch.empty() || home.empty());
    laySite(site);
    laySite(scratch);
    const std::set<std::string> laid = entries(site);
    const std::string dm = "[unixODBC][Driver Manager]Data source name not found and no default driver specified";
    const std::string ini = site + "/odbc.ini", sys = site + "/system/odbc.ini";
    const auto noFile = [&](const std::string& dsn, const std::string& more = "") {
        return "connect -1\nThe data source " + dsn + ", defined in " + ini +
               ", names no Database file: its driver would open a new, empty database in its place." + more +
               " Nothing was opened; give the data source its Database entry (the path of its file) and try again.\n";
    };
    const auto hidden = [&](const std::string& dsn) {
        return noFile(dsn, " The data source of that name in " + sys + " names " + site +
                               "/system.db, but the ODBC driver manager takes no entry but Driver from there while " +
                               ini + " defines the data source.");
    };
    const std::string opensUser = "connect 0\nselect 0 user\n";
    const struct {
        std::string dsn;
        std::optional<std::string> sysini; // ODBCSYSINI, when not the site's own
        std::string dmOpens;               // isql's first line: the file its driver opened ("" a temporary one)
        std::string made;                  // a file the driver manager's connect made in its site
        std::string program;
    } cases[] = {
        {"FULL", {}, "/user.db", "", opensUser},
        // The driver manager takes Driver from the system's section, the rest from the user's.
        {"DRIVER_IN_SYSTEM", {}, "/user.db", "", opensUser},
        {"FILE_IN_SYSTEM", {}, "", "", hidden("FILE_IN_SYSTEM")},
        {"EMPTY_SECTION", {}, "", "", hidden("EMPTY_SECTION")},
        {"SYSTEM_ONLY", {}, "/system.db", "", "connect 0\nselect 0 system\n"},
        {"EMPTY_ALONE", {}, "[IM002]" + dm, "",
         "connect -1\n" + dm + "\n\nThe data source EMPTY_ALONE, defined in " + ini + ", names no Driver.\n"},
        {"GONE", {}, "/gone.db", "gone.db",
         "connect -1\nThe data source GONE names the database file " + site +
             "/gone.db, which is not there. Nothing was changed; put the file in place (or correct the data source) "
             "and try again.\n"},
        {"BLANK_FILE", {}, "", "", noFile("BLANK_FILE")},
        // The SQLite driver whatever its registered name, or a link to its library.
        {"DRIVER64", {}, "/user.db", "", opensUser},
        {"LINKED", {}, "/user.db", "", opensUser},
        {"LINK_PATH", {}, "/user.db", "", opensUser},
        // A driver the driver manager does not find: refused before it, the file untouched.
        {"UNREGISTERED", {}, "[IM002]" + dm, "",
         "connect -1\nThe data source UNREGISTERED, defined in " + ini +
             ", names the driver \"SQLite3 (site build)\", which is not installed: no ODBC driver of that name is "
             "registered in " + site + "/system/odbcinst.ini (odbcinst -q -d lists those that are). Nothing was "
             "opened.\n"},
        {"FULL", "", "[IM002]" + dm, "",
         "connect -1\nThe data source FULL, defined in " + ini +
             ", names the driver \"SQLite3\", which is not installed: no ODBC driver of that name is registered in "
             "/odbcinst.ini (odbcinst -q -d lists those that are). Nothing was opened.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn + (c.sysini ? " with ODBCSYSINI=" + *c.sysini : ""));
        const auto envOf = [&](const std::string& folder, const std::string& homeFolder) {
            return std::map<std::string, std::optional<std::string>>{
                {"ODBCINI", folder + "/odbc.ini"}, {"ODBCSYSINI", c.sysini ? *c.sysini : folder + "/system"},
                {"HOME", homeFolder}};
        };
        const std::set<std::string> before = entries(scratch);
        // isql reads its statement from its standard input: the file the driver has open.
        Outcome isql = run({"sh", "-c", "echo \"select file from pragma_database_list where name='main'\" | isql " + c.dsn +
                                    " -b -v -d'|' 2>/dev/null"},
                   envOf(scratch, home), scratch);
        const std::string first = isql.out.substr(0, isql.out.find('\n'));
        const std::string expectedDm = c.dmOpens.rfind("/", 0) == 0 ? scratch + c.dmOpens : c.dmOpens;
        EXPECT_EQ(first, expectedDm) << "what the driver manager opens: " << isql.out;
        std::set<std::string> made;
        for (const std::string& e : entries(scratch))
            if (!before.count(e)) made.insert(e);
        EXPECT_EQ(made, (c.made.empty() ? std::set<std::string>{} : std::set<std::string>{c.made}));
        for (const std::string& e : made) fs::remove(scratch + "/" + e);

        Outcome program = run({CONNECT_CHILD, c.dsn, "Select Mark From Korel_Place"}, envOf(site, site), site);
        EXPECT_EQ(program.status, 0);
        EXPECT_EQ(program.out, c.program);
    }
    EXPECT_EQ(entries(site), laid) << "the program made nothing";
    std::error_code ec;
    fs::remove_all(site, ec);
    fs::remove_all(scratch, ec);
    fs::remove_all(home, ec);
}

} // namespace
