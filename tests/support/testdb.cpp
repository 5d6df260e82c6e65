#include "testdb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include "runtime/core/builtins.h"
#include "runtime/data/data_source.h"
#include "runtime/db/odbc.h"
#include "runtime/script/settings.h"

namespace fs = std::filesystem;

namespace testdb {
namespace {

std::string dir;
std::string pgDatabase;

std::string env(const char* k, const char* def = "") {
    const char* v = std::getenv(k);
    return v ? v : def;
}

// The PostgreSQL state databases carry the server's login from the start: test parameters are copied when
// the tests are listed, before set-up.
StateDatabase liteState{"sqlite", "STATE_LITE", "", ""};
StateDatabase pgState{"postgres", "STATE_PG", env("T4RX_PG_USER", "t4rx"), env("T4RX_PG_PASSWORD", ""),
                     rt::PostgresReach::Libpq};
StateDatabase pgOdbcState{"postgres_odbc", "STATE_PG", pgState.user, pgState.password, rt::PostgresReach::Odbc};

void useReach(rt::PostgresReach reach) {
    rt::ConnectionLimits l = rt::connectionLimits();
    l.postgres = reach;
    rt::setConnectionLimits(l);
}

// Each test begins with the program's default reach, whatever the one before put in force.
class DefaultReach : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { useReach(rt::ConnectionLimits().postgres); }
};

// Runs one statement on the PostgreSQL server's maintenance database in autocommit mode
// (CREATE/DROP DATABASE cannot run inside a transaction).
bool pgAdmin(const std::string& sql) {
    SQLHDBC h = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, rt::odbc::environment(), &h);
    rt::odbc::Dbc dbc(h);
    std::string cs = "DSN=PG_ADMIN;UID=" + pgState.user + ";PWD={" + pgState.password + "};";
    SQLRETURN rc = SQLDriverConnect(h, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        fprintf(stderr, "PostgreSQL admin connect failed: %s\n", dbc.diag(rc, "connect").text().c_str());
        return false;
    }
    SQLHSTMT s = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, h, &s);
    rt::odbc::Stmt st(s);
    rc = SQLExecDirect(s, (SQLCHAR*)sql.c_str(), SQL_NTS);
    bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!ok) fprintf(stderr, "%s: %s\n", sql.c_str(), st.diag(rc, "exec").text().c_str());
    st.reset();
    SQLDisconnect(h);
    return ok;
}

// An empty file is an empty SQLite database; a missing one is refused by CONNECT.
void emptyFile(const std::string& path) {
    std::error_code ec;
    // remove_all also clears a folder standing at this path, and with ec a failed removal does not
    // throw.
    fs::remove_all(path, ec);
    std::ofstream(path, std::ios::trunc);
}

// A port where connections are taken (the kernel completes them) and never answered.
int stallingPort() {
    // Made once, on the first call. The socket is left open on purpose, since closing it would
    // make connections be refused instead of stalling. With sin_port left at 0 the kernel picks a
    // free port, which getsockname reads back; 0 is returned if a step fails.
    static int port = [] {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(s, 64) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return 0;
        return static_cast<int>(ntohs(a.sin_port));
    }();
    return port;
}

// The drivers the data sources name, registered in a folder of the test's own (ODBCSYSINI) from the
// machine's registration, with their logs off: Debian registers the PostgreSQL driver with CommLog=1,
// and the driver then leaves a file in /tmp for every connection, whatever the data source says.
// The folder's odbc.ini, the system's data sources, is empty. The machine's file is read here line
// by line: the driver manager keeps the folder of its first call for good, and reads any file named
// odbcinst.ini from that folder, so ODBCSYSINI is set before it is called at all.
void writeDriverRegistry() {
    std::ifstream machine(env("ODBCSYSINI", "/etc") + "/" + env("ODBCINSTINI", "odbcinst.ini"));
    setenv("ODBCSYSINI", (dir + "/system").c_str(), 1);
    unsetenv("ODBCINSTINI");
    fs::create_directories(dir + "/system");
    std::ofstream(dir + "/system/odbc.ini").flush();
    std::ofstream out(dir + "/system/odbcinst.ini");
    const std::set<std::string> drivers = {"[PostgreSQL ANSI]", "[PostgreSQL Unicode]", "[SQLite3]"};
    bool wanted = false;
    for (std::string line; std::getline(machine, line);) {
        if (line.rfind('[', 0) == 0) {
            if (wanted) out << "CommLog=0\nDebug=0\n\n";
            wanted = drivers.count(line) > 0;
            if (wanted) out << line << "\n";
        } else if (wanted && (line.rfind("Driver", 0) == 0 || line.rfind("Setup=", 0) == 0)) {
            out << line << "\n";
        }
    }
    if (wanted) out << "CommLog=0\nDebug=0\n";
}

