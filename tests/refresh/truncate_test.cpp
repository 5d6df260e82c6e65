// The emptying of the 47 tables of the intermediate database, driven through the window, on a file
// the program made and on an older file.
#include "fixture.h"
#include "runtime/core/builtins.h"
#include "support/faults.h"
#include "support/testdb.h"

namespace {

using rfx::RefreshTest;

class Truncate : public RefreshTest {
protected:
    // Runs the whole refresh with Yes as the answer and returns the window, so the caller can read
    // its messages. The boxes are cleared before Delete is pressed: afterwards boxes[0] is the
    // question and boxes[1] the closing message.
    std::unique_ptr<refresh::w_delete> empty() {
        auto w = open();
        choose(*w, "ddlb_dist", "0000 - All Districts");
        dlg.boxes.clear();
        pressDelete(*w, {1});
        return w;
    }
    // After a run: the listed tables the file holds are empty, every other table as it was before.
    static void expectEmptied(std::map<std::string, long> before) {
        // Both maps lose each emptied table as it is checked, so what remains is every other
        // table. Comparing the remainders whole catches lost rows as well as a table added or
        // dropped.
        std::map<std::string, long> after = rfx::rowCounts();
        for (const std::string& t : rfx::emptiedTables()) {
            // Tables the file never had are skipped; looking them up in `after` would insert an
            // entry of 0 and upset the final comparison.
            if (!before.count(rt::lower(t))) continue;
            EXPECT_EQ(after[rt::lower(t)], 0) << t;
            after.erase(rt::lower(t));
            before.erase(rt::lower(t));
        }
        EXPECT_EQ(after, before) << "the tables outside the list keep their rows";
    }
};

TEST_F(Truncate, OnAProgramMadeFileEmptiesEveryTableItHoldsAndSaysWhichItLacks) {
    rfx::makeIntermediate(rfx::File::ProgramMade);
    const std::map<std::string, long> before = rfx::rowCounts();
    // Every table must start with rows, or finding it empty afterwards would prove nothing.
    for (const auto& [t, n] : before) EXPECT_GT(n, 0) << t;
    std::vector<std::string> lacking;
    for (const std::string& t : rfx::emptiedTables())
        if (!before.count(rt::lower(t))) lacking.push_back(t);
    EXPECT_EQ(lacking, std::vector<std::string>{"Korel_EnrolAge2"}) << "the one table no layout of the program holds";

    auto w = empty();
    // The list gets one line for each table that failed and then a summary. The tables emptied
    // without trouble are not mentioned.
    EXPECT_EQ(items(*w, "lb_msg"),
              (std::vector<std::string>{"Error in Truncate Table Korel_EnrolAge2 : no such table: Korel_EnrolAge2",
                                        "1 table could not be emptied."}));
    EXPECT_EQ(text(*w, "st_mess"), "Refreshing of Database over. 1 table could not be emptied.");
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[1].title, "Refresh Database");
    EXPECT_EQ(dlg.boxes[1].text, "Refreshing of Database over.\n1 table could not be emptied.");
    EXPECT_EQ(dlg.boxes[1].icon, rt::Icon::Exclamation);
    w.reset();
    expectEmptied(before);
}

TEST_F(Truncate, OnAnOlderFileHoldingThemAllEmptiesEveryListedTableAndNoOther) {
    std::map<std::string, long> before = rfx::rowCounts();
    // Indexing gives 0 for a table the file lacks, so this checks presence and rows at once. It is
    // also why `before` is not const here.
    for (const std::string& t : rfx::emptiedTables()) EXPECT_GT(before[rt::lower(t)], 0) << t;
    auto w = empty();
    EXPECT_EQ(items(*w, "lb_msg"), std::vector<std::string>{"Database Successfully Refreshed."});
    EXPECT_EQ(text(*w, "st_mess"), "Refreshing of Database Complete.");
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[0].title, "Truncate Database");
    EXPECT_EQ(dlg.boxes[0].text, "Are you sure to truncate database ");
    EXPECT_EQ(dlg.boxes[1].title, "Refresh Database");
    EXPECT_EQ(dlg.boxes[1].text, "Refreshing of Database Complete.");
    EXPECT_EQ(dlg.boxes[1].icon, rt::Icon::Information);
    w.reset();
    expectEmptied(before);
}

