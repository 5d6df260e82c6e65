// The erase of one district's year from the older Vanu2k_ tables, driven through the window.
#include <QCheckBox>

#include "fixture.h"
#include "refresh/erase_data.h"
#include "refresh/truncate_tables.h"
#include "runtime/core/builtins.h"
#include "support/faults.h"
#include "support/testdb.h"

namespace {

using rfx::RefreshTest;

// The rows of a Vanu2k_ table: "SchCode/Ac_Year" for the yearly tables, the code otherwise.
std::vector<std::string> rowsOf(const std::string& table, const std::string& column) {
    // Vanu2k_School also calls its column SchCode but has no year, so the name of the column is
    // not enough to tell a yearly table.
    bool yearly = column == "SchCode" && table != "Vanu2k_School";
    // The rows come back in ascending order, so a list compared with them must be ascending too.
    // rfx::kYearlyRows as a whole is not, but what is left once its first two entries are taken
    // out is.
    return rfx::query(yearly ? "SELECT SchCode || '/' || Ac_Year FROM " + table + " ORDER BY 1"
                             : "SELECT " + column + " FROM " + table + " ORDER BY 1");
}

// Works on its own copy and keeps the order of what remains. An entry of gone that is not among
// the rows is ignored.
std::vector<std::string> without(std::vector<std::string> rows, const std::vector<std::string>& gone) {
    std::erase_if(rows, [&](const std::string& r) { return std::find(gone.begin(), gone.end(), r) != gone.end(); });
    return rows;
}

// Records what a run reports, in order.
struct RecordingPort : refresh::RefreshPort {
    // Both kinds of report go into one list with a prefix, so a test sees their order relative to
    // each other and not just within each kind.
    std::vector<std::string> events;
    void addMessage(const std::string& line) override { events.push_back("line " + line); }
    void setStatus(const std::string& text) override { events.push_back("status " + text); }
    void redrawMessages() override {}
};

// RefreshTest::SetUp gives each test a newly made older file; the tests add the rows they need or
// damage it before they call erase.
class Erase : public RefreshTest {
protected:
    // Opens the window, chooses the district and year, ticks cbx_init as asked and answers Yes.
    std::unique_ptr<refresh::w_delete> erase(const std::string& district, const std::string& year, bool init) {
        auto w = open();
        choose(*w, "ddlb_dist", district);
        choose(*w, "ddlb_yr", year);
        w->findChild<QCheckBox*>("cbx_init")->setChecked(init);
        // Forgets boxes shown so far, so that box 0 is the question and box 1 the closing message.
        dlg.boxes.clear();
        pressDelete(*w, {1});
        // The caller owns the window, and the window keeps its connection until it is destroyed.
        // Tests reset it before they count rows, so that only committed changes are seen.
        return w;
    }
};

TEST(EraseStatements, CompareTheDistrictCodeAndQuoteCodeAndYearAsLiterals) {
    // The statement compares the first 4 characters of the school code, which are the district,
    // and the year.
    EXPECT_EQ(refresh::yearlyStatement("Master", "0901", "2010-11"),
              "Delete From Vanu2k_Master Where Substr ( SchCode ,1 ,4 ) = '0901' And Ac_Year = '2010-11'");
    // A quote inside a value is doubled: the code 0'01 becomes '0''01' in the statement, which the
    // database reads as the same four characters again.
    EXPECT_EQ(refresh::yearlyStatement("EnrolAge2", "0'01", "2010'11"),
              "Delete From Vanu2k_EnrolAge2 Where Substr ( SchCode ,1 ,4 ) = '0''01' And Ac_Year = '2010''11'");
    // The code tables have no year, so their statements take the district alone. There are 11 of
    // them; the first, fifth and last are checked because the column name changes with the table.
    std::vector<std::string> code = refresh::codeTableStatements("0'01");
    ASSERT_EQ(code.size(), 11u);
    EXPECT_EQ(code.front(), "Delete From Vanu2k_Block Where Substr ( BlkCd ,1 ,4 ) = '0''01'");
    EXPECT_EQ(code[4], "Delete From Vanu2k_Panchayat Where Substr ( Pnchcd ,1 ,4 ) = '0''01'");
    EXPECT_EQ(code.back(), "Delete From Vanu2k_VilMaster Where Substr ( VilCode ,1 ,4 ) = '0''01'");
}

TEST_F(Erase, RemovesExactlyTheDistrictsYearAndTheCodeTablesOnlyWhenTicked) {
    for (bool init : {false, true}) {
        SCOPED_TRACE(init ? "ticked" : "not ticked");
        // The round before has erased rows, so each round begins with a new file.
        rfx::makeIntermediate();
        std::map<std::string, long> before = rfx::rowCounts();
        auto w = erase("0901 - East", "2010-11", init);
        EXPECT_EQ(items(*w, "lb_msg"),
                  std::vector<std::string>{"Data Successfully Deleted for Block '0901 - East' for year '2010-11'"});
        EXPECT_EQ(text(*w, "st_mess"), "Deletion of data Complete.");
        // One box asks before anything is deleted and one reports the end. A third would mean that
        // an error was shown.
        ASSERT_EQ(dlg.boxes.size(), 2u);
        EXPECT_EQ(dlg.boxes[0].text, "Are you sure to delete data for District '0901 - East' ?");
        EXPECT_EQ(dlg.boxes[1].title, "Delete Data");
        EXPECT_EQ(dlg.boxes[1].text, "Deletion of data Complete.");
        EXPECT_EQ(dlg.boxes[1].buttons, rt::Buttons::OK);
        w.reset();

        std::map<std::string, long> after = rfx::rowCounts();
        for (const auto& [table, column] : rfx::vanu2kTables()) {
            SCOPED_TRACE(table);
            bool yearly = column == "SchCode" && table != "Vanu2k_School";
            // Of the five yearly rows, the two of district 0901 in 2010-11 go. Its 2009-10 row and
            // the rows of other districts stay, whether or not the box is ticked.
            if (yearly)
                EXPECT_EQ(rowsOf(table, column),
                          without(rfx::kYearlyRows, {"09010100101/2010-11", "09010100102/2010-11"}));
            else
                EXPECT_EQ(rowsOf(table, column), init ? without(rfx::kCodeRows, {"090101", "090102"}) : rfx::kCodeRows);
            // Tables already checked row by row leave both maps. What is left is the rest of the
            // file, which must have the same counts as before.
            after.erase(rt::lower(table));
            before.erase(rt::lower(table));
        }
        EXPECT_EQ(after, before) << "no other table changed";
    }
}

TEST_F(Erase, EachStatementRunsInOrderUnderItsStatusText) {
    // 0903 has no rows in any table: a statement that deletes nothing has not failed.
    struct Case {
        bool init;
        const char* code;
        const char* item;
        // 7 yearly statements, or 7 + 11 = 18 with the code tables.
        size_t statements;
    } cases[] = {{false, " 0902 ", " 0902 - West ", 7}, {true, "0902", "0902 - West", 18}, {true, "0903", "0903 - North", 18}};
    // The cases share one file, so the second finds the yearly rows of 0902 already gone and has
    // just the code rows to delete. The reports must not depend on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        rt::Transaction t;
        testdb::connectIntermediate(t);
        RecordingPort port;
        // Calls the erase directly, without the window. The blanks around the code and the item in
        // the first case must be trimmed in the statements and in the messages.
        refresh::eraseData(t, port, {c.code, "2010-11", c.item, c.init});
        std::string code = rt::trim(c.code);
        // Built from the same lists that the erase uses, so it checks the order and the wording.
        // The names of the yearly tables themselves are fixed by the comparison after the loop.
        std::vector<std::string> expected;
        for (const std::string& s : refresh::yearlySuffixes())
            expected.push_back("status Erasing Data From \"Vanu2k_" + s + "\" Table");
        if (c.init)
            for (const std::string& s : refresh::codeTableStatements(code)) expected.push_back("status Processing " + s);
        expected.push_back("line Data Successfully Deleted for Block '" + rt::trim(c.item) + "' for year '2010-11'");
        EXPECT_EQ(port.events, expected);
        // One status per statement and one closing line: 7 + 1 or 18 + 1 events.
        EXPECT_EQ(expected.size(), c.statements + 1);
    }
    EXPECT_EQ(refresh::yearlySuffixes(), (std::vector<std::string>{"Master", "Teacher", "EnrCentXam", "EnrolAge",
                                                                    "EnrolAge2", "Disability", "Incentives"}));
}

