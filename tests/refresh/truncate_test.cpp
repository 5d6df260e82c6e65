// The emptying of the 47 tables of the intermediate database, driven through the window.
#include "fixture.h"
#include "runtime/builtins.h"

namespace {

using rfx::RefreshTest;

class Truncate : public RefreshTest {
protected:
    std::unique_ptr<refresh::w_delete> empty() {
        auto w = open();
        choose(*w, "ddlb_dist", "0000 - All Districts");
        dlg.boxes.clear();
        pressDelete(*w, {1});
        return w;
    }
};

TEST_F(Truncate, EmptiesEveryListedTableAndNoOther) {
    std::map<std::string, long> before = rfx::rowCounts();
    for (const std::string& t : rfx::emptiedTables()) EXPECT_GT(before[rt::lower(t)], 0) << t;
    for (const std::string& t : rfx::kKeptTables) EXPECT_GT(before[t], 0) << t;
    auto w = empty();
    EXPECT_EQ(items(*w, "lb_msg"), std::vector<std::string>{"Database Successfully Refreshed."});
    EXPECT_EQ(text(*w, "st_mess"), "Refreshing of Database Complete.");
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[0].title, "Truncate Database");
    EXPECT_EQ(dlg.boxes[0].text, "Are you sure to truncate database ");
    EXPECT_EQ(dlg.boxes[1].title, "Refresh Database");
    EXPECT_EQ(dlg.boxes[1].text, "Refreshing of Database Complete.");
    w.reset();

    std::map<std::string, long> after = rfx::rowCounts();
    for (const std::string& t : rfx::emptiedTables()) {
        EXPECT_EQ(after[rt::lower(t)], 0) << t;
        after.erase(rt::lower(t));
        before.erase(rt::lower(t));
    }
    EXPECT_EQ(after, before) << "the tables outside the list keep their rows";
}

TEST_F(Truncate, AMissingTableIsListedTheOthersStillRunAndNothingChanges) {
    rfx::execIntermediate("DROP TABLE Korel_Repeaters;\n");
    const std::map<std::string, long> before = rfx::rowCounts();
    auto w = empty();
    EXPECT_EQ(items(*w, "lb_msg"),
              std::vector<std::string>{"Error in Truncate Table Korel_Repeaters : [SQLite]no such table: Korel_Repeaters (1)"});
    EXPECT_EQ(text(*w, "st_mess"), "Refreshing of Database Complete.");
    ASSERT_EQ(dlg.boxes.size(), 2u);
    EXPECT_EQ(dlg.boxes[1].text, "Refreshing of Database Complete.");
    w.reset();
    EXPECT_EQ(rfx::rowCounts(), before);
}

TEST_F(Truncate, RunsAgainAfterAFailedRunAndLinesFollowTheEarlierOnes) {
    rfx::execIntermediate("DROP TABLE Korel_VilPPF;\n");
    auto w = empty();
    rfx::RefreshTest::choose(*w, "ddlb_dist", "0000 - All Districts");
    pressDelete(*w, {1});
    std::vector<std::string> lines = items(*w, "lb_msg");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0].rfind("Error in Truncate Table Korel_VilPPF : ", 0), 0u) << lines[0];
}

} // namespace
