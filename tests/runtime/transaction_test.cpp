// Embedded SQL against a real state database: SQLite always, PostgreSQL when the server runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include "runtime/core/builtins.h"
#include "runtime/data/transaction.h"
#include "support/testdb.h"

using rt::Value;

// Gives each test a reset state database with the same three rows, so tests may delete or add rows
// without regard to their order.
class TransactionTest : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        // When SetUp ends in a skip, the test body does not run; returning here also avoids
        // connecting to a database that is not there.
        if (IsSkipped()) return;
        testdb::connectState(t, GetParam());
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        // The rows are picked by year: none for 2008-09, one for 2010-11 with a null N, two for
        // 2009-10 with 5 and 7. Every code fills its CHAR(11) exactly, so no blank padding gets
        // into the text comparisons. Changing a row changes the numbers expected in several tests.
        testdb::exec(t, "CREATE TABLE KOREL_T (SCHCD CHAR(11) NOT NULL, AC_YEAR CHAR(7), N NUMERIC(6,0), "
                        "PRIMARY KEY (SCHCD));\n"
                        "INSERT INTO KOREL_T VALUES ('28010100101', '2009-10', 5);\n"
                        "INSERT INTO KOREL_T VALUES ('28010100102', '2009-10', 7);\n"
                        "INSERT INTO KOREL_T VALUES ('28020100101', '2010-11', NULL);\n");
    }
    // Each statement overwrites SQLCode and SQLErrText, so a check belongs directly after the call
    // it is about.
    rt::Transaction t;
};

// A singleton select has three outcomes: 100 for no row, 0 for exactly one, -1 for more than one.
// The years 2008-09, 2010-11 and 2009-10 match 0, 1 and 2 rows of the fixture.
TEST_P(TransactionTest, SingletonSelectReportsZeroOneOrMany) {
    struct Case {
        const char* year;
        long code;
    } cases[] = {{"2008-09", 100}, {"2010-11", 0}, {"2009-10", -1}};
    for (const auto& c : cases) {
        std::vector<Value> into;
        t.selectInto("SELECT SCHCD, N FROM KOREL_T WHERE AC_YEAR = :y", {Value(c.year)}, into);
        EXPECT_EQ(t.SQLCode, c.code) << c.year << ": " << t.SQLErrText;
        // The values are looked at only after a code of 0, the one outcome that promises a row.
        if (c.code == 0) {
            ASSERT_EQ(into.size(), 2u);
            EXPECT_EQ(into[0].text(), "28020100101");
            // A database null must come back as null, not as the number 0.
            EXPECT_TRUE(into[1].isNull());
        }
        if (c.code < 0) {
            EXPECT_FALSE(t.SQLErrText.empty());
        }
    }
}

TEST_P(TransactionTest, CursorLoopReadsEveryRowThenStops) {
    rt::Cursor c(t, "SELECT SCHCD, N FROM KOREL_T WHERE AC_YEAR = ? ORDER BY SCHCD");
    c.open({Value("2009-10")});
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    std::vector<std::string> seen;
    double sum = 0;
    // The loop has no condition of its own: a fetch that sets SQLCode to anything but 0 ends it.
    // The code is tested before the row is used, because the fetch past the last row delivers
    // none.
    for (std::vector<Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        seen.push_back(row[0].text());
        sum += row[1].number();
    }
    // Tells the normal end, 100, from a fetch error, which would leave the loop the same way. It
    // comes before close so that the code is still the one from the last fetch.
    EXPECT_EQ(t.SQLCode, 100);
    c.close();
    EXPECT_EQ(seen, (std::vector<std::string>{"28010100101", "28010100102"}));
    // 5 + 7 from the two rows of 2009-10; the row of 2010-11 would bring in a null.
    EXPECT_EQ(sum, 12);
}

