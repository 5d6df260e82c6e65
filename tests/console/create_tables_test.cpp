// Bringing an intermediate database file up to the newer tables and columns.
#include <QListWidget>

#include "console/create_tables.h"
#include "fixture.h"
#include "support/faults.h"

namespace {

// The tables of an older file that the creation changes.
const char* kOlderTables = R"(
CREATE TABLE Korel_Repeaters912 ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL, C1B Numeric(3) );
CREATE TABLE KOREL_MDM ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL, MDM_YN Numeric(1) );
CREATE TABLE KOREL_BldEqp ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL, BookInLib Numeric(5,0) );
CREATE TABLE KOREL_BldEqp09 ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL );
CREATE TABLE KOREL_Master09 ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL );
)";

// Builds a table of 2 key columns, cpp_b and cpp_g, and a pair for each number from 1 to 12: 2 + 2
// + 24 = 28. The first test expects 28 again afterwards, so the creation must not add to this
// table.
std::string attendance09() {
    std::string cols = "SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL, cpp_b Numeric(4,0), cpp_g Numeric(4,0)";
    for (int c = 1; c <= 12; ++c)
        cols += ", c" + std::to_string(c) + "_b Numeric(4,0), c" + std::to_string(c) + "_g Numeric(4,0)";
    return "CREATE TABLE KOREL_ATTENDANCE09 ( " + cols + " );\n";
}

// Lists the columns in the order of their definition, so the last entry is the one added last.
// SQLite returns no rows for a table that doesn't exist, which gives an empty list and no error.
std::vector<std::string> columns(const std::string& table) {
    return fx::queryIntermediate("SELECT name FROM pragma_table_info('" + table + "')");
}

// SQLite keeps the text of each definition in sqlite_master and updates it when a column is added,
// so comparing two of these lists reveals altered tables as well as new ones.
std::vector<std::string> schema() {
    return fx::queryIntermediate("SELECT type || ' ' || name || ' ' || sql FROM sqlite_master ORDER BY name");
}

// Gives each test a fresh intermediate file holding only the older tables, with db connected to
// it.
class CreateTables : public ::testing::Test {
protected:
    void SetUp() override {
        testdb::resetIntermediate();
        fx::execIntermediate(std::string(kOlderTables) + attendance09());
        testdb::connectIntermediate(db);
        ASSERT_EQ(db.SQLCode, 0) << db.SQLErrText;
    }
    // Disconnects first, so that db no longer has the file open when it is reset. Some tests have
    // disconnected already by then.
    void TearDown() override {
        db.disconnect();
        testdb::resetIntermediate();
    }
    rt::Transaction db;
};