TEST_F(Erase, AFailedCommitIsListedAndTheRowsStay) {
    const std::map<std::string, long> before = rfx::rowCounts();
    // Another program is in the middle of reading the file, and holds its read lock until it is done:
    // the window's connection finds the file in use, keeps to the rollback journal, and its commit
    // cannot take its lock.
    rt::Transaction reader;
    testdb::connectIntermediate(reader);
    std::vector<rt::Value> n;
    reader.selectInto("SELECT COUNT(*) FROM Vanu2k_Master", {}, n);
    ASSERT_EQ(reader.SQLCode, 0) << reader.SQLErrText;
    ASSERT_GE(n[0].number(), 3) << "rows left to read after the first";
    // Held by pointer so that it can be closed before its connection. One row is fetched and the
    // others are left, so the statement is unfinished and SQLite keeps the read lock.
    auto reading = std::make_unique<rt::Cursor>(reader, "SELECT * FROM Vanu2k_Master");
    reading->open();
    reading->fetch(n);
    ASSERT_EQ(reader.SQLCode, 0) << reader.SQLErrText;
    auto w = open();
    choose(*w, "ddlb_dist", "0901 - East");
    choose(*w, "ddlb_yr", "2010-11");
    pressDelete(*w, {1});
    // The cursor goes first, then the connection it runs on. This frees the lock, so the second
    // run below can commit.
    reading.reset();
    reader.disconnect();
    std::vector<std::string> lines = items(*w, "lb_msg");
    ASSERT_EQ(lines.size(), 2u);
    const std::string head = "Data not deleted for Block : 0901 - East for year '2010-11'  Reason : ";
    EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), head.size()) << "the database's reason";
    // The box is not ticked, so 7 statements ran. Each of them succeeded, but they share one
    // commit, and when it fails all 7 count as not deleted.
    EXPECT_EQ(lines[1], "Data could not be deleted from 7 tables.") << "nothing of the run was kept";
    EXPECT_EQ(text(*w, "st_mess"), "Deletion of data over. Data could not be deleted from 7 tables.");

    // Nothing of the run is left pending: a later run's commit keeps the rows.
    choose(*w, "ddlb_dist", "0000 - All Districts");
    // The same window and connection run again. Deletes left over from the failed run would be
    // committed together with this one.
    pressDelete(*w, {1});
    EXPECT_EQ(items(*w, "lb_msg").back(), "Database Successfully Refreshed.");
    w.reset();
    std::map<std::string, long> after = rfx::rowCounts();
    // Only the Vanu2k_ tables are compared, since a run for all districts empties tables of its
    // own.
    for (const auto& [table, column] : rfx::vanu2kTables()) {
        EXPECT_EQ(after[rt::lower(table)], before.at(rt::lower(table))) << table;
    }
}