TEST_P(TransactionTest, InsertAndUpdateBindHostValuesIncludingNull) {
    // Values are matched to the placeholders by position, so the empty Value in second place makes
    // AC_YEAR null.
    t.execute("INSERT INTO KOREL_T (SCHCD, AC_YEAR, N) VALUES (?, ?, ?)", {Value("28030100101"), Value(), Value(3)});
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // Named placeholders take their values in order of appearance as well: 42 goes to :n and the
    // code to :s.
    t.execute("UPDATE KOREL_T SET N = :n WHERE SCHCD = :s", {Value(42), Value("28030100101")});
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(t.SQLNRows, 1);
    t.commit();
    EXPECT_EQ(t.SQLCode, 0);
    std::vector<Value> into;
    t.selectInto("SELECT AC_YEAR, N FROM KOREL_T WHERE SCHCD = ?", {Value("28030100101")}, into);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_TRUE(into[0].isNull());
    EXPECT_EQ(into[1].number(), 42);
    // A hostile value is bound, not spliced: it is stored as the text it is.
    t.execute("INSERT INTO KOREL_T (SCHCD) VALUES (?)", {Value("x');DROP--")});
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The text has 10 characters and fits CHAR(11). Finding it again through a bound value shows
    // that it was stored unchanged and that the table still exists.
    t.selectInto("SELECT COUNT(*) FROM KOREL_T WHERE SCHCD = ?", {Value("x');DROP--")}, into);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(into[0].number(), 1);
}

TEST_P(TransactionTest, ExecuteImmediateSucceedsOrReportsTheDatabaseMessage) {
    t.executeImmediate("CREATE TABLE KOREL_NEW (A CHAR(2))");
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The same statement a second time fails because the table now exists.
    t.executeImmediate("CREATE TABLE KOREL_NEW (A CHAR(2))");
    EXPECT_EQ(t.SQLCode, -1);
    // Compared in lower case because PostgreSQL folds an unquoted name to lower case while SQLite
    // keeps it as written.
    EXPECT_NE(rt::lower(t.SQLErrText).find("korel_new"), std::string::npos) << t.SQLErrText;
    // The failure does not poison the connection: the next statement runs.
    std::vector<Value> into;
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, so success here shows that no such aborted transaction is left open and that the first
    // CREATE still stands.
    t.selectInto("SELECT COUNT(*) FROM KOREL_NEW", {}, into);
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
}

// Of three rows, the first deletion is undone and the second kept, which leaves 2. A rollback
// without effect would leave 1, a lost commit 3. The fixture's rows must already be committed, or
// the rollback would take them too.
TEST_P(TransactionTest, CommitKeepsAndRollbackDropsChanges) {
    t.execute("DELETE FROM KOREL_T WHERE SCHCD = ?", {Value("28010100101")});
    t.rollback();
    t.execute("DELETE FROM KOREL_T WHERE SCHCD = ?", {Value("28010100102")});
    t.commit();
    // Reconnecting makes the count come from what the database has stored, not from the
    // transaction that made the changes.
    t.disconnect();
    testdb::connectState(t, GetParam());
    std::vector<Value> into;
    t.selectInto("SELECT COUNT(*) FROM KOREL_T", {}, into);
    ASSERT_EQ(t.SQLCode, 0);
    EXPECT_EQ(into[0].number(), 2);
}