TEST_F(CreateTables, AnOlderFileGetsEveryNewTableAndColumn) {
    console::createTables(db);
    db.disconnect();
    // A sum stands for old columns plus added ones: Korel_Repeaters912 has 3 and gains 48, two
    // suffixes for each of 24 names from C1B to C12G. KOREL_BldEqp stays at its 3 columns.
    struct Case {
        const char* table;
        size_t columns;
        const char* last;
    } cases[] = {
        {"Korel_Population_All", 27, "Min_1113G"}, {"KOREL_TXTBKTLESPORTS", 15, "C12"},
        {"KOREL_CWSNFACILITY", 5, "TOT_G"},        {"KOREL_NEWADMGRD1", 20, "ECCE_G"},
        {"KOREL_RTEINFO", 48, "ACSTARTMNTH"},      {"KOREL_SuppVarEntry", 4, "VarValue"},
        {"Korel_Repeaters912", 3 + 48, "C12GST"},  {"KOREL_MDM", 3 + 5, "INSPECT_CM"},
        {"KOREL_BldEqp", 3, "BookInLib"},          {"KOREL_BldEqp09", 2 + 6, "TOILETD_FUNC"},
        {"KOREL_Master09", 2 + 16, "PARASANCT_PR"}, {"KOREL_ATTENDANCE09", 28, "c12_g"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> cols = columns(c.table);
        EXPECT_EQ(cols.size(), c.columns) << c.table;
        // back() on an empty list is undefined, so a missing table is reported by the count alone
        // and the loop goes on to the next one.
        if (!cols.empty()) {
            EXPECT_EQ(cols.back(), c.last) << c.table;
        }
    }
    // pk holds a column's place within the primary key and 0 for the others, so this checks the
    // order of the key as well as its members.
    EXPECT_EQ(fx::queryIntermediate("SELECT name FROM pragma_table_info('Korel_Population_All') WHERE pk > 0 ORDER BY pk"),
              (std::vector<std::string>{"BVHCode", "Ac_Year", "CodeId"}));
    std::vector<std::string> rep = columns("Korel_Repeaters912");
    // Skips the three older columns; the next three show that the added ones alternate B and G
    // before moving on to the next number.
    EXPECT_EQ(std::vector<std::string>(rep.begin() + 3, rep.begin() + 6),
              (std::vector<std::string>{"C1BSC", "C1GSC", "C2BSC"}));
    // Synonyms named as their tables: nothing beside the tables.
    EXPECT_TRUE(fx::queryIntermediate("SELECT name FROM sqlite_master WHERE type = 'view'").empty());

    // Defaults and checks as created.
    fx::execIntermediate("INSERT INTO KOREL_TXTBKTLESPORTS ( SCHCD, AC_YEAR ) VALUES ( '23010100101', '2010-11' );\n"
                         "INSERT INTO Korel_Population_All ( BVHCode, Ac_Year, CodeId, Min_610B ) VALUES "
                         "( '2301', '2010-11', 1, -5 );\n");
    // The insert named only the two key columns, so 1, 2 and 2 can only come from the defaults.
    // The other insert shows that Min_610B accepts a negative number.
    EXPECT_EQ(fx::queryIntermediate("SELECT ITEMID || '/' || C1 || '/' || C12 FROM KOREL_TXTBKTLESPORTS"),
              std::vector<std::string>{"1/2/2"});
    rt::Transaction t;
    testdb::connectIntermediate(t);
    // Runs through a transaction so that the error code and text can be examined. The key '2302'
    // is not in the table yet, so the refusal can't come from a duplicate key; the search for
    // "CHECK" confirms the cause.
    t.execute("INSERT INTO Korel_Population_All ( BVHCode, Ac_Year, CodeId, GEN1113G ) VALUES ( '2302', '2010-11', 1, -1 )");
    EXPECT_LT(t.SQLCode, 0);
    EXPECT_NE(t.SQLErrText.find("CHECK"), std::string::npos) << t.SQLErrText;
}

TEST_F(CreateTables, ASecondRunChangesNothing) {
    console::createTables(db);
    std::vector<std::string> first = schema();
    console::createTables(db);
    // createTablesNew has to leave a finished file alone too, so it runs before the schemas are
    // compared.
    console::createTablesNew(db);
    EXPECT_EQ(schema(), first);
}

TEST_F(CreateTables, OnlyTheMissingTableOfAGroupIsCreated) {
    // OWN_MARK is a column that the creation wouldn't make. Finding just these three columns
    // afterwards proves that the table was neither replaced nor extended, while KOREL_NEWADMGRD1
    // was still created.
    fx::execIntermediate("CREATE TABLE KOREL_CWSNFACILITY ( SCHCD CHAR(11), AC_YEAR CHAR(7), OWN_MARK CHAR(1) );\n");
    // Korel_Repeaters912 already has one of the caste columns: none of them is added.
    fx::execIntermediate("ALTER TABLE Korel_Repeaters912 ADD C5GST Numeric(3);\n");
    console::createTables(db);
    EXPECT_EQ(columns("KOREL_CWSNFACILITY"), (std::vector<std::string>{"SCHCD", "AC_YEAR", "OWN_MARK"}));
    EXPECT_EQ(columns("KOREL_NEWADMGRD1").size(), 20u);
    // The 3 older columns and C5GST make 4; adding the missing ones would have given 51.
    EXPECT_EQ(columns("Korel_Repeaters912").size(), 4u);
}

TEST_F(CreateTables, AStatementIsListedOnlyWhenItFailsForAnotherReasonThanItsChangeBeingThere) {
    EXPECT_TRUE(console::createTables(db).empty()) << "an older file takes every change";
    EXPECT_TRUE(console::createTables(db).empty()) << "a file with every change passes them over";
    // With the table gone, its change fails for a reason other than being there already. It is
    // listed as a single failure, although the step adds five columns to an older file.
    fx::execIntermediate("DROP TABLE KOREL_MDM;\n");
    std::vector<console::CreationFailure> failures = console::createTables(db);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].step, "ALTER TABLE KOREL_MDM");
    EXPECT_NE(failures[0].reason.find("no such table: KOREL_MDM"), std::string::npos) << failures[0].reason;
}

