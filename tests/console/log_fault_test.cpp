// A log file that cannot be written: the file keeps its whole lines, and the end box of the run,
// which still copies every table, says which log and why in the system's words.
#include <QPushButton>

#include <filesystem>

#include "console/log_file.h"
#include "fixture.h"
#include "pipelines/definitions.h"
#include "support/faults.h"
#include "transfers/tabled/outside_definitions.h"
#include "transfers/tabled/register.h"

namespace {

// A disk that fills while the log is written: the lines before stay whole, no later line is taken
// (the log never reads on past a gap), and the fault says why.
TEST(LogFile, ADiskThatFillsKeepsTheWholeLinesBeforeAndSaysWhy) {
    const std::string folder = fx::driveC() + "/full";
    faults::FullFolder disk(folder, 4096);
    if (!disk.held()) GTEST_SKIP() << "a small file system cannot be mounted here (root only)";
    int n = console::fileOpenReplace("C:\\full\\Xport_Lines.Txt");
    ASSERT_GT(n, 0);
    EXPECT_EQ(console::fileFault(n), "");
    const std::string line(98, 'a'); // 100 bytes with CR LF: the 41st does not fit in the page
    int written = 0;
    while (written < 100 && console::fileWriteLine(n, line) == 98) ++written;
    EXPECT_EQ(written, 40);
    EXPECT_EQ(console::fileWriteLine(n, "b"), -1) << "no line after the gap";
    EXPECT_EQ(console::fileFault(n), "No space left on device");
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += line + "\r\n";
    EXPECT_EQ(fx::fileText(folder + "/Xport_Lines.Txt"), expected);
    EXPECT_EQ(console::logFaultText("C:\\full\\Xport_Lines.Txt", console::fileFault(n)),
              "The log file C:\\full\\Xport_Lines.Txt could not be written: No space left on device.");
}

// The console's Proceed on a state of its own and the intermediate template, with the table-driven
// transfers and every definition they name.
class LogFault : public fx::RealStateTest {
protected:
    void SetUp() override {
        setUpRealState(testdb::sqliteState(), {"2010-11"});
        if (IsSkipped() || HasFatalFailure()) return;
        pp2k::registerDefinitions(testLibrary());
        tabled::registerObjects(testLibrary());
        tabled::registerOutsideDefinitions(testLibrary());
        console::setLogClock(fx::jan5);
        for (const auto& e : std::filesystem::directory_iterator(fx::driveC())) std::filesystem::remove_all(e.path());
    }
    void TearDown() override {
        console::setLogClock({});
        fx::RealStateTest::TearDown();
    }
    // Proceed in a mode on all districts of the year, answering Yes.
    std::unique_ptr<console::W_xport> proceed(int mode) {
        auto w = open(mode);
        choose(*w, "ddlb_blk", "2010-11");
        choose(*w, "ddlb_block", "0000 - All Districts");
        dialogs.boxes.clear();
        w->findChild<QPushButton*>("cb_ok")->click();
        return w;
    }
    // The rows of a table of the intermediate database, or of the state's.
    long rows(const std::string& table, bool ofState = false) {
        if (!ofState) {
            std::vector<std::string> n = fx::queryIntermediate("SELECT COUNT(*) FROM " + table);
            return n.empty() ? -1 : std::stol(n[0]);
        }
        rt::Transaction& t = *tran_orcl;
        std::vector<rt::Value> n;
        t.selectInto("SELECT COUNT(*) FROM " + table, {}, n);
        t.commit();
        return t.SQLCode == 0 && !n.empty() ? static_cast<long>(n[0].number()) : -1;
    }
};

// The run's own result, in both directions: the eighteen release 1.2 definitions that no library
// holds fail on every run.
constexpr const char* kOwnResult = "18 tables failed.";

TEST_F(LogFault, ALogThatCannotBeWrittenIsToldInTheEndBoxAndTheTablesAreCopied) {
    struct Case {
        const char* name;
        int mode;
        bool fullDisk;      // else the log's folder is read-only
        const char* reason; // the system's words
        bool openFails;     // Proceed's box says so first
    };
    // Root is not stopped by a folder's mode: its read-only folder is an immutable one.
    const char* readOnly = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    const Case cases[] = {
        {"export, full disk", 1, true, "No space left on device", false},
        {"export, read-only folder", 1, false, readOnly, true},
        {"import, full disk", 2, true, "No space left on device", false},
        {"import, read-only folder", 2, false, readOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isExport = c.mode == 1;
        const std::string log = isExport ? "C:\\Xport_All Districts_05January2011.Txt"
                                         : "C:\\Mport_All Districts_05January2011.Txt";
        const std::string title = isExport ? "Export School and Village data" : "Import School and Village data";
        const long keyvar = rows("Korel_KeyVar", true);
        ASSERT_GT(keyvar, 0);
        if (isExport) {
            fx::execIntermediate("DELETE FROM Korel_KeyVar;\n");
        } else {
            // The import brings back what an export with a sound log put into the file.
            auto w = proceed(1);
            ASSERT_EQ(dialogs.boxes.back().text, std::string("Export School and Village data over.\n") + kOwnResult);
            testdb::exec(*tran_orcl, "DELETE FROM Korel_KeyVar;\n");
        }
        std::unique_ptr<faults::FullFolder> disk;
        std::unique_ptr<faults::ReadOnlyFile> folder;
        if (c.fullDisk) {
            disk = std::make_unique<faults::FullFolder>(fx::driveC(), 0);
            if (!disk->held()) {
                std::cout << "skipped: a small file system cannot be mounted here (root only)\n";
                continue;
            }
        } else {
            folder = std::make_unique<faults::ReadOnlyFile>(fx::driveC());
            ASSERT_TRUE(folder->held()) << "the folder cannot be made read-only here";
        }
        auto w = proceed(c.mode);
        ASSERT_GE(dialogs.boxes.size(), 3u);
        if (c.openFails) {
            EXPECT_EQ(dialogs.boxes[1].title, "FileOpen : " + log + "-1");
            EXPECT_EQ(dialogs.boxes[1].text, "Error in opening " + log + "\n\n" + c.reason);
        }
        const rt::MessageBoxCall& end = dialogs.boxes.back();
        EXPECT_EQ(end.title, title);
        EXPECT_EQ(end.text, title + " over.\n" + kOwnResult + "\nThe log file " + log + " could not be written: " +
                                c.reason + ".");
        EXPECT_EQ(end.icon, rt::Icon::Exclamation);
        // The transfer's own result is what it would have been: the tables are copied.
        EXPECT_EQ(rows("Korel_KeyVar", !isExport), keyvar);
        w.reset();
        if (disk) {
            EXPECT_TRUE(std::filesystem::exists(fx::driveC() + "/" + log.substr(3)));
            EXPECT_EQ(fx::fileText(fx::driveC() + "/" + log.substr(3)), "") << "not even a part of a line";
        }
        disk.reset();
        folder.reset();
        for (const auto& e : std::filesystem::directory_iterator(fx::driveC())) std::filesystem::remove_all(e.path());
    }
}

} // namespace