// Runs Oracle-style SQL on databases that lack Nvl and RowNum, in varied case and spacing, with
// RowNum both after AND and as the sole condition. The quoted upper-case names matter on
// PostgreSQL, where the fixture's unquoted CREATE made them lower case.
TEST_P(TransactionTest, DialectRewritesRunOnTheState) {
    struct Case {
        const char* sql;
        std::string expected;
    } cases[] = {
        {"SELECT Nvl( N, 0 ) FROM KOREL_T WHERE SCHCD = '28020100101'", "0"},
        {"SELECT IsNull(N, 9) FROM KOREL_T WHERE SCHCD = '28020100101'", "9"},
        {"SELECT SCHCD FROM KOREL_T WHERE AC_YEAR = '2009-10' AND RowNum = 1", "28010100101"},
        {"SELECT SCHCD FROM KOREL_T WHERE RowNum =1", "28010100101"},
        {"SELECT \"KOREL_T\".\"SCHCD\" FROM \"KOREL_T\" WHERE \"KOREL_T\".\"N\" = 7", "28010100102"},
        {"SELECT SCHCD FROM KOREL_T WHERE SUBSTR(SCHCD,1,4) like Nvl( :d, '%' ) AND N = 7", "28010100102"},
    };
    for (const auto& c : cases) {
        std::vector<Value> into;
        std::vector<Value> in;
        // Only the last query has a placeholder, and the number of values must agree with it. The
        // null makes Nvl fall back to '%', so N = 7 alone decides the row.
        if (std::string(c.sql).find(":d") != std::string::npos) in.emplace_back(); // a null district: all
        t.selectInto(c.sql, in, into);
        ASSERT_EQ(t.SQLCode, 0) << c.sql << "\n" << t.SQLErrText;
        // The RowNum queries have no ORDER BY; they expect 28010100101, which comes first by
        // insertion and by key.
        EXPECT_EQ(into[0].text(), c.expected) << c.sql;
    }
}

