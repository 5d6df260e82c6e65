// The village modes of the real console: Proceed in mode 3 and mode 4 runs the village events with
// the stored definitions, and the console's own fields show what they leave.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "../console/fixture.h"
#include "runtime/core/library.h"
#include "transfers/village/register.h"
#include "support/village_tables.h"
#include "village_fixture.h"

namespace {

constexpr const char* kYear = "2009-10";

class VillageConsoleTest : public fx::ConsoleTest {
protected:
    void SetUp() override {
        setUpState(testdb::sqliteState());
        vfx::putLibraries();
        village::registerObjects(testLibrary());
        std::string error;
        ASSERT_TRUE(village::createVillageTables(*tran_orcl, error)) << error;
        // The file's village master of the console's fixture gives way to the full village tables.
        fx::execIntermediate("DROP TABLE Korel_VilMaster;\n");
        testdb::connectIntermediate(x);
        ASSERT_TRUE(village::createVillageTables(x, error)) << error;
    }
    void TearDown() override {
        x.disconnect();
        fx::ConsoleTest::TearDown();
    }
    // Opens the console in a mode, picks the year and the first district, presses Proceed.
    std::unique_ptr<console::W_xport> proceed(int mode, bool shutdown = false) {
        auto w = open(mode);
        w->findChild<QCheckBox*>("cbx_shutdown")->setChecked(shutdown);
        choose(*w, "ddlb_blk", kYear);
        choose(*w, "ddlb_block", fx::items(*w, "ddlb_block").front());
        dialogs.boxes.clear();
        w->findChild<QPushButton*>("cb_ok")->click();
        return w;
    }
    static std::string label(QWidget& w, const char* name) {
        return w.findChild<QLabel*>(name)->text().toStdString();
    }

    rt::Transaction x;
};

TEST_F(VillageConsoleTest, ModeThreeExportsTheYearsVillageTables) {
    long rows = 0;
    for (size_t i = 0; i < vfx::tables().size(); ++i) {
        vfx::fill(*tran_orcl, vfx::tables()[i], 3 + static_cast<int>(i), kYear);
        rows += 3 + static_cast<long>(i);
    }
    dialogs.answers = {1}; // Proceed's question
    auto w = proceed(3);

    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].title, "Export Village data");
    EXPECT_EQ(dialogs.boxes[1].text, "Appending of village data for year '2009-10' completed.");
    EXPECT_EQ(label(*w, "st_mess"), "");
    EXPECT_EQ(label(*w, "st_read"), std::to_string(rows));
    EXPECT_EQ(label(*w, "st_written"), std::to_string(rows));
    EXPECT_EQ(label(*w, "st_tot"), "7");
    for (const auto& t : vfx::tables())
        EXPECT_EQ(vfx::rowsOf(x, t, kYear), vfx::rowsOf(*tran_orcl, t, kYear)) << t.name;
}

TEST_F(VillageConsoleTest, ModeFourImportsTheYearAndStartsTheShutdownWhenTicked) {
    for (const auto& t : vfx::tables()) vfx::fill(x, t, 4, kYear);
    auto w = proceed(4, true);

    EXPECT_EQ(dialogs.runs, (std::vector<std::pair<std::string, int>>{{"ShutDown.Exe", 2}}));
    EXPECT_TRUE(dialogs.boxes.empty()) << "no question, no completion box";
    EXPECT_EQ(label(*w, "st_mess"), "Appending Village PPf data");
    EXPECT_EQ(label(*w, "st_read"), "20");
    EXPECT_EQ(label(*w, "st_written"), "20");
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled()) << "Proceed enables its buttons again";
    for (const auto& t : vfx::tables())
        EXPECT_EQ(vfx::rowsOf(*tran_orcl, t, kYear), vfx::rowsOf(x, t, kYear)) << t.name;
}

} // namespace
