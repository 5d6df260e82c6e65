// A SQLite data source as the SQLite library holds it: the file the data source names, failures in
// the database's own words and codes, and nothing left beside the file once a piece of work ends.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/builtins.h"
#include "runtime/dialects/dialect.h"
#include "runtime/data/odbc_driver.h"
#include "runtime/script/settings.h"
#include "runtime/data/sqlite_connection.h"
#include "runtime/data/transaction.h"
#include "support/faults.h"
#include "support/testdb.h"

using rt::Value;
namespace fs = std::filesystem;

namespace {

const std::string kFile = "T4RXport";

// The file format bytes of the header (offsets 18 and 19): 1 for a rollback journal, 2 for a log.
int formatOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    char header[20] = {0};
    f.read(header, sizeof header);
    return f.gcount() == sizeof header ? header[18] : 0;
}

std::vector<std::string> besideTheFile() {
    std::vector<std::string> found;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (fs::exists(testdb::sqliteFile(kFile) + suffix)) found.push_back(suffix);
    return found;
}

class SqliteFile : public ::testing::Test {
protected:
    void SetUp() override { testdb::resetIntermediate(); }
};

TEST_F(SqliteFile, AFileThatCannotBeOpenedIsNamedWithTheLibrarysWords) {
    fs::remove(testdb::sqliteFile(kFile));
    fs::create_directories(testdb::sqliteFile(kFile)); // a folder where the file should be
    rt::Transaction t;
    testdb::connectIntermediate(t);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_FALSE(t.connected());
    EXPECT_EQ(t.SQLErrText, "unable to open database file: " + testdb::sqliteFile(kFile));
    EXPECT_EQ(t.SQLDBCode, 14); // SQLITE_CANTOPEN
    fs::remove_all(testdb::sqliteFile(kFile));
}

TEST_F(SqliteFile, FailuresCarryTheDatabasesWordsCodeAndState) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(t.dialect().blockWay(), rt::BlockWay::RerunPrepared) << "the SQLite library holds the file";
    testdb::exec(t, "CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY, n NUMERIC(3,0) CHECK (n < 10));\n"
                    "INSERT INTO korel_x VALUES ('a', 1);\n");
    struct Case {
        const char* sql;
        const char* words;
        long native;
    } cases[] = {
        {"INSERT INTO korel_x VALUES ('a', 2)", "UNIQUE constraint failed: korel_x.a", 19},
        {"INSERT INTO korel_x VALUES ('b', 20)", "CHECK constraint failed", 19},
        {"INSERT INTO korel_nosuch VALUES (1)", "no such table: korel_nosuch", 1},
        {"SELEC 1", "near \"SELEC\": syntax error", 1},
    };
    for (const Case& c : cases) {
        t.execute(c.sql);
        EXPECT_EQ(t.SQLCode, -1) << c.sql;
        EXPECT_NE(t.SQLErrText.find(c.words), std::string::npos) << c.sql << ": " << t.SQLErrText;
        EXPECT_EQ(t.SQLDBCode, c.native) << c.sql;
        EXPECT_EQ(t.SQLState, "HY000") << c.sql;
    }
    // A refused statement takes back only itself: the row before it stays in the transaction.
    t.commit();
    std::vector<Value> n;
    t.selectInto("SELECT COUNT(*) FROM korel_x", {}, n);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(n[0].number(), 1);
}

TEST_F(SqliteFile, AFileAnotherConnectionWritesIsReportedLockedAfterTheWait) {
    faults::Limits limits(5, 5, 1);
    rt::Transaction writer, other;
    testdb::connectIntermediate(writer);
    testdb::exec(writer, "CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY);\n");
    writer.execute("INSERT INTO korel_x VALUES ('a')"); // holds the write lock until it commits
    ASSERT_EQ(writer.SQLCode, 0) << writer.SQLErrText;
    testdb::connectIntermediate(other);
    ASSERT_EQ(other.SQLCode, 0) << other.SQLErrText;
    std::vector<Value> n;
    other.selectInto("SELECT COUNT(*) FROM korel_x", {}, n);
    ASSERT_EQ(other.SQLCode, 0) << "a reader is not kept waiting: " << other.SQLErrText;
    EXPECT_EQ(n[0].number(), 0) << "it reads what is committed";
    other.execute("INSERT INTO korel_x VALUES ('b')");
    EXPECT_EQ(other.SQLCode, -1);
    EXPECT_EQ(other.SQLErrText, "database is locked");
    EXPECT_EQ(other.SQLDBCode, 5); // SQLITE_BUSY
    EXPECT_EQ(other.SQLState, "HY000");
    EXPECT_EQ(other.fault(), rt::Fault::InUse);
    writer.commit();
    EXPECT_EQ(writer.SQLCode, 0) << writer.SQLErrText;
    other.clearPassingFault();
    other.execute("INSERT INTO korel_x VALUES ('b')");
    EXPECT_EQ(other.SQLCode, 0) << other.SQLErrText;
}