TEST_F(Erase, ACodeAndYearWithQuotesEraseTheirOwnRows) {
    rfx::execIntermediate(R"(
INSERT INTO korel_district ( distcd, distname, inityear, prlimit ) VALUES ( '1''01', 'Quote  ', '2000-01', 1 );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '1''010100101', '2010''11', '1''0101001', '1''01' );
INSERT INTO Vanu2k_Master VALUES ( '1''010100101', '2010''11' );
INSERT INTO Vanu2k_Block VALUES ( '1''0101' );
)");
    // Counted after the extra rows are in, so the difference is what the erase took.
    std::map<std::string, long> before = rfx::rowCounts();
    // The item carries the blanks stored after the district's name. It must be found in the list
    // with them, while the messages show it trimmed.
    auto w = erase("1'01 - Quote  ", "2010'11", true);
    EXPECT_EQ(dlg.boxes[0].text, "Are you sure to delete data for District '1'01 - Quote' ?") << "the item trimmed";
    EXPECT_EQ(items(*w, "lb_msg"),
              std::vector<std::string>{"Data Successfully Deleted for Block '1'01 - Quote' for year '2010'11'"});
    w.reset();
    std::map<std::string, long> after = rfx::rowCounts();
    // One row of each: the school code 1'010100101 and the block code 1'0101 both begin with the
    // four characters 1'01.
    EXPECT_EQ(after["vanu2k_master"], before["vanu2k_master"] - 1);
    EXPECT_EQ(after["vanu2k_block"], before["vanu2k_block"] - 1);
    // Sets the two expected differences aside, so that one comparison covers the other tables.
    after["vanu2k_master"] = before["vanu2k_master"];
    after["vanu2k_block"] = before["vanu2k_block"];
    EXPECT_EQ(after, before);
}