TEST_F(CreateTables, AFileHeldByAnotherProgramIsListedOnceAndNothingMoreIsTried) {
    // Connects again so that the limits are in force before the connection is made.
    db.disconnect();
    faults::Limits limits(5, 5, 1);
    testdb::connectIntermediate(db);
    ASSERT_EQ(db.SQLCode, 0) << db.SQLErrText;
    faults::FileHolder other(testdb::sqliteFile("T4RXport"), 60);
    // If the file weren't really held, the creation would simply succeed and the checks below
    // would say nothing about locking.
    ASSERT_TRUE(other.held());
    auto start = std::chrono::steady_clock::now();
    std::vector<console::CreationFailure> failures = console::createTables(db);
    EXPECT_LT(faults::secondsSince(start), 8.0) << "one wait for the file, not one per statement";
    ASSERT_EQ(failures.size(), 1u);
    // Names the first step that met the lock. As the only entry, it shows that the run stopped
    // there.
    EXPECT_EQ(failures[0].step, "Create Table Korel_Population_All");
    EXPECT_NE(failures[0].reason.find("database is locked"), std::string::npos) << failures[0].reason;
    EXPECT_EQ(db.fault(), rt::Fault::InUse);
}

// The fixture's file is there and connected through db, but the transaction passed in is not.
// KOREL_MDM keeping its 3 columns shows that the creation didn't reach the file another way.
TEST_F(CreateTables, AnUnconnectedFileIsPassedOverSilently) {
    rt::Transaction none;
    console::createTables(none);
    EXPECT_LT(none.SQLCode, 0);
    EXPECT_EQ(columns("KOREL_MDM").size(), 3u);
}

// Runs the creation through the console window, with the state set up for SQLite, where the tests
// above call it directly.
class CreateTablesInConsole : public fx::ConsoleTest {
protected:
    void SetUp() override { setUpState(testdb::sqliteState()); }
};

TEST_F(CreateTablesInConsole, TheConsoleShowsNothingWhileItCreates) {
    // This fixture doesn't share the set-up of CreateTables, so the older tables are put in here.
    fx::execIntermediate(std::string(kOlderTables) + attendance09());
    auto w = open(1);
    rt::Transaction& x = w->newXportDb("ODBC", "\\T4RXport\\T4RXport\\T4RXport.Db", "Connectstring='DSN=T4RXport'");
    x.connect();
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    w->createTables();
    EXPECT_EQ(w->findChild<QListWidget*>("lb_messages")->count(), 0);
    EXPECT_EQ(w->text("st_mess"), "");
    EXPECT_TRUE(dialogs.boxes.empty());
    // Proves that the creation really ran; otherwise an empty message list and no dialogs would
    // mean nothing.
    EXPECT_EQ(columns("KOREL_RTEINFO").size(), 48u);
}

} // namespace