// What the operator carries away is the file alone: once a piece of work is committed it holds every
// committed row by itself, with nothing beside it, while the program still has it open.
TEST_F(SqliteFile, ACommittedFileHoldsEverythingByItselfWithNothingBesideIt) {
    const std::string file = testdb::sqliteFile(kFile);
    auto a = std::make_unique<rt::Transaction>();
    testdb::connectIntermediate(*a);
    testdb::exec(*a, "CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY);\n");
    // Inside a piece of work (the commits of a pipeline's interval) the log is in use.
    a->execute("INSERT INTO korel_x VALUES ('a')");
    a->commitAndContinue();
    ASSERT_EQ(a->SQLCode, 0) << a->SQLErrText;
    EXPECT_EQ(formatOf(file), 2) << "the write-ahead log in use";
    EXPECT_TRUE(fs::exists(file + "-wal"));
    a->execute("INSERT INTO korel_x VALUES ('b')");
    a->commit();
    ASSERT_EQ(a->SQLCode, 0) << a->SQLErrText;
    EXPECT_EQ(besideTheFile(), std::vector<std::string>{}) << "still connected";
    EXPECT_EQ(formatOf(file), 1) << "a rollback-journal file";
    // A second connection that reads keeps the log (and is not in the writer's way) until the last
    // connection, whichever it is, folds it in as it closes.
    auto b = std::make_unique<rt::Transaction>();
    testdb::connectIntermediate(*b);
    a->execute("INSERT INTO korel_x VALUES ('c')");
    a->commitAndContinue();
    {
        rt::Cursor reading(*b, "SELECT a FROM korel_x");
        reading.open();
        std::vector<Value> row;
        reading.fetch(row);
        ASSERT_EQ(b->SQLCode, 0) << b->SQLErrText;
        a->execute("INSERT INTO korel_x VALUES ('d')");
        a->commit();
        ASSERT_EQ(a->SQLCode, 0) << a->SQLErrText;
        EXPECT_EQ(formatOf(file), 2) << "a reader in the middle of the file keeps the log";
    }
    a.reset();
    EXPECT_EQ(formatOf(file), 2) << "the reader still has the file";
    b.reset();
    EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
    EXPECT_EQ(formatOf(file), 1);
    // The file alone holds what was committed, as another program reads it: read-only, so no log of
    // its own could supply what the file lacks.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM korel_x", -1, &count, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW) << sqlite3_errmsg(other);
    EXPECT_EQ(sqlite3_column_int(count, 0), 4);
    sqlite3_finalize(count);
    sqlite3_close(other);
    EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
}

// Adds a data source to the test's odbc.ini.
void defineDataSource(const std::string& name, const std::string& entries) {
    std::ofstream ini(std::getenv("ODBCINI"), std::ios::app);
    ini << "\n[" << name << "]\n" << entries << "\n";
}

// A data source naming the SQLite driver's library itself, or a link to it of another name, is
// opened by the SQLite library all the same.
TEST_F(SqliteFile, EverySqliteDataSourceIsOpenedByTheLibraryWhateverItsDriverIsCalled) {
    const std::string file = testdb::sqliteFile(kFile);
    const std::string library = rt::driverLibrary("SQLite3").path;
    ASSERT_FALSE(library.empty()) << "the SQLite driver is registered as SQLite3";
    const std::string link = testdb::folder() + "/site-odbc-driver.so";
    std::error_code ec;
    fs::create_symlink(library, link, ec);
    ASSERT_FALSE(ec) << ec.message();
    const struct {
        const char* dsn;
        std::string driver;
    } cases[] = {
        {"LITE_LIBRARY", library},
        {"LITE_LINKED", link},
    };
    for (const auto& c : cases) {
        defineDataSource(c.dsn, "Driver=" + c.driver + "\nDatabase=" + file);
        rt::Transaction t;
        testdb::connectState(t, {"sqlite", c.dsn, "", ""});
        ASSERT_EQ(t.SQLCode, 0) << c.dsn << ": " << t.SQLErrText;
        EXPECT_STREQ(t.dialect().name(), "SQLite") << c.dsn;
        EXPECT_EQ(t.dialect().blockWay(), rt::BlockWay::RerunPrepared) << c.dsn << ": the SQLite library holds the file";
        t.executeImmediate("CREATE TABLE korel_" + rt::lower(c.dsn) + " (a VARCHAR(3))");
        ASSERT_EQ(t.SQLCode, 0) << c.dsn << ": " << t.SQLErrText;
        t.execute("INSERT INTO korel_" + rt::lower(c.dsn) + " VALUES (?)", {Value("abc")});
        t.commit();
        ASSERT_EQ(t.SQLCode, 0) << c.dsn << ": " << t.SQLErrText;
        t.disconnect();
        rt::Transaction check;
        testdb::connectIntermediate(check);
        std::vector<Value> row;
        check.selectInto("SELECT a FROM korel_" + rt::lower(c.dsn), {}, row);
        ASSERT_EQ(check.SQLCode, 0) << c.dsn << ": " << check.SQLErrText;
        EXPECT_EQ(row[0].text(), "abc") << c.dsn;
    }
}

