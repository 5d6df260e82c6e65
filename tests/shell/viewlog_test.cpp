// The log viewer: by name, through the file dialog, and its print-out.
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "console/log_file.h"
#include "runtime/script/events.h"
#include "runtime/script/settings.h"
#include "shell/w_viewlog.h"
#include "shell_fixture.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

namespace {

using shelltest::ShellTest;

class ViewLog : public ShellTest {
protected:
    // The base fixture is set up before the log file is written into the test folder.
    void SetUp() override {
        ShellTest::SetUp();
        file = testdb::folder() + "/Xport_Demo_27-12-2026.Txt";
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // the file closed before a viewer reads it.
        std::ofstream(file) << "Korel_District                 12\nKorel_Block                    40\n";
    }
    shell::w_viewlog* open(const std::string& parm) {
        // The viewer takes its file name from the global message object, so this must be set
        // before the window is built.
        rt::message().StringParm = parm;
        auto* w = new shell::w_viewlog;
        // The window deletes itself once closed, so the tests hold plain pointers and never delete
        // them.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }
    static QString shown(QWidget* w) { return w->findChild<QTextEdit*>("rte_1")->toPlainText(); }
    std::string file;
};

TEST_F(ViewLog, ANameIsTrimmedLoadedAndTitled) {
    shell::w_viewlog* w = open("  " + file + " ");
    EXPECT_EQ(w->windowTitle().toStdString(), "View Log File " + file);
    EXPECT_TRUE(shown(w).startsWith("Korel_District                 12\nKorel_Block"));
    EXPECT_TRUE(dlg.boxes.empty());
    // The application has no focus widget while none of its windows is active; the window's own
    // focus widget is checked then.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : w->focusWidget()->objectName(),
              "rte_1");
}

TEST_F(ViewLog, AWindowsPathIsReadFromTheFolderOfItsDrive) {
    // The file is written at the mapped path, but the viewer is given the Windows name, and its
    // title keeps that form.
    std::ofstream(rt::mapPath("C:\\Mport_Demo.Txt")) << "imported\n";
    shell::w_viewlog* w = open("C:\\Mport_Demo.Txt");
    EXPECT_EQ(w->windowTitle(), "View Log File C:\\Mport_Demo.Txt");
    EXPECT_EQ(shown(w), "imported\n");
}

TEST_F(ViewLog, AnEmptyNameAsksForAFile) {
    for (const char* parm : {"", "   "}) {
        // Refilled on each pass, as each dialog uses up one answer; the open after the loop finds
        // none left and counts as cancelled.
        dlg.files = {file};
        shell::w_viewlog* w = open(parm);
        EXPECT_EQ(w->windowTitle().toStdString(), "View Log File " + file) << "'" << parm << "'";
        EXPECT_FALSE(shown(w).isEmpty());
    }
    // Cancelled: an empty viewer under the first title, no message.
    shell::w_viewlog* w = open("");
    EXPECT_EQ(w->windowTitle(), "View Log File");
    EXPECT_TRUE(shown(w).isEmpty());
    EXPECT_TRUE(dlg.boxes.empty());
    // Each time the dialog started in the folder where a run's log file is written.
    const fs::path log = rt::mapPath(console::logFileName(false, "Demo", console::logNow()));
    // Three dialogs: two in the loop and the cancelled one. Only the folder is compared, not the
    // log's name.
    EXPECT_EQ(dlg.fileFolders, std::vector<std::string>(3, log.parent_path().string()));
}

TEST_F(ViewLog, AMissingFileShowsAnEmptyTextUnderItsName) {
    shell::w_viewlog* w = open("/no/such/file.txt");
    EXPECT_EQ(w->windowTitle(), "View Log File /no/such/file.txt");
    EXPECT_TRUE(shown(w).isEmpty());
    EXPECT_TRUE(dlg.boxes.empty());
}

TEST_F(ViewLog, PrintAsksFirstAndPrintsWhatTheViewerHolds) {
    dlg.printFolder = testdb::folder() + "/prints";
    fs::create_directories(dlg.printFolder);
    shell::w_viewlog* w = open(file);
    auto* print = w->findChild<QPushButton*>("cb_1");
    ASSERT_EQ(print->text(), "&Print");
    // Answer 2 is No, the default button too, so nothing may be printed.
    dlg.answers = {2};
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(dlg.boxes.size(), 1u);
    EXPECT_EQ(dlg.boxes[0].title, "Print Log");
    EXPECT_EQ(dlg.boxes[0].text, "Are you sure to print " + file);
    EXPECT_EQ(dlg.boxes[0].icon, rt::Icon::Question);
    EXPECT_EQ(dlg.boxes[0].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(dlg.boxes[0].defaultButton, 2);
    EXPECT_TRUE(dlg.printed.empty());
    dlg.answers = {1};
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(dlg.printed, std::vector<std::string>{file});
    ASSERT_TRUE(fs::exists(dlg.printFolder + "/1.pdf"));
    EXPECT_GT(fs::file_size(dlg.printFolder + "/1.pdf"), 500u);

    // An empty viewer: the question has nothing after it, and an empty document is printed.
    shell::w_viewlog* empty = open("");
    // The two clicks above left two boxes, so the list is emptied to make the new question number
    // 0. The printed list is kept, hence 2 below: the file, then the empty document.
    dlg.boxes.clear();
    dlg.answers = {1};
    QTest::mouseClick(empty->findChild<QPushButton*>("cb_1"), Qt::LeftButton);
    EXPECT_EQ(dlg.boxes.at(0).text, "Are you sure to print ");
    EXPECT_EQ(dlg.printed.size(), 2u);
}

TEST_F(ViewLog, TheTextAreaFollowsTheWindowAndNeverGetsANegativeSize) {
    shell::w_viewlog* w = open(file);
    auto* rte = w->findChild<QTextEdit*>("rte_1");
    QPoint at = rte->pos();
    w->resize(600, 400);
    // Sent directly, so the handler has run by the time the checks start, whenever the platform
    // delivers its own event.
    QResizeEvent big(QSize(600, 400), w->size());
    QCoreApplication::sendEvent(w, &big);
    EXPECT_EQ(rte->pos(), at);
    // QRect's right() is x + width - 1, so in a window 600 wide the last column inside is 599.
    EXPECT_LT(rte->geometry().right(), 600);
    EXPECT_LT(rte->geometry().bottom(), 400);
    EXPECT_GT(rte->width(), 500);
    // Only the event says 20 by 20; the window itself is not resized.
    QResizeEvent tiny(QSize(20, 20), w->size());
    QCoreApplication::sendEvent(w, &tiny);
    EXPECT_GE(rte->width(), 0);
    EXPECT_GE(rte->height(), 0);
}

} // namespace
