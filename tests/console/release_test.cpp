// The release test of the intermediate database, as the console's start and Proceed run it.
#include <QLabel>
#include <QPushButton>

#include <chrono>

#include "fixture.h"
#include "support/faults.h"
#include "support/unreadable_files.h"

namespace {

class ReleaseTest : public fx::ConsoleTest {
protected:
    void SetUp() override { setUpState(testdb::sqliteState()); }
};

TEST_F(ReleaseTest, TheFileDecidesTheRelease) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int release;
        const char* caption;
        const char* format;
        bool unreachable;
    } cases[] = {
        {"column present, no row", [] { fx::execIntermediate("DELETE FROM Korel_District;\n"); }, 2,
         "(using intermediate database Rel. 2010) ", "2 - Vanu 2.0", false},
        {"column present, many rows",
         [] { fx::execIntermediate("UPDATE Korel_District SET DistVar1 = DistCd;\n"); }, 2,
         "(using intermediate database Rel. 2010) ", "2 - Vanu 2.0", false},
        {"column missing", [] { fx::makeIntermediate(false); }, 1, "(using intermediate database Rel. 1.2) ",
         "1 - Vanu 1.2", false},
        {"table missing", [] { fx::execIntermediate("DROP TABLE Korel_District;\n"); }, 1,
         "(using intermediate database Rel. 1.2) ", "1 - Vanu 1.2", false},
        {"data source unreachable", [] { fx::breakIntermediate(); }, 0, nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx::makeIntermediate(true);
        auto w = open(1);
        // A caption and format of its own, to see whether the test replaces them.
        w->setText("st_3", "before");
        c.prepare();
        dialogs.boxes.clear();
        dialogs.busy.clear();
        bool newdcfBefore = w->newdcf();
        EXPECT_EQ(w->wf_test_database(), c.release);
        if (c.unreachable) {
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].title, "Test Database");
            EXPECT_EQ(dialogs.boxes[0].text, "Unable to connect to source database. Terminating data processing.\n\n"
                                             "unable to open database file: " + testdb::sqliteFile("T4RXport"));
            EXPECT_EQ(w->text("st_3"), "before");
            EXPECT_EQ(w->text("ddlb_dcf"), "2 - Vanu 2.0");
            EXPECT_EQ(w->newdcf(), newdcfBefore);
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
            EXPECT_EQ(w->text("st_3"), c.caption);
            EXPECT_EQ(w->text("ddlb_dcf"), c.format);
            EXPECT_EQ(w->newdcf(), c.release == 2);
        }
        EXPECT_EQ(w->text("st_mess"), "");
        ASSERT_FALSE(dialogs.busy.empty());
        EXPECT_TRUE(dialogs.busy.front());
        EXPECT_FALSE(dialogs.busy.back());
    }
}

const std::string kFixed = "Unable to connect to source database. Terminating data processing.\n\n";

// A file the test cannot read is no release: the start's box gives the reason after the fixed words,
// the caption names no release, and Proceed, which tests the file again, runs nothing on it.
TEST_F(ReleaseTest, AFileItCannotReadIsNoReleaseAndProceedRefusesIt) {
    unreadable::forEach(testdb::sqliteFile("T4RXport"), [] { fx::makeIntermediate(true); },
                        [&](const unreadable::Case& c, auto&) {
        dialogs.boxes.clear();
        auto w = open(1);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(unreadable::saysWhy(dialogs.boxes[0], c));
        EXPECT_EQ(w->text("st_3"), "(using intermediate database)");
        EXPECT_EQ(w->text("st_mess"), "");

        // The year and the district can be chosen from the state's server; Proceed then refuses.
        choose(*w, "ddlb_blk", fx::items(*w, "ddlb_blk").front());
        choose(*w, "ddlb_block", "0000 - All Districts");
        dialogs.boxes.clear();
        w->findChild<QPushButton*>("cb_ok")->click();
        ASSERT_EQ(dialogs.boxes.size(), 1u) << "no question, no run";
        EXPECT_TRUE(unreadable::saysWhy(dialogs.boxes[0], c));
        EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
        EXPECT_TRUE(w->findChild<QPushButton*>("cb_cancel")->isEnabled());
        EXPECT_EQ(w->text("st_3"), "(using intermediate database)");
    });
}

// A file held by another program ends the console's start in the box naming the cause once the
// busy wait is over, not before and not much later.
TEST_F(ReleaseTest, AHeldFileEndsTheStartInItsBoxWithinTheBusyWait) {
    struct TimedDialogs : rt::ScriptedDialogs {
        std::vector<std::chrono::steady_clock::time_point> at;
        int messageBox(const rt::MessageBoxCall& call) override {
            at.push_back(std::chrono::steady_clock::now());
            return ScriptedDialogs::messageBox(call);
        }
    } timed;
    rt::setDialogs(&timed);
    const int busy = 3;
    faults::Limits limits(5, 0, busy);
    faults::FileHolder holder(testdb::sqliteFile("T4RXport"), 60);
    ASSERT_TRUE(holder.held());
    auto start = std::chrono::steady_clock::now();
    auto w = open(1);
    ASSERT_EQ(timed.boxes.size(), 1u);
    EXPECT_EQ(timed.boxes[0].text, kFixed + "database is locked");
    double seconds = std::chrono::duration<double>(timed.at[0] - start).count();
    EXPECT_GE(seconds, busy * 0.9);
    EXPECT_LE(seconds, busy + 3.0);
}

} // namespace

namespace {

// The variant against the state's server, which nothing calls: the column, whatever its rows.
class OlderReleaseTest : public fx::StateTest {};

TEST_P(OlderReleaseTest, TheServerVariantFindsTheColumnWhateverItsRows) {
    const testdb::StateDatabase& s = GetParam();
    signOn.connectString = s.dsn;
    signOn.user = s.user;
    signOn.password = s.password;
    auto w = open(1);
    testdb::exec(*tran_orcl, "INSERT INTO Vanu2k_District ( DistCd, DistVar1 ) VALUES ( '2301', 'a' );\n");
    EXPECT_EQ(w->wf_test_database_ora(), 2);
    EXPECT_EQ(w->text("st_3"), "(using intermediate database Rel. 2010) ");
    testdb::exec(*tran_orcl, "INSERT INTO Vanu2k_District ( DistCd, DistVar1 ) VALUES ( '2302', 'b' );\n");
    EXPECT_EQ(w->wf_test_database_ora(), 2) << "two rows of two values are the column all the same";
    EXPECT_EQ(w->text("st_3"), "(using intermediate database Rel. 2010) ");
    EXPECT_TRUE(w->newdcf());
    testdb::exec(*tran_orcl, "DROP TABLE Vanu2k_District;\n");
    EXPECT_EQ(w->wf_test_database_ora(), 1);
    EXPECT_EQ(w->text("st_3"), "(using intermediate database Rel. 1.2) ");
    EXPECT_FALSE(w->newdcf());
    EXPECT_TRUE(dialogs.boxes.empty());
    // The older file's data source is not configured here: its connection fails, which is no release.
    EXPECT_EQ(w->wf_test_database_db(), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Test Database");
    EXPECT_EQ(dialogs.boxes[0].text.rfind(kFixed, 0), 0u) << dialogs.boxes[0].text;
    EXPECT_EQ(w->text("st_3"), "(using intermediate database Rel. 1.2) ");
}

INSTANTIATE_TEST_SUITE_P(States, OlderReleaseTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
