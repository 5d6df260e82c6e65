// The synthetic state database and the intermediate template, made on each state target.
#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <filesystem>
#include <set>

#include "support/run_program.h"
#include "schema/statedata.h"
#include "support/testdb.h"

namespace {

// Returns the first column of every row as text. Rows are fetched until SQLCode is no longer 0;
// the check after the loop then tells the normal end, 100, from an error that broke off the fetch
// and would otherwise pass as a short result.
std::vector<std::string> column(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in = {}) {
    std::vector<std::string> out;
    rt::Cursor c(t, sql);
    c.open(in);
    EXPECT_EQ(t.SQLCode, 0) << sql << ": " << t.SQLErrText;
    for (std::vector<rt::Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        out.push_back(row.at(0).text());
    }
    EXPECT_EQ(t.SQLCode, 100) << sql << ": " << t.SQLErrText;
    return out;
}

// Returns -1 when no row came back, a value no real count can equal, so the caller's comparison
// fails too.
long count(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in = {}) {
    std::vector<rt::Value> row;
    t.selectInto(sql, in, row);
    EXPECT_EQ(t.SQLCode, 0) << sql << ": " << t.SQLErrText;
    return row.empty() ? -1 : static_cast<long>(row[0].number());
}

// Each test runs once per state database. SetUp leaves t connected to a freshly reset one, and
// make then fills it and keeps the report in summary for the test to compare with.
class StateData : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        // reset may skip the test, but a skip raised in a called function leaves only that
        // function. Without this check SetUp would go on to connect.
        if (IsSkipped()) return;
        testdb::connectState(t, GetParam());
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    }
    // The order is fixed: both sets of tables must exist before they are filled. The ASSERTs leave
    // only this method, so tests call it within ASSERT_NO_FATAL_FAILURE to stop when it fails.
    void make(const statedata::Options& o) {
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(t, error)) << error;
        ASSERT_TRUE(statedata::createStateExtra(t, error)) << error;
        ASSERT_TRUE(statedata::fillState(t, o, &summary, error)) << error;
    }
    rt::Transaction t;
    statedata::Summary summary;
};

