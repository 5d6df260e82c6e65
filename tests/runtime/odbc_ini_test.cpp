// A data source defined in an odbc.ini its user may read but not write, as a site's administrator
// leaves another user's file: a program run as that user connects each data source of the file.
// As root the file is root's and the program runs as "nobody"; otherwise the file is the user's own,
// made read-only. Either way the driver manager reads it only in part.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const uid_t kClerk = 65534; // nobody

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the connect program in folder, ODBCINI and HOME the folder's, as kClerk when asked.
Outcome connectAs(bool clerk, const std::string& folder, const std::string& dsn, const std::string& sql) {
    // Everything the child needs is made before the fork: after it, only the calls that are safe there.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("ODBCINI=", 0) != 0 && v.rfind("HOME=", 0) != 0) env.push_back(v);
    }
    env.push_back("ODBCINI=" + folder + "/odbc.ini");
    env.push_back("HOME=" + folder);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = CONNECT_CHILD;
    std::vector<char*> argv = {program.data(), const_cast<char*>(dsn.c_str()), const_cast<char*>(sql.c_str()),
                               nullptr};
    int fds[2];
    Outcome r;
    if (pipe(fds) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (clerk && (setgroups(0, nullptr) != 0 || setgid(kClerk) != 0 || setuid(kClerk) != 0)) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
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

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

TEST(ReadOnlyOdbcIni, ItsSqliteFileIsOpenedAServerOfItIsRefusedAndNoDatabaseIsMade) {
    const bool root = geteuid() == 0;
    char tmpl[] = "/tmp/t4rx-odbcini-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl, ini = folder + "/odbc.ini", db = folder + "/T4RXport.Db";
    make(db, "CREATE TABLE Korel_District (DistCd VARCHAR(4), DistVar1 VARCHAR(10)); "
             "INSERT INTO Korel_District VALUES ('2301', 'East');");
    std::ofstream(ini) << "[T4RXport]\nDriver=SQLite3\nDatabase=" << db << "\nTimeout=5000\n\n"
                       << "[STATEPG]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=1\nDatabase=state\n";
    // The clerk may write the folder and the database, so that a database made anywhere there would show.
    if (root) {
        ASSERT_EQ(chown(folder.c_str(), kClerk, kClerk), 0);
        ASSERT_EQ(chown(db.c_str(), kClerk, kClerk), 0);
        ASSERT_EQ(chmod(ini.c_str(), 0644), 0);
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
                        "let this user write the file (or define the data source in /etc/odbc.ini) and try "
                        "again.\n"},
        {"KORELDMEO", "connect -1\n[unixODBC][Driver Manager]Data source name not found and no default driver "
                      "specified\n\nThe data source KORELDMEO is defined neither in " +
                          ini + " (the user's data sources) nor in /etc/odbc.ini (the system's).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn);
        Outcome r = connectAs(root, folder, c.dsn, "Select Count ( Distinct DistVar1 ) From Korel_District");
        if (root && r.status == 127) GTEST_SKIP() << "user nobody cannot run " << CONNECT_CHILD;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(entries(folder), (std::set<std::string>{"odbc.ini", "T4RXport.Db"})) << "nothing is made beside them";
    EXPECT_EQ(districts(db), 1) << "the file is as it was";
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
