// Default rows of the older layout for every school of the state's older school table.
#include "console/insert_school.h"
#include "fixture.h"

namespace {

// Runs wf_insert_school on each kind of state database. The console works on the fixture's
// tran_orcl, so the checks here see its rows before any commit.
class InsertSchool : public fx::StateTest {
protected:
    // Gives -1 when the query returns no row, which no expected count can match.
    long count(const std::string& table) {
        std::vector<rt::Value> n;
        tran_orcl->selectInto("SELECT Count(*) FROM " + table, {}, n);
        EXPECT_EQ(tran_orcl->SQLCode, 0) << tran_orcl->SQLErrText;
        return n.empty() ? -1 : static_cast<long>(n[0].number());
    }
    const std::vector<std::string> tables = {"VANU2K_MASTER",     "VANU2K_ENROLAGE",   "VANU2K_ENROLAGE2",
                                             "VANU2K_ENRCENTXAM", "VANU2K_DISABILITY", "VANU2K_INCENTIVES"};
    // A school's name as the state gives it back: its CHAR(100) pads it with blanks on PostgreSQL, as
    // on Oracle; SQLite keeps it as written.
    std::string asStored(const std::string& name) const {
        // PostgreSQL needs the blanks in the expected text: "School A" has 8 characters and gets
        // 92 more. The name must not exceed 100 characters, or the subtraction would wrap round.
        return testdb::isPostgres(*tran_orcl) ? name + std::string(100 - name.size(), ' ') : name;
    }
};

TEST_P(InsertSchool, EverySchoolGetsItsDefaultRows) {
    // Each list is two names shorter than the number expected: 79 names for VANU2K_MASTER give 81.
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_MASTER").size() + 2, 81u);
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_ENROLAGE").size() + 2, 194u);
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_ENROLAGE2").size() + 2, 114u);
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_ENRCENTXAM").size() + 2, 162u);
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_DISABILITY").size() + 2, 146u);
    EXPECT_EQ(console::olderLayoutColumns("VANU2K_INCENTIVES").size() + 2, 147u);

    rt::Transaction& t = *tran_orcl;
    testdb::exec(t, "INSERT INTO Vanu2k_District ( DistCd, InitYear ) VALUES ( '2301', '2001-02' );\n"
                    "INSERT INTO VANU2K_SCHOOL VALUES ( '23010100101', 'Primary School A' );\n"
                    "INSERT INTO VANU2K_SCHOOL VALUES ( '23020200202', 'Middle School B' );\n");
    auto w = open(1);
    EXPECT_EQ(w->wf_insert_school(), 1);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().title << ": " << dialogs.boxes.front().text;
    // One row for each of the two schools in every one of the six tables.
    for (const auto& tb : tables) EXPECT_EQ(count(tb), 2) << tb;
    std::vector<rt::Value> m;
    t.selectInto("SELECT AC_YEAR, SCHNAME, BLKCD, VILCODE, RURURB, MEDINSTR1, PINCODE, CLROOMS FROM VANU2K_MASTER "
                 "WHERE SCHCODE = '23020200202'",
                 {}, m);
    ASSERT_EQ(m.size(), 8u) << t.SQLErrText;
    // The year is the InitYear of the only district row, 2301, although this school's code begins
    // with 2302.
    EXPECT_EQ(m[0].text(), "2001-02");
    EXPECT_EQ(m[1].text(), asStored("Middle School B"));
    // Both values match the start of the code 23020200202: its first two characters, 23, and its
    // first five, 23020.
    EXPECT_EQ(m[2].text(), "23");
    EXPECT_EQ(m[3].text(), "23020");
    EXPECT_EQ(m[4].number(), 9);
    EXPECT_EQ(m[5].text(), "99");
    EXPECT_TRUE(m[6].isNull());
    EXPECT_EQ(m[7].number(), 0);
}

// Master rows already stand under both schools' codes and the year, so the insert into that table
// fails while the other tables still take theirs. Each school then brings two boxes, the error and
// the question whether to go on, which makes four for two schools.
TEST_P(InsertSchool, FailuresAreShownAndTheOperatorMayStop) {
    rt::Transaction& t = *tran_orcl;
    testdb::exec(t, "INSERT INTO Vanu2k_District ( DistCd, InitYear ) VALUES ( '2301', '2001-02' );\n"
                    "INSERT INTO VANU2K_SCHOOL VALUES ( '23010100101', 'School A' );\n"
                    "INSERT INTO VANU2K_SCHOOL VALUES ( '23020200202', 'School B' );\n"
                    "INSERT INTO VANU2K_MASTER ( SCHCODE, AC_YEAR ) VALUES ( '23010100101', '2001-02' );\n"
                    "INSERT INTO VANU2K_MASTER ( SCHCODE, AC_YEAR ) VALUES ( '23020200202', '2001-02' );\n");
    auto w = open(1);
    dialogs.answers = {1, 1, 2}; // the first school's box, Yes; the second's box, then No
    EXPECT_EQ(w->wf_insert_school(), 0);
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error in Insert in Master");
    EXPECT_FALSE(dialogs.boxes[0].text.empty());
    EXPECT_EQ(dialogs.boxes[1].title, "Error in Inserting School: \"" + asStored("School A") + "\"");
    EXPECT_NE(dialogs.boxes[1].text.find("\rDo you want to continue ?"), std::string::npos);
    EXPECT_EQ(dialogs.boxes[1].icon, rt::Icon::Question);
    // Button 2 is No, so going on after an error takes a deliberate Yes.
    EXPECT_EQ(dialogs.boxes[1].defaultButton, 2);
    EXPECT_EQ(dialogs.boxes[3].title, "Error in Inserting School: \"" + asStored("School B") + "\"");
    // The other tables of both schools were written, and nothing was committed.
    EXPECT_EQ(count("VANU2K_INCENTIVES"), 2);
    // Committed rows would survive the rollback; the fall from 2 to 0 shows that wf_insert_school
    // left the transaction open for its caller to decide.
    t.rollback();
    EXPECT_EQ(count("VANU2K_INCENTIVES"), 0);
}

// Without a year there is one box and no question, since no school has been reached. The second
// half uses the same window after adding the district row, so the year has to be read at each call
// and not when the console opens.
TEST_P(InsertSchool, AYearThatCannotBeReadStopsAtOnce) {
    auto w = open(1);
    EXPECT_EQ(w->wf_insert_school(), 0); // no district row
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error in Declaring A School Cursor");

    testdb::exec(*tran_orcl, "INSERT INTO Vanu2k_District ( DistCd, InitYear ) VALUES ( '2301', '2001-02' );\n");
    dialogs.boxes.clear();
    // A state without schools counts as success: the result is 1 and no box appears.
    EXPECT_EQ(w->wf_insert_school(), 1); // no school: nothing to insert
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Runs each test once per state database, with the database's label in the test's name so that a
// failure shows where it happened.
INSTANTIATE_TEST_SUITE_P(States, InsertSchool, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