TEST_P(StateData, FillsEveryTableWithWellFormedCodes) {
    statedata::Options o;
    o.schools = 40;
    ASSERT_NO_FATAL_FAILURE(make(o));
    ASSERT_EQ(summary.rows.size(), 64u);
    // The reported row counts are held against the database itself, so a report that counts rows
    // never stored would fail.
    for (const auto& [table, rows] : summary.rows) {
        EXPECT_GT(rows, 0) << table;
        EXPECT_EQ(count(t, "SELECT COUNT(*) FROM " + table), rows) << table;
    }
    EXPECT_EQ(summary.schools.size(), 40u);
    EXPECT_GE(summary.districts.size(), 2u);
    for (const auto& year : o.years)
        EXPECT_EQ(count(t, "SELECT COUNT(*) FROM KOREL_KEYVAR WHERE AC_YEAR = ?", {year}), 40) << year;

    // Each code has its width and begins with the code of a parent that exists.
    struct Code {
        // One rule for a code column: its width, and how many of its leading characters must be
        // found in the parent column. A null parentTable means there is no parent to look up.
        const char* table;
        const char* column;
        size_t width;
        const char* parentTable;
        const char* parentColumn;
        size_t parentWidth;
    };
    // For example, a village code has 9 characters and its first 6 must be an existing block code.
    // Where both widths are equal, as for the school code in KOREL_KEYVAR, the whole value must
    // exist in the parent table. DISTCD in KOREL_POPULATION_2K6 is 11 wide despite its name, and
    // only its first 4 characters are a district code.
    const Code codes[] = {
        {"KOREL_DISTRICT", "DISTCD", 4, nullptr, nullptr, 0},
        {"KOREL_BLOCK", "BLKCD", 6, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_EDUBLOCK", "BLKCD", 6, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_VILLAGE", "VILCD", 9, "KOREL_BLOCK", "BLKCD", 6},
        {"KOREL_CLUSTER", "CLUCD", 10, "KOREL_BLOCK", "BLKCD", 6},
        {"KOREL_PANCHAYAT", "PANCD", 9, "KOREL_BLOCK", "BLKCD", 6},
        {"KOREL_HABITATION", "HABCD", 11, "KOREL_VILLAGE", "VILCD", 9},
        {"KOREL_SCHOOL", "SCHCD", 11, "KOREL_VILLAGE", "VILCD", 9},
        {"KOREL_CITY", "CITYCD", 7, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_MUNICIPALITY", "MUNCD", 7, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_CONSTITUENCY", "CONSTCD", 7, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_KEYVAR", "SCHCD", 11, "KOREL_SCHOOL", "SCHCD", 11},
        {"KOREL_KEYVAR", "BLKCD", 6, "KOREL_BLOCK", "BLKCD", 6},
        {"KOREL_KEYVAR", "VILCD", 9, "KOREL_VILLAGE", "VILCD", 9},
        {"KOREL_KEYVAR", "DISTCD", 4, "KOREL_DISTRICT", "DISTCD", 4},
        {"KOREL_DROPOUT", "BVHCODE", 11, "KOREL_HABITATION", "HABCD", 11},
        {"KOREL_POPULATION_2K6", "DISTCD", 11, "KOREL_DISTRICT", "DISTCD", 4},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        auto values = column(t, std::string("SELECT ") + c.column + " FROM " + c.table);
        // An empty table would let the loop below pass without looking at a single code.
        ASSERT_FALSE(values.empty());
        // The parent codes are read once per rule into a set, which spares a query for each value.
        std::set<std::string> parents;
        if (c.parentTable)
            for (const auto& p : column(t, std::string("SELECT ") + c.parentColumn + " FROM " + c.parentTable)) parents.insert(p);
        for (const auto& v : values) {
            EXPECT_EQ(v.size(), c.width) << v;
            EXPECT_EQ(v.substr(0, 2), "09") << v;
            if (c.parentTable) {
                EXPECT_TRUE(parents.count(v.substr(0, c.parentWidth))) << v;
            }
        }
    }
    // Code tables carry codes introduced no later than the first year.
    for (const char* table : {"KOREL_DISTRICT", "KOREL_BLOCK", "KOREL_VILLAGE", "KOREL_CLUSTER", "KOREL_SCHOOL",
                              "KOREL_HABITATION", "KOREL_PANCHAYAT", "KOREL_CITY", "KOREL_MUNICIPALITY",
                              "KOREL_CONSTITUENCY", "KOREL_EDUBLOCK"})
        EXPECT_EQ(count(t, std::string("SELECT COUNT(*) FROM ") + table + " WHERE INITYEAR > ?", {o.years.front()}), 0) << table;
    // Some rows hold nulls where the column takes them, the school status among them.
    EXPECT_GT(count(t, "SELECT COUNT(*) FROM KOREL_KEYVAR WHERE SCHSTATUS IS NULL"), 0);
    EXPECT_GT(count(t, "SELECT COUNT(*) FROM KOREL_MASTER WHERE DISTHQ IS NULL"), 0);
    // Supplementary variables switched on and off, and the all-castes rows.
    EXPECT_GT(count(t, "SELECT COUNT(*) FROM KOREL_SUPPVAR WHERE VISIBLE_YN = 1"), 0);
    // Both settings must occur, or a retrieval that filters on VISIBLE_YN = 1 could not be seen to
    // leave anything out.
    EXPECT_GT(count(t, "SELECT COUNT(*) FROM KOREL_SUPPVAR WHERE VISIBLE_YN = 2"), 0);
    EXPECT_GT(count(t, "SELECT COUNT(*) FROM KOREL_ENRAGEBYCASTE WHERE CASTEID = 0"), 0);
    // Names as a state writes them: Devanagari (three bytes a character), some at the full width of
    // the column in characters, and quotes.
    const std::string ka = "\u0915"; // a Devanagari letter that the generated words use
    // The widths are in characters, not bytes: a name of 35 Devanagari letters takes 105 bytes.
    // Code that measured bytes would cut such names or refuse them.
    for (const auto& [table, column, width] : {std::tuple{"KOREL_SCHOOL", "SCHNAME", 35}, {"KOREL_MASTER", "SUPVAR1", 30}}) {
        SCOPED_TRACE(std::string(table) + "." + column);
        std::string from = std::string(" FROM ") + table + " WHERE ";
        // LENGTH counts characters for text, so this finds names that fill the column exactly and
        // hold the letter ka. The last check of the loop makes sure that none is longer.
        long fullDevanagari = count(t, "SELECT COUNT(*)" + from + "LENGTH(" + column + ") = " + std::to_string(width) +
                                           " AND " + column + " LIKE '%" + ka + "%'");
        EXPECT_GT(fullDevanagari, 0);
        // Inside the SQL literal two apostrophes stand for one, so the pattern asks for names that
        // hold an apostrophe and a double quote together.
        EXPECT_GT(count(t, "SELECT COUNT(*)" + from + column + " LIKE '%''%' AND " + column + " LIKE '%\"%'"), 0);
        EXPECT_EQ(count(t, "SELECT COUNT(*)" + from + "LENGTH(" + column + ") > " + std::to_string(width)), 0);
    }
}

TEST_P(StateData, ADistrictFilterSeesOnlyItsCodes) {
    statedata::Options o;
    o.schools = 30;
    o.years = {"2010-11"};
    ASSERT_NO_FATAL_FAILURE(make(o));
    // The same condition as in the pipelines' retrievals. Nvl turns a null district into '%',
    // which matches every code, while a given district code matches only itself. The values are
    // bound in the order year, district.
    const std::string sql = "SELECT SCHCD FROM KOREL_KEYVAR WHERE AC_YEAR = :TYear AND SUBSTR(SCHCD, 1, 4) LIKE Nvl( :TDistCd, '%' )";
    size_t total = 0;
    for (const auto& d : summary.districts) {
        auto got = column(t, sql, {"2010-11", d});
        // The expected number comes from the generated school codes, not from a second query, so a
        // filter that is wrong in SQL can't confirm itself.
        long expected = std::count_if(summary.schools.begin(), summary.schools.end(),
                                      [&](const std::string& s) { return s.compare(0, 4, d) == 0; });
        EXPECT_EQ(static_cast<long>(got.size()), expected) << d;
        for (const auto& s : got) EXPECT_EQ(s.substr(0, 4), d);
        total += got.size();
    }
    // The districts' results must add up to all 30 schools: none missed, and none counted under
    // two districts.
    EXPECT_EQ(total, 30u);
    EXPECT_EQ(column(t, sql, {"2010-11", rt::Value()}).size(), 30u) << "a null district means all";
    EXPECT_TRUE(column(t, sql, {"2009-10", rt::Value()}).empty()) << "only the year asked for is filled";
}

TEST_P(StateData, AFailedFillIsReportedWithTheDatabasesWordsAndRolledBack) {
    statedata::Options o;
    o.schools = 10;
    ASSERT_NO_FATAL_FAILURE(make(o));
    std::string error;
    // The same state again: every key is taken.
    EXPECT_FALSE(statedata::fillState(t, o, nullptr, error));
    // The message must open with the table that was being filled, so a user can see where it
    // stopped.
    EXPECT_EQ(error.rfind("Filling KOREL_", 0), 0u) << error;
    EXPECT_GT(error.size(), error.find(": ") + 2) << error;
    // The counts must still be those of the first fill. Rows left from the failed one would show
    // here as a larger number.
    for (const auto& [table, rows] : summary.rows) EXPECT_EQ(count(t, "SELECT COUNT(*) FROM " + table), rows) << table;

    struct Bad {
        std::vector<std::string> years;
        int schools;
    };
    // A year that isn't written like 2010-11, no year at all, and no school: each must be refused
    // with a message. The number 5 is there only to keep the school count valid in the first two.
    for (const Bad& b : {Bad{{"2010"}, 5}, Bad{{}, 5}, Bad{{"2010-11"}, 0}}) {
        statedata::Options x;
        x.years = b.years;
        x.schools = b.schools;
        // Cleared so that the message found below comes from this call and not from the one
        // before.
        error.clear();
        EXPECT_FALSE(statedata::fillState(t, x, nullptr, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_P(StateData, CommandLineMakesTheStateAndTheIntermediateTemplate) {
    const testdb::StateDatabase& s = GetParam();
    std::vector<std::string> args{T4RX_MAKEDB, "--state", s.dsn};
    // A database without a user, such as a file, gets no --user option.
    if (!s.user.empty()) args.insert(args.end(), {"--user", s.user});
    args.insert(args.end(), {"--schools", "12", "--years", "2010-11", "--seed", "3"});
    // The test's own connection is closed while the tool works and opened again afterwards to look
    // at the result.
    t.disconnect();
    ProgramRun run(s.password + "\n"); // the password on standard input
    ASSERT_EQ(runProgram(args, &run), 0) << run.errors;
    testdb::connectState(t, s);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM KOREL_KEYVAR"), 12);
    // Both counts are 12: one row per school for the one year asked for, and no row for another
    // year.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM KOREL_KEYVAR WHERE AC_YEAR = '2010-11'"), 12);
    // The tables of the fixed-stage and village transfers and the older ones are there too, empty.
    for (const char* table : {"KOREL_TOTENROLMENT", "KOREL_VILHHLD", "KOREL_VILMASTER", "VANU2K_MASTER"})
        EXPECT_EQ(count(t, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    // It says how many tables it made: as many as the database holds, the 64 exported tables filled.
    long tables = count(t, testdb::isPostgres(GetParam())
                               ? "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"
                               : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    // Only the part up to the first comma is compared, as the number of rows and what follows
    // depend on the generated data.
    EXPECT_EQ(run.output.substr(0, run.output.find(',')), "t4rx-makedb: " + std::to_string(tables) + " tables")
        << run.output;
    EXPECT_NE(run.output.find(" rows in 64 of them, "), std::string::npos) << run.output;
    // A value that can't be read as a number gives exit code 1; a command line that names no
    // database to work on gives 2.
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--state", s.dsn, "--schools", "many"}), 1);
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--schools", "5"}), 2);
}

// --tables makes every table of the state's DDL and fills none; the tool's help names each option.
TEST_P(StateData, CommandLineMakesAStatesTablesEmpty) {
    const testdb::StateDatabase& s = GetParam();
    t.disconnect();
    // Here the password comes through the environment and standard input is empty, the other way
    // from the test above.
    ProgramRun run("", {{"T4RX_PASSWORD", s.password}});
    std::vector<std::string> args{T4RX_MAKEDB, "--tables", s.dsn};
    if (!s.user.empty()) args.insert(args.end(), {"--user", s.user});
    ASSERT_EQ(runProgram(args, &run), 0) << run.errors;
    testdb::connectState(t, s);
    const bool pg = testdb::isPostgres(GetParam());
    const std::vector<std::string> tables =
        column(t, pg ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                     : "SELECT name FROM sqlite_master WHERE type = 'table'");
    // The whole output is compared, so a mention of filled rows, as after --state, would fail.
    EXPECT_EQ(run.output, "t4rx-makedb: " + std::to_string(tables.size()) + " tables\n");
    EXPECT_EQ(tables.size(), 92u);
    for (const std::string& table : tables) EXPECT_EQ(count(t, "SELECT COUNT(*) FROM " + table), 0) << table;
    // --schools has a meaning only when tables are filled, so together with --tables it is a wrong
    // command line, not an ignored option.
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--tables", s.dsn, "--schools", "5"}), 2);

    ProgramRun help;
    // Help that was asked for is a success: it goes to standard output with exit code 0 and leaves
    // standard error empty.
    ASSERT_EQ(runProgram({T4RX_MAKEDB, "--help"}, &help), 0);
    EXPECT_EQ(help.errors, "");
    for (const char* option : {"--intermediate", "--tables", "--state", "--user", "--schools", "--years", "--seed",
                               "--help", "$T4RX_PASSWORD"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option << ":\n" << help.output;
}

// The password of the tool's user never stands in its arguments, where every user of the machine
// reads it in the process list: it comes from the environment or from standard input.
TEST(MakeDb, ThePasswordComesFromTheEnvironmentOrStandardInputNeverAnArgument) {
    if (!testdb::havePostgres()) GTEST_SKIP() << "no PostgreSQL server in this run";
    const auto& s = testdb::postgresState();
    // Everything but the password, shared by the failing cases and the successful run at the end,
    // so that the password alone makes the difference.
    const std::vector<std::string> base{T4RX_MAKEDB, "--state", s.dsn, "--user", s.user, "--schools", "1"};
    // extra is added to the shared arguments, run holds the standard input and environment of the
    // case, and says is a part of the expected error. In the first case the right password also
    // stands on standard input, so the refusal can only come from the option. In the second it
    // does too, which shows that the environment goes first and that a wrong value there is not
    // followed by a second try.
    struct Case {
        const char* label;
        std::vector<std::string> extra;
        ProgramRun run;
        const char* says;
    } cases[] = {
        {"an argument", {"--password", s.password}, ProgramRun(s.password + "\n"), "--password is not taken"},
        {"a wrong one in the environment", {}, ProgramRun(s.password + "\n", {{"T4RX_PASSWORD", s.password + "x"}}),
         "password authentication failed"},
        {"a wrong one on standard input", {}, ProgramRun(s.password + "x\n"), "password authentication failed"},
    };
    // Not const, because runProgram stores the program's output in the case's own run.
    for (auto& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(runProgram(args, &c.run), 1) << c.label;
        EXPECT_NE(c.run.errors.find(c.says), std::string::npos) << c.label << ": " << c.run.errors;
    }
    // The last run must create its tables, so it starts from an emptied database.
    testdb::reset(s);
    ProgramRun right("", {{"T4RX_PASSWORD", s.password}});
    EXPECT_EQ(runProgram(base, &right), 0) << right.errors;
}

// The label becomes part of each test's name, so it may hold only letters, digits and underscores,
// and must differ between databases.
INSTANTIATE_TEST_SUITE_P(Ways, StateData, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

TEST(IntermediateTemplate, HoldsTheTablesOfAnOlderFileBeforeTheConsoleAddsItsOwn) {
    std::filesystem::remove(testdb::sqliteFile("T4RXport")); // the tool makes the file
    ProgramRun run;
    ASSERT_EQ(runProgram({T4RX_MAKEDB, "--intermediate", "T4RXport"}, &run), 0) << run.errors;
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The 58 tables of the template, and the 14 release 1.2 school tables and 5 village tables that
    // the fixed-stage and village transfers copy; the tool says as many.
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'korel_%'"), 58 + 14 + 5);
    // Counted again without the name pattern, because the tool reports all its tables and not only
    // those beginning with korel_.
    long tables = count(t, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    EXPECT_EQ(run.output, "t4rx-makedb: " + std::to_string(tables) + " tables\n");
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM korel_vilppf"), 0);
    EXPECT_EQ(count(t, "SELECT COUNT(*) FROM korel_enrmedinstr"), 0);
    // A query and whether it should open. A missing table or column shows as a nonzero SQLCode, so
    // no row is needed to tell.
    struct Probe {
        const char* sql;
        bool works;
    };
    // The first three name columns the template must already have. The others must fail: were
    // those columns or tables in the template, it would no longer stand for a file from before the
    // console's additions.
    const Probe probes[] = {
        {"SELECT distvar1 FROM korel_district", true}, // the release test finds 2010
        {"SELECT bookinlib FROM korel_bldeqp", true},
        {"SELECT slno, cwsntrained_yn FROM korel_teacher", true},
        {"SELECT c12gbst FROM korel_repeaters912", false}, // the caste columns the console adds
        {"SELECT c1bsc FROM korel_repeaters912", false},
        {"SELECT cook_m FROM korel_mdm", false},
        {"SELECT toiletd FROM korel_bldeqp09", false},
        {"SELECT latdeg FROM korel_master09", false},
        {"SELECT schcd FROM korel_rteinfo", false}, // the tables the console creates
        {"SELECT schcd FROM korel_suppvarentry", false},
        {"SELECT bvhcode FROM korel_population_all", false},
    };
    for (const auto& p : probes) {
        // A new cursor for each probe, so that a query that failed to open leaves nothing behind
        // for the next.
        rt::Cursor c(t, p.sql);
        c.open();
        EXPECT_EQ(t.SQLCode == 0, p.works) << p.sql << ": " << t.SQLErrText;
    }
    // A second run finds the tables there and says so.
    EXPECT_EQ(runProgram({T4RX_MAKEDB, "--intermediate", "T4RXport"}), 1);
}

TEST(StateScripts, StatementsEndWithASemicolonAtALineEnd) {
    struct Case {
        const char* script;
        std::vector<std::string> statements;
    };
    // A semicolon splits only at the end of its line, trailing blanks and CR aside. DEFAULT ';'
    // ends its line with a quote and 'a;b' has its semicolon in the middle, so neither splits. The
    // statements come back without their semicolon, comment lines are dropped even when indented,
    // and a last statement without a semicolon still counts.
    const Case cases[] = {
        {"", {}},
        {"-- only a comment\n", {}},
        {"CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT);\n", {"CREATE TABLE A (X INT)", "CREATE TABLE B (Y INT)"}},
        {"CREATE TABLE A (\n  X CHAR(1) DEFAULT ';'\n);\r\n  -- a comment\nINSERT INTO A VALUES ('a;b');  \n",
         {"CREATE TABLE A (\n  X CHAR(1) DEFAULT ';'\n)", "INSERT INTO A VALUES ('a;b')"}},
        {"DROP TABLE A", {"DROP TABLE A"}},
    };
    for (const auto& c : cases) EXPECT_EQ(statedata::splitStatements(c.script), c.statements) << c.script;
    // Every script the tools ask for by name must be found and hold at least one statement; an
    // empty result would otherwise create no tables without any error.
    for (const char* name : {"intermediate", "state_sqlite", "state_postgres", "state_oracle", "state_extra"})
        EXPECT_FALSE(statedata::splitStatements(statedata::script(name)).empty()) << name;
}

} // namespace