// What the SQLite library cannot open is refused at connect with the reason, the file left as it was.
TEST_F(SqliteFile, ASqliteDataSourceTheLibraryCannotOpenIsRefusedWithTheReason) {
    const std::string old = testdb::folder() + "/version2.db";
    // The first line of every SQLite 2 file, then its pages.
    const std::string version2 = "** This file contains an SQLite 2.1 database **" + std::string(1024 - 47, '\0');
    std::ofstream(old, std::ios::binary) << version2;
    defineDataSource("LITE_VERSION2", "Driver=SQLite3\nDatabase=" + old);
    defineDataSource("LITE_NO_FILE", "Driver=SQLite3");
    const struct {
        const char* dsn;
        std::string reason;
    } cases[] = {
        {"LITE_VERSION2", "The data source LITE_VERSION2 names the database file " + old +
                              ", which is a SQLite 2 database: only SQLite 3 files can be opened. Nothing was changed; "
                              "convert the file to SQLite 3 (or correct the data source) and try again."},
        {"LITE_NO_FILE", "The data source LITE_NO_FILE, defined in " + std::string(std::getenv("ODBCINI")) +
                             ", names no Database file: its driver would open a new, empty database in its place. "
                             "Nothing was opened; give the data source its Database entry (the path of its file) and "
                             "try again."},
    };
    for (const auto& c : cases) {
        rt::Transaction t;
        testdb::connectState(t, {"sqlite", c.dsn, "", ""});
        EXPECT_EQ(t.SQLCode, -1) << c.dsn;
        EXPECT_FALSE(t.connected()) << c.dsn;
        EXPECT_EQ(t.SQLErrText, c.reason);
        EXPECT_EQ(t.SQLState, "08001") << c.dsn;
    }
    std::ifstream f(old, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), version2) << "the file is as it was";
    EXPECT_FALSE(fs::exists(old + "-journal"));
}

// The library takes some names for databases of its own: opened as the connection opens a file,
// each fails as a file that is not there, and no database is made for it.
TEST_F(SqliteFile, ANameTheLibraryWouldTakeForAnotherDatabaseOpensNone) {
    const std::string dir = testdb::folder() + "/names";
    fs::create_directories(dir);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"", "no database file is named"},
        {":memory:", "unable to open database file: :memory:"},
        {"file:" + dir + "/uri.db?mode=rwc", "unable to open database file: file:" + dir + "/uri.db?mode=rwc"},
        {"file:uri.db?mode=memory", "unable to open database file: file:uri.db?mode=memory"},
        {dir + "/plain.db", "unable to open database file: " + dir + "/plain.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        rt::odbc::Diag d;
        EXPECT_EQ(rt::openSqliteFile(c.path, 0, rt::Journal::Auto, false, d), nullptr);
        EXPECT_EQ(d.text(), c.says);
    }
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_empty(dir)) << "no file is made";
    fs::remove_all(dir);
}

TEST_F(SqliteFile, AFileThatIsNoDatabaseFailsAtConnect) {
    {
        std::ofstream f(testdb::sqliteFile(kFile), std::ios::binary | std::ios::trunc);
        f << std::string(4096, 'x');
    }
    rt::Transaction t;
    testdb::connectIntermediate(t);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_FALSE(t.connected());
    EXPECT_NE(t.SQLErrText.find("file is not a database"), std::string::npos) << t.SQLErrText;
    EXPECT_EQ(t.SQLDBCode, 26); // SQLITE_NOTADB
}

