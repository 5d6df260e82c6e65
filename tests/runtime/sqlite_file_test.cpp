// A SQLite data source as the SQLite library holds it: the file the data source names, failures in
// the database's own words and codes, and nothing left beside the file once a piece of work ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/transaction.h"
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
    EXPECT_EQ(t.backend(), rt::Backend::SqliteLibrary);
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
    // The file alone holds what was committed, as the SQLite ODBC driver reads it.
    rt::Transaction driver;
    driver.sqliteThroughOdbc = true;
    testdb::connectIntermediate(driver);
    ASSERT_EQ(driver.SQLCode, 0) << driver.SQLErrText;
    EXPECT_EQ(driver.backend(), rt::Backend::Odbc);
    std::vector<Value> n;
    driver.selectInto("SELECT COUNT(*) FROM korel_x", {}, n);
    ASSERT_EQ(driver.SQLCode, 0) << driver.SQLErrText;
    EXPECT_EQ(n[0].number(), 4);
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

} // namespace
