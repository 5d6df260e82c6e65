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

TEST_F(SqliteFile, NothingIsLeftBesideTheFileOnceTheLastConnectionCloses) {
    auto a = std::make_unique<rt::Transaction>(), b = std::make_unique<rt::Transaction>();
    testdb::connectIntermediate(*a);
    testdb::connectIntermediate(*b);
    ASSERT_EQ(b->SQLCode, 0) << b->SQLErrText;
    testdb::exec(*a, "CREATE TABLE korel_x (a VARCHAR(3) PRIMARY KEY);\n");
    a->execute("INSERT INTO korel_x VALUES ('a')");
    a->commit();
    EXPECT_EQ(formatOf(testdb::sqliteFile(kFile)), 2) << "a log while connected";
    a.reset(); // the other connection still has the file open
    b->execute("INSERT INTO korel_x VALUES ('b')");
    b->commit();
    ASSERT_EQ(b->SQLCode, 0) << b->SQLErrText;
    b.reset();
    EXPECT_EQ(besideTheFile(), std::vector<std::string>{});
    EXPECT_EQ(formatOf(testdb::sqliteFile(kFile)), 1) << "a rollback-journal file once closed";
    // What was committed is in the file alone, as the SQLite ODBC driver reads it.
    rt::Transaction driver;
    driver.sqliteThroughOdbc = true;
    testdb::connectIntermediate(driver);
    ASSERT_EQ(driver.SQLCode, 0) << driver.SQLErrText;
    EXPECT_EQ(driver.backend(), rt::Backend::Odbc);
    std::vector<Value> n;
    driver.selectInto("SELECT COUNT(*) FROM korel_x", {}, n);
    ASSERT_EQ(driver.SQLCode, 0) << driver.SQLErrText;
    EXPECT_EQ(n[0].number(), 2);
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