// Table creation alone (as the import console's start does it, through EXECUTE IMMEDIATE) is a
// piece of work of its own: the file holds it by itself while the connection stays open. So does a
// file after a failed creation and after an open that failed.
TEST_F(SqliteFile, DdlAloneAndFailedOpensLeaveTheFileSelfContainedAndUnlocked) {
    faults::Limits limits(5, 5, 1);
    const std::string file = testdb::sqliteFile(kFile);
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    auto unlocked = [&](const char* after) {
        EXPECT_EQ(besideTheFile(), std::vector<std::string>{}) << after;
        EXPECT_EQ(formatOf(file), 1) << after;
        rt::Transaction other;
        testdb::connectIntermediate(other);
        other.executeImmediate("CREATE TABLE korel_probe (a INTEGER)");
        EXPECT_EQ(other.SQLCode, 0) << after << ": " << other.SQLErrText;
        other.executeImmediate("DROP TABLE korel_probe");
    };
    t.executeImmediate("CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY)");
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    unlocked("a table created, still connected");
    t.executeImmediate("CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY)");
    EXPECT_EQ(t.SQLCode, -1);
    unlocked("a creation that failed");
    // A piece of work whose writer could not open its table (an insert into a missing column).
    t.execute("INSERT INTO korel_x VALUES ('a')");
    t.execute("INSERT INTO korel_x (nosuch) VALUES ('b')");
    EXPECT_EQ(t.SQLCode, -1);
    t.rollback();
    unlocked("a rolled-back write");
    // Opens that fail: a file that is no database, a folder in the file's place.
    t.disconnect();
    for (bool folder : {false, true}) {
        fs::remove_all(file);
        if (folder) fs::create_directories(file);
        else std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
        rt::Transaction bad;
        testdb::connectIntermediate(bad);
        EXPECT_EQ(bad.SQLCode, -1);
        EXPECT_EQ(besideTheFile(), std::vector<std::string>{}) << (folder ? "a folder" : "no database");
    }
    fs::remove_all(file);
}

// The setting [connection] journal=rollback keeps the write-ahead log away from the file, also
// inside a piece of work; the default takes it there.
TEST_F(SqliteFile, TheRollbackSettingKeepsTheLogAwayInsideAPieceOfWork) {
    faults::Limits keep(5, 5, 1);
    const std::string file = testdb::sqliteFile(kFile);
    const std::string ini = testdb::folder() + "/journal.ini";
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback ? "journal=rollback" : "default");
        std::ofstream(ini, std::ios::trunc) << (rollback ? "[connection]\njournal=rollback\n" : "[paths]\n");
        rt::Settings s;
        s.loadFrom(ini);
        rt::Transaction t;
        testdb::connectIntermediate(t);
        testdb::exec(t, "CREATE TABLE IF NOT EXISTS korel_x (a INTEGER PRIMARY KEY);\n");
        t.execute("INSERT INTO korel_x VALUES (?)", {Value(rollback ? 1 : 2)});
        t.commitAndContinue();
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        EXPECT_EQ(formatOf(file), rollback ? 1 : 2);
        EXPECT_EQ(fs::exists(file + "-wal"), !rollback);
        t.commit();
        EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
    }
}

// A text of several statements: EXECUTE IMMEDIATE runs every one; a prepared statement takes one and
// refuses a text of more whole, saying so, rather than running the first alone.
TEST_F(SqliteFile, ATextOfSeveralStatementsRunsWholeOrIsRefusedWhole) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    testdb::exec(t, "CREATE TABLE korel_x (a INTEGER PRIMARY KEY);\n");
    t.executeImmediate("INSERT INTO korel_x VALUES (1); INSERT INTO korel_x VALUES (2)");
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(t.SQLNRows, 2);
    t.execute("INSERT INTO korel_x VALUES (3); INSERT INTO korel_x VALUES (4)");
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_EQ(t.SQLErrText, "The SQL text holds more than one statement; one statement is run at a time. "
                            "Not run: INSERT INTO korel_x VALUES (4)");
    t.execute("INSERT INTO korel_x VALUES (5); -- the fifth\n");
    EXPECT_EQ(t.SQLCode, 0) << "a closing comment is no statement: " << t.SQLErrText;
    t.commit();
    std::vector<Value> n;
    t.selectInto("SELECT group_concat(a) FROM korel_x", {}, n);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(n[0].text(), "1,2,5");
}