// A table the year cannot be deleted from does not keep it from being deleted from the others.
TEST_F(Erase, AFailingStatementIsListedAndTheOtherTablesAreErased) {
    // One yearly table and one code table are missing, so a failure occurs in both halves of the
    // run, with statements still to come after each.
    rfx::execIntermediate("DROP TABLE Vanu2k_EnrCentXam;\nDROP TABLE Vanu2k_Panchayat;\n");
    std::map<std::string, long> before = rfx::rowCounts();
    auto w = erase("0901 - East", "2010-11", true);
    std::vector<std::string> lines = items(*w, "lb_msg");
    ASSERT_EQ(lines.size(), 3u) << "one line per failed statement, in the order they ran, then how many";
    EXPECT_EQ(lines[0],
              "Error in Delete From Vanu2k_EnrCentXam Where Substr ( SchCode ,1 ,4 ) = '0901' And Ac_Year = '2010-11' "
              ": no such table: Vanu2k_EnrCentXam");
    EXPECT_EQ(lines[1].rfind("Error in Delete From Vanu2k_Panchayat Where Substr ( Pnchcd ,1 ,4 ) = '0901' : ", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2], "Data could not be deleted from 2 tables.");
    EXPECT_EQ(text(*w, "st_mess"), "Deletion of data over. Data could not be deleted from 2 tables.");
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[1].title, "Delete Data");
    // The box puts a line break where the status text has a blank.
    EXPECT_EQ(dlg.boxes[1].text, "Deletion of data over.\nData could not be deleted from 2 tables.");
    EXPECT_EQ(dlg.boxes[1].icon, rt::Icon::Exclamation);
    w.reset(); // a run's uncommitted changes would go with the window's connection

    std::map<std::string, long> after = rfx::rowCounts();
    for (const auto& [table, column] : rfx::vanu2kTables()) {
        SCOPED_TRACE(table);
        // The two dropped tables have no count and no rows to compare.
        if (!before.count(rt::lower(table))) continue;
        bool yearly = column == "SchCode" && table != "Vanu2k_School";
        // The 16 tables that remain lost their rows, so the run was committed although two
        // statements failed.
        EXPECT_EQ(rowsOf(table, column), yearly ? without(rfx::kYearlyRows, {"09010100101/2010-11", "09010100102/2010-11"})
                                                : without(rfx::kCodeRows, {"090101", "090102"}));
        after.erase(rt::lower(table));
        before.erase(rt::lower(table));
    }
    EXPECT_EQ(after, before) << "no other table changed";
}

// A file the program made has none of the older tables: nothing is deleted, and the end says so.
TEST_F(Erase, OnAProgramMadeFileNothingIsDeletedAndTheEndSaysSo) {
    // Replaces the older file that SetUp made.
    rfx::makeIntermediate(rfx::File::ProgramMade);
    const std::map<std::string, long> before = rfx::rowCounts();
    for (bool init : {false, true}) {
        SCOPED_TRACE(init ? "ticked" : "not ticked");
        auto w = erase("0901 - East", "2010-11", init);
        std::vector<std::string> lines = items(*w, "lb_msg");
        const size_t statements = init ? 18 : 7;
        ASSERT_EQ(lines.size(), statements + 1);
        // Each statement has its own line, because a failure does not end the run.
        for (size_t i = 0; i < statements; ++i)
            EXPECT_NE(lines[i].find(" : no such table: Vanu2k_"), std::string::npos) << lines[i];
        const std::string notDone = "Data could not be deleted from " + std::to_string(statements) + " tables.";
        EXPECT_EQ(lines.back(), notDone);
        EXPECT_EQ(text(*w, "st_mess"), "Deletion of data over. " + notDone);
        ASSERT_EQ(dlg.boxes.size(), 2u);
        EXPECT_EQ(dlg.boxes[1].text, "Deletion of data over.\n" + notDone);
        w.reset();
        // The same counts serve both rounds, since neither may change anything.
        EXPECT_EQ(rfx::rowCounts(), before);
    }
}

// A read-only file fails the first statement: the erase says from how many tables the year could not
// be deleted and, apart, how many it did not try after the fault, then why.
TEST_F(Erase, AReadOnlyFileCountsTheFailedAndTheUntriedTablesApart) {
    faults::Limits limits(5, 5, 1);
    const std::string file = testdb::sqliteFile("T4RXport");
    const std::map<std::string, long> before = rfx::rowCounts();
    faults::ReadOnlyFile readOnly(file);
    if (!readOnly.held()) GTEST_SKIP() << "the file cannot be made read-only here";
    auto w = erase("0901 - East", "2010-11", false);
    const std::string reason = "The intermediate database " + file + " is read-only: it cannot be written.";
    std::vector<std::string> expected{"Error in Delete From Vanu2k_Master Where Substr ( SchCode ,1 ,4 ) = '0901' And "
                                      "Ac_Year = '2010-11' : attempt to write a readonly database"};
    for (const char* s : {"Teacher", "EnrCentXam", "EnrolAge", "EnrolAge2", "Disability", "Incentives"})
        expected.push_back(std::string("Not done: Delete From Vanu2k_") + s +
                           " Where Substr ( SchCode ,1 ,4 ) = '0901' And Ac_Year = '2010-11'");
    expected.push_back("Data could not be deleted from 1 table. 6 tables were not tried.");
    expected.push_back(reason);
    EXPECT_EQ(items(*w, "lb_msg"), expected);
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[1].text,
              "Deletion of data over.\nData could not be deleted from 1 table. 6 tables were not tried.\n" + reason);
    EXPECT_EQ(text(*w, "st_mess"),
              "Deletion of data over. Data could not be deleted from 1 table. 6 tables were not tried.");
    w.reset();
    EXPECT_EQ(rfx::rowCounts(), before);
}

} // namespace