// A table that cannot be emptied does not keep the others from being emptied.
TEST_F(Truncate, TablesThatFailAreListedAndTheOthersAreEmptied) {
    // Two of the 47 tables are removed from a file that held them all, so 45 can still be emptied,
    // and the summary takes its plural form.
    rfx::execIntermediate("DROP TABLE Korel_Repeaters;\nDROP TABLE Korel_VilPPF;\n");
    const std::map<std::string, long> before = rfx::rowCounts();
    auto w = empty();
    std::vector<std::string> lines = items(*w, "lb_msg");
    // Two failures and the summary make three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Error in Truncate Table Korel_Repeaters : no such table: Korel_Repeaters");
    EXPECT_EQ(lines[1].rfind("Error in Truncate Table Korel_VilPPF : ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "2 tables could not be emptied.");
    EXPECT_EQ(text(*w, "st_mess"), "Refreshing of Database over. 2 tables could not be emptied.");
    w.reset();
    expectEmptied(before);
}

TEST_F(Truncate, RunsAgainAfterAFailedRunAndLinesFollowTheEarlierOnes) {
    rfx::makeIntermediate(rfx::File::ProgramMade);
    auto w = empty();
    rfx::RefreshTest::choose(*w, "ddlb_dist", "0000 - All Districts");
    pressDelete(*w, {1});
    std::vector<std::string> lines = items(*w, "lb_msg");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[0].rfind("Error in Truncate Table Korel_EnrolAge2 : ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3], "1 table could not be emptied.");
}

// A file in use by another program, or read-only, fails every statement the same way, each after its
// wait: the refresh meets it once, lists the rest as not done and ends with the one reason.
TEST_F(Truncate, AFileInUseOrReadOnlyStopsTheRefreshAtTheFirstStatementWithItsReason) {
    faults::Limits limits(5, 5, 1);
    const std::string file = testdb::sqliteFile("T4RXport");
    struct Case {
        bool held;          // another program holds the file; else the file is read-only
        const char* words;  // the database's own
        std::string reason;
    } cases[] = {
        {true, "database is locked", "The intermediate database " + file + " is in use by another program."},
        {false, "attempt to write a readonly database",
         "The intermediate database " + file + " is read-only: it cannot be written."},
    };
    const std::map<std::string, long> before = rfx::rowCounts();
    const std::vector<std::string> tables = rfx::emptiedTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held ? "in use" : "read-only");
        std::unique_ptr<faults::ReadOnlyFile> readOnly;
        if (!c.held) {
            readOnly = std::make_unique<faults::ReadOnlyFile>(file);
            // Skipping returns from the whole test, not just this case. The in-use case stands
            // first in the table and has already run by then.
            if (!readOnly->held()) GTEST_SKIP() << "the file cannot be made read-only here";
        }
        auto w = open();
        // The file is taken only after the window has opened, so the release and the districts are
        // read normally and the emptying is what meets the lock. The read-only state can be set
        // earlier because it does not hinder reading.
        std::unique_ptr<faults::FileHolder> other;
        if (c.held) {
            other = std::make_unique<faults::FileHolder>(file, 60);
            ASSERT_TRUE(other->held());
        }
        auto start = std::chrono::steady_clock::now();
        choose(*w, "ddlb_dist", "0000 - All Districts");
        dlg.boxes.clear();
        pressDelete(*w, {1});
        // Even one second of waiting per table would come to 47 seconds, far over this bound.
        EXPECT_LT(faults::secondsSince(start), 8.0) << "one wait for the file, not one per table";
        // Builds the 49 lines expected: the error of the first table, 46 tables not done, the
        // summary and the reason. The loop starts at 1 because table 0 is the one that was tried.
        std::vector<std::string> expected{"Error in Truncate Table " + tables[0] + " : " + c.words};
        for (size_t i = 1; i < tables.size(); ++i) expected.push_back("Not done: Truncate Table " + tables[i]);
        expected.push_back("1 table could not be emptied. 46 tables were not tried.");
        expected.push_back(c.reason);
        EXPECT_EQ(items(*w, "lb_msg"), expected);
        ASSERT_EQ(dlg.boxes.size(), 2u);
        EXPECT_EQ(dlg.boxes[1].text,
                  "Refreshing of Database over.\n1 table could not be emptied. 46 tables were not tried.\n" + c.reason);
        // The status line carries the summary alone; the reason appears in the list and in the
        // box.
        EXPECT_EQ(text(*w, "st_mess"),
                  "Refreshing of Database over. 1 table could not be emptied. 46 tables were not tried.");
        // The window, the holder and the read-only state are all released before the file is
        // opened again for counting, and before the next case sets up its own.
        w.reset();
        other.reset();
        readOnly.reset();
        EXPECT_EQ(rfx::rowCounts(), before) << "nothing was emptied";
        // SQLite keeps these side files next to a database while it works; none may be left behind
        // by the stopped refresh.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(file + suffix)) << suffix;
    }
}

} // namespace