// Closing a file another program holds waits for nothing and leaves the file sound: what was
// committed is there once the other program lets go.
TEST_F(SqliteFile, ClosingAFileAnotherProgramHoldsDoesNotWaitForIt) {
    const int busySeconds = 3;
    faults::Limits limits(5, 5, busySeconds);
    const std::string file = testdb::sqliteFile(kFile);
    for (bool inLog : {true, false}) {
        SCOPED_TRACE(inLog ? "inside a piece of work, the log in use" : "settled");
        testdb::resetIntermediate();
        auto t = std::make_unique<rt::Transaction>();
        testdb::connectIntermediate(*t);
        testdb::exec(*t, "CREATE TABLE korel_x (a INTEGER PRIMARY KEY);\n");
        t->execute("INSERT INTO korel_x VALUES (1)");
        if (inLog) t->commitAndContinue();
        else t->commit();
        ASSERT_EQ(t->SQLCode, 0) << t->SQLErrText;
        faults::FileHolder other(file, 30);
        ASSERT_TRUE(other.held());
        auto start = std::chrono::steady_clock::now();
        t.reset();
        // A close that waited for the file would wait the whole busy timeout.
        EXPECT_LT(faults::secondsSince(start), busySeconds - 0.5) << "the busy timeout is " << busySeconds << " s";
        other.release();
        rt::Transaction after;
        testdb::connectIntermediate(after);
        std::vector<Value> check;
        after.selectInto("PRAGMA integrity_check", {}, check);
        ASSERT_EQ(after.SQLCode, 0) << after.SQLErrText;
        EXPECT_EQ(check[0].text(), "ok");
        after.selectInto("SELECT COUNT(*) FROM korel_x", {}, check);
        EXPECT_EQ(check[0].number(), 1);
    }
}

// Under journal=auto a file on a network file system keeps the rollback journal inside a piece of
// work, where the log's shared-memory index and the locks are not to be relied on; a local one takes
// the log; journal=rollback and journal=wal hold whatever the file system. The file is real; only the
// type its folder's file system reports is given.
TEST_F(SqliteFile, TheJournalFollowsTheFileSystemOfTheFilesFolder) {
    const std::string file = testdb::sqliteFile(kFile);
    const struct {
        const char* name;
        unsigned long type; // statfs f_type
        bool network;
    } systems[] = {
        {"NFS", 0x6969, true},          {"SMB", 0x517B, true},         {"CIFS", 0xFF534D42, true},
        {"SMB2", 0xFE534D42, true},     {"NCP", 0x564C, true},         {"Coda", 0x73757245, true},
        {"AFS", 0x5346414F, true},      {"kAFS", 0x6B414653, true},    {"9p", 0x01021997, true},
        {"Ceph", 0x00C36400, true},     {"Lustre", 0x0BD00BD0, true},  {"GPFS", 0x47504653, true},
        {"GFS2", 0x01161970, true},     {"OCFS2", 0x7461636F, true},   {"ext4", 0xEF53, false},
        {"tmpfs", 0x01021994, false},   {"XFS", 0x58465342, false},    {"Btrfs", 0x9123683E, false},
        {"overlay", 0x794C7630, false}, {"type unreadable", 0, false},
    };
    for (const auto& fsys : systems) {
        for (rt::Journal journal : {rt::Journal::Auto, rt::Journal::Rollback, rt::Journal::Wal}) {
            const bool log = journal == rt::Journal::Wal || (journal == rt::Journal::Auto && !fsys.network);
            SCOPED_TRACE(std::string(fsys.name) + (journal == rt::Journal::Auto       ? ", journal=auto"
                                                   : journal == rt::Journal::Rollback ? ", journal=rollback"
                                                                                      : ", journal=wal"));
            testdb::resetIntermediate();
            std::vector<std::string> asked;
            rt::odbc::Diag d;
            auto connection = rt::openSqliteFile(file, 5000, journal, false, d, [&](const std::string& folder) {
                asked.push_back(folder);
                return fsys.type;
            });
            ASSERT_TRUE(connection) << d.text();
            if (journal == rt::Journal::Auto) {
                EXPECT_EQ(asked, std::vector<std::string>{testdb::folder()})
                    << "the folder that holds the file";
            }
            rt::Transaction t;
            t.connectTo(std::move(connection), kFile);
            testdb::exec(t, "CREATE TABLE korel_x (a INTEGER PRIMARY KEY);\n");
            t.execute("INSERT INTO korel_x VALUES (1)");
            ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
            t.commitAndContinue(); // inside a piece of work, as the pipeline's commit interval
            ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
            EXPECT_EQ(formatOf(file), log ? 2 : 1);
            EXPECT_EQ(fs::exists(file + "-wal"), log);
            t.commit();
            EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
        }
    }
}

} // namespace