void writeIni() {
    std::ofstream ini(dir + "/odbc.ini");
    auto lite = [&](const std::string& dsn, const std::string& extra = "") {
        ini << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << dir << "/" << dsn << ".db\nTimeout=5000\nStepAPI=1\n"
            << extra << "\n";
    };
    lite("T4RXport");
    lite("STATE_LITE", "FKSupport=1\n");
    lite("OTHER_LITE");
    ini << "[STALLING]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=" << stallingPort()
        << "\nDatabase=postgres\n\n";
    if (havePostgres()) {
        auto pg = [&](const std::string& dsn, const std::string& db, const std::string& extra = "") {
            ini << "[" << dsn << "]\nDriver=PostgreSQL ANSI\nServername=" << env("T4RX_PG_HOST", "127.0.0.1")
                << "\nPort=" << env("T4RX_PG_PORT") << "\nDatabase=" << db
                << "\nUseDeclareFetch=1\nFetch=1000\nProtocol=7.4-2\nUseServerSidePrepare=1\nCommLog=0\nDebug=0\n" << extra << "\n";
        };
        pg("PG_ADMIN", "postgres");
        pg("STATE_PG", pgDatabase);
        pg("STATE_PG_WIN1252", pgDatabase, "ConnSettings=SET client_encoding TO 'WIN1252'\n");
    }
}

} // namespace

void setUp() {
    char tmpl[] = "/tmp/t4rx-test-XXXXXX";
    dir = mkdtemp(tmpl);
    std::random_device rd;
    pgDatabase = "t4rx_" + std::to_string(getpid()) + "_" + std::to_string(rd() % 100000);
    writeDriverRegistry();
    writeIni();
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    // Settings of the program itself: the "C:\" folder inside the test folder.
    {
        std::ofstream cfg(dir + "/t4rx.ini");
        cfg << "[paths]\ndrive_c=" << dir << "/C\n";
    }
    fs::create_directories(dir + "/C");
    setenv("T4RX_CONFIG", (dir + "/t4rx.ini").c_str(), 1);
    rt::Settings::instance(); // the connection limits of that file, before any CONNECT
    ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultReach);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    if (havePostgres() && !pgAdmin("CREATE DATABASE " + pgDatabase)) {
        fprintf(stderr, "cannot create the test database %s\n", pgDatabase.c_str());
        std::exit(2);
    }
}

void tearDown() {
    // FORCE ends sessions a test left open, which would otherwise block the drop.
    if (havePostgres()) pgAdmin("DROP DATABASE IF EXISTS " + pgDatabase + " WITH (FORCE)");
    std::error_code ec;
    // Any non-empty value of the variable keeps the folder for inspection.
    if (env("T4RX_KEEP_TEST_FILES").empty()) fs::remove_all(dir, ec);
}

const std::string& folder() { return dir; }
std::string systemOdbcIni() { return dir + "/system/odbc.ini"; }
std::string sqliteFile(const std::string& dsn) { return dir + "/" + dsn + ".db"; }
bool havePostgres() { return !env("T4RX_PG_PORT").empty(); }
const std::string& postgresDatabase() { return pgDatabase; }
const StateDatabase& sqliteState() { return liteState; }
const StateDatabase& postgresState() { return pgState; }
const StateDatabase& postgresOdbcState() { return pgOdbcState; }

std::vector<StateDatabase> stateDatabases() {
    // All always, so that test discovery lists the same tests with or without the server.
    return {liteState, pgState, pgOdbcState};
}

std::vector<StateDatabase> postgresDatabases() { return {pgState, pgOdbcState}; }

bool isPostgres(const StateDatabase& t) { return t.label.rfind("postgres", 0) == 0; }

void reset(const StateDatabase& t) {
    if (isPostgres(t) && !havePostgres()) GTEST_SKIP() << "no PostgreSQL server in this run";
    if (!isPostgres(t)) {
        emptyFile(sqliteFile(t.dsn));
        return;
    }
    useReach(t.reach);
    rt::Transaction tr;
    connectState(tr, t);
    ASSERT_EQ(tr.SQLCode, 0) << tr.SQLErrText;
    tr.executeImmediate("DROP SCHEMA public CASCADE");
    ASSERT_EQ(tr.SQLCode, 0) << tr.SQLErrText;
    tr.executeImmediate("CREATE SCHEMA public");
    ASSERT_EQ(tr.SQLCode, 0) << tr.SQLErrText;
}

bool isPostgres(const rt::Transaction& t) { return rt::findDataSource(t.dataSource()).postgres; }

void resetIntermediate() { emptyFile(sqliteFile("T4RXport")); }

void connectState(rt::Transaction& t, const StateDatabase& s) {
    t.DBMS = rt::kOracleDbms;
    t.ServerName = s.dsn;
    t.UserID = t.LogID = s.user;
    t.LogPass = s.password;
    t.DBParm = "Connectstring='DSN=" + s.dsn + "'";
    // By the state database's own reach, whatever is in force for the test.
    const rt::PostgresReach inForce = rt::connectionLimits().postgres;
    if (isPostgres(s)) useReach(s.reach);
    t.connect();
    useReach(inForce);
}

void connectIntermediate(rt::Transaction& t) {
    t.DBMS = rt::kOdbcDbms;
    t.Database = "\\Korel\\T4RXport\\T4RXport.Db";
    t.DBParm = "Connectstring='DSN=T4RXport'";
    t.connect();
}

void exec(rt::Transaction& t, const std::string& script) {
    size_t start = 0;
    while (start < script.size()) {
        // Only a semicolon right before a newline splits, so one inside a line stays in its
        // statement: "A;\nB;\n" runs A, then B.
        size_t end = script.find(";\n", start);
        std::string stmt = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? script.size() : end + 2;
        if (stmt.find_first_not_of(" \n\t\r") == std::string::npos) continue;
        t.executeImmediate(stmt);
        // A failure returns from exec at once, so the later statements and the commit are not
        // reached.
        ASSERT_EQ(t.SQLCode, 0) << stmt << "\n" << t.SQLErrText;
    }
    t.commit();
}

} // namespace testdb
