// The release test of the intermediate database, as the console's start and Proceed run it.
#include <QLabel>

#include "fixture.h"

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
        {"data source unreachable", [] { fx::breakIntermediate(); }, 1, nullptr, nullptr, true},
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
            EXPECT_EQ(dialogs.boxes[0].text, "Unable to connect to source database. Terminating data processing.");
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

} // namespace