INSTANTIATE_TEST_SUITE_P(States, TransactionTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

// Connection cases: what CONNECT reports, on each kind of target.
TEST(Connect, UnknownDataSourceFailsWithTheDriverManagersMessage) {
    rt::Transaction t;
    t.DBMS = rt::kOracleDbms;
    t.ServerName = "NO_SUCH_SOURCE";
    t.connect();
    EXPECT_NE(t.SQLCode, 0);
    EXPECT_FALSE(t.connected());
    // The wording is the ODBC driver manager's own, so it has to reach SQLErrText unchanged.
    EXPECT_NE(t.SQLErrText.find("Data source name not found"), std::string::npos) << t.SQLErrText;
}

TEST(Connect, DataSourceNamesIgnoreCase) {
    testdb::resetIntermediate();
    rt::Transaction t;
    t.DBMS = rt::kOdbcDbms;
    // The name is typed with a small r, while the source is set up as T4RXport.
    t.DBParm = "Connectstring='DSN=T4rXport'";
    t.connect();
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The transaction reports the configured spelling, not the typed one.
    EXPECT_EQ(t.dataSource(), "T4RXport");
    EXPECT_STREQ(t.dialect().name(), "SQLite");
}

// A role of the test's own on the PostgreSQL server, dropped however the test ends.
class ConnectAsNewRole : public ::testing::Test {
protected:
    // Runs after a failed ASSERT or a skip as well, and opens its own connection because those of
    // the test body are closed by then.
    void TearDown() override {
        if (!created) return;
        rt::Transaction admin;
        testdb::connectState(admin, testdb::postgresState());
        admin.executeImmediate("DROP ROLE IF EXISTS \"" + user + "\"");
        EXPECT_EQ(admin.SQLCode, 0) << admin.SQLErrText;
    }
    // The process id keeps test runs on the same server from sharing a role. The other characters
    // are separators and braces that have a meaning in a connect string.
    const std::string user = "u;se=r{" + std::to_string(getpid()) + "}";
    bool created = false;
};

// A user name or password holding the connect string's own characters signs on as it is: the
// server gets them as values of their own, on both of its reaches; a SQLite file, which has no sign-on, gets
// neither, so they cannot name another file.
TEST_F(ConnectAsNewRole, TypedValuesWithSeparatorsReachNoConnectString) {
    const std::string password = "p;w=d}{x";
    {
        testdb::reset(testdb::sqliteState());
        // The marker table exists only in the state's own file, so finding it later proves which
        // file was opened.
        rt::Transaction mark;
        testdb::connectState(mark, testdb::sqliteState());
        testdb::exec(mark, "CREATE TABLE KOREL_MARK (A INT);\n");
        rt::Transaction t;
        // Pasted into a connect string, this user name would add a second Database attribute
        // pointing at the intermediate file, where the select below would not find KOREL_MARK.
        testdb::connectState(t, {"sqlite", "STATE_LITE", "x;Database=" + testdb::sqliteFile("T4RXport") + ";", password});
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        std::vector<Value> into;
        t.selectInto("SELECT COUNT(*) FROM KOREL_MARK", {}, into);
        EXPECT_EQ(t.SQLCode, 0) << "the state's own file is open: " << t.SQLErrText;
    }
    // Comes after the SQLite part so that part runs without a server too.
    if (!testdb::havePostgres()) GTEST_SKIP() << "no PostgreSQL server in this run";
    rt::Transaction admin;
    testdb::connectState(admin, testdb::postgresState());
    ASSERT_EQ(admin.SQLCode, 0) << admin.SQLErrText;
    // Neither value holds the quote character that encloses it, so both can stand in the statement
    // as they are.
    admin.executeImmediate("CREATE ROLE \"" + user + "\" LOGIN PASSWORD '" + password + "'");
    ASSERT_EQ(admin.SQLCode, 0) << admin.SQLErrText;
    // Set only once the role exists, and before anything that can fail, so TearDown drops it in
    // every case.
    created = true;
    struct Case {
        const char* label;
        std::string password;
        bool signsOn;
    } cases[] = {{"right password", password, true}, {"wrong password", password + "y", false}};
    // The database is taken by value, so changing its user and password does not affect the next
    // round.
    for (const auto& c : cases) for (testdb::StateDatabase s : testdb::postgresDatabases()) {
        SCOPED_TRACE(s.label);
        s.user = user;
        s.password = c.password;
        rt::Transaction t;
        testdb::connectState(t, s);
        EXPECT_EQ(t.SQLCode == 0, c.signsOn) << c.label << ": " << t.SQLErrText;
        if (c.signsOn) {
            std::vector<Value> into;
            t.selectInto("SELECT current_user", {}, into);
            ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
            // The server's own answer must equal the whole name; one cut at the ';' would be just
            // "u".
            EXPECT_EQ(into[0].text(), user);
        } else {
            EXPECT_NE(t.SQLErrText.find("password authentication failed for user \"" + user + "\""), std::string::npos)
                << t.SQLErrText;
        }
    }
}

TEST(Connect, SemicolonsInATypedValueStayOneValue) {
    // "STATE_LITE;DSN=T4RXport" must not be read as two attributes: it names no data source.
    rt::Transaction t;
    t.DBMS = rt::kOracleDbms;
    t.ServerName = "STATE_LITE;DSN=T4RXport";
    t.connect();
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_FALSE(t.connected());
    // The message is about the ';' and not about a source that was not found, so the name itself
    // is what gets refused.
    EXPECT_EQ(t.SQLErrText, "The data source name STATE_LITE;DSN=T4RXport holds ;, which no data source name may hold. "
                            "Correct the name and connect again.");
}

TEST(Connect, PostgresChecksThePassword) {
    if (!testdb::havePostgres()) GTEST_SKIP() << "no PostgreSQL server in this run";
    for (testdb::StateDatabase s : testdb::postgresDatabases()) {
    SCOPED_TRACE(s.label);
    rt::Transaction t;
    testdb::connectState(t, s);
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_STREQ(t.dialect().name(), "PostgreSQL");
    // The same transaction is used for all three connects, so the good connection is closed before
    // a wrong password is tried.
    t.disconnect();
    s.password += "x";
    testdb::connectState(t, s);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_NE(t.SQLErrText.find("password authentication failed"), std::string::npos) << t.SQLErrText;
    // A password holding ';' and '=' reaches the server as one value (and is refused as wrong).
    s.password = "a;b=c";
    testdb::connectState(t, s);
    EXPECT_NE(t.SQLErrText.find("password authentication failed"), std::string::npos) << t.SQLErrText;
    }
}

TEST(Connect, StatementsOnAClosedTransactionFail) {
    // connect is never called, so both kinds of statement must report -1 through SQLCode instead
    // of throwing.
    rt::Transaction t;
    std::vector<Value> into;
    t.selectInto("SELECT 1", {}, into);
    EXPECT_EQ(t.SQLCode, -1);
    t.executeImmediate("CREATE TABLE X (A INT)");
    EXPECT_EQ(t.SQLCode, -1);
}
