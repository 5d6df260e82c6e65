// The information windows: about, free memory, development team, system error.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <thread>

#include "runtime/script/environment.h"
#include "shell/about_environment.h"
#include "shell/globals.h"
#include "shell/memory_status.h"
#include "shell/w_about.h"
#include "shell/w_devteam.h"
#include "shell/w_freemem.h"
#include "shell/w_system_error.h"
#include "shell_fixture.h"
#include "support/testdb.h"

namespace {

using shelltest::ShellTest;

// The name has to be that of a QLabel somewhere below w, as findChild gives null for others.
QString field(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }

// A record together with the three texts expected from it. The colours and screen size are the
// same in all cases, so they are checked directly in the loop.
struct AboutCase {
    shell::AboutRecord r;
    const char *cpu, *os, *runtime;
};

TEST(AboutTexts, TablesAndRevisions) {
    shell::AboutRecord nt;
    // The base record that the others copy, so each of them differs only in the codes set on it.
    nt.cpuType = 3, nt.osType = 1, nt.osMajor = 4, nt.osMinor = 0, nt.osFixes = 1381;
    nt.runtimeType = 0, nt.runtimeMajor = 5, nt.runtimeMinor = 0, nt.runtimeFixes = 0;
    nt.numberOfColors = 16777216, nt.screenHeight = 768, nt.screenWidth = 1024;
    shell::AboutRecord outside = nt;
    // Codes without a name give an empty text. The revision still follows with its blank, hence "
    // 4.0.1381", while the processor has no revision and stays wholly empty.
    outside.cpuType = 14, outside.osType = 7, outside.runtimeType = 2;
    shell::AboutRecord desktop = nt;
    // 13 and 6 still have names, directly below the nameless 14 and 7 of the record above, so the
    // two records together mark that edge of the tables.
    desktop.cpuType = 13, desktop.osType = 6, desktop.runtimeType = 1;
    for (const AboutCase& c : {AboutCase{nt, "Pentium", "Windows NT 4.0.1381", "Enterprise 5.0.0"},
                               AboutCase{outside, "", " 4.0.1381", " 5.0.0"},
                               AboutCase{desktop, "RS6000", "OSF1 4.0.1381", "Desktop 5.0.0"}}) {
        shell::AboutTexts t = shell::aboutTexts(c.r);
        EXPECT_EQ(t.cpu, c.cpu);
        EXPECT_EQ(t.os, c.os);
        EXPECT_EQ(t.runtime, c.runtime);
        EXPECT_EQ(t.colors, "16777216");
        EXPECT_EQ(t.height, "768");
        EXPECT_EQ(t.width, "1024");
    }
    // A runtime edition outside its table keeps the system's name, as the one work text does.
    shell::AboutRecord keep = nt;
    // "Windows NT" stays in front, but the numbers after it are the runtime's 5.0.0 and not the
    // system's 4.0.1381.
    keep.runtimeType = 5;
    EXPECT_EQ(shell::aboutTexts(keep).runtime, "Windows NT 5.0.0");
    int a, b, c;
    // Only the three leading numbers count; "-18-amd64" is ignored.
    shell::revisionsOf("6.1.0-18-amd64", a, b, c);
    EXPECT_EQ(std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c), "6.1.0");
    // 3 is the code shown as "Pentium" above; -1 is the answer for a name without a code.
    EXPECT_EQ(shell::cpuTypeOf("x86_64"), 3);
    EXPECT_EQ(shell::cpuTypeOf("arm64"), -1);
    EXPECT_EQ(shell::osTypeOf("linux"), -1);
}

TEST_F(ShellTest, AboutShowsThisMachineAndLeadsOnToMemoryAndTeam) {
    // The expected screen figures are read from the machine itself, so the test does not depend on
    // where it runs.
    rt::Environment env;
    rt::getEnvironment(env);
    std::vector<std::string> inner;
    QString before;
    // The second function is called as each modal window comes to the front, also when one returns
    // there after the window above it closed. The size of inner is thus the step: about, memory,
    // team, then memory and about again on the way back.
    auto seen = withModal([] { rt::openWindow("w_about"); },
                          [&](QWidget* m) {
                              auto press = [m](const char* b) {
                                  auto* button = m->findChild<QPushButton*>(b);
                                  // The click waits for the event loop, because it can open the
                                  // next modal window or close this one, and that must not happen
                                  // inside the callback.
                                  QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                              };
                              std::string name = m->objectName().toStdString();
                              inner.push_back(name);
                              // w_about is met twice. Only the first visit reads its fields and
                              // goes on to memory; the fifth step compares with the text kept here
                              // and closes it.
                              if (name == "w_about" && inner.size() == 1) {
                                  before = field(m, "st_ostype");
                                  EXPECT_EQ(m->windowTitle(), "About");
                                  EXPECT_EQ(field(m, "st_height").toStdString(), std::to_string(env.screenHeight));
                                  EXPECT_EQ(field(m, "st_width").toStdString(), std::to_string(env.screenWidth));
                                  EXPECT_EQ(field(m, "st_colors").toStdString(), std::to_string(env.numberOfColors));
                                  EXPECT_EQ(field(m, "st_cpu_type").toStdString(),
                                            shell::aboutTexts(shell::readAboutRecord()).cpu);
                                  // This machine's system is not in the table: the text starts with the blank.
                                  EXPECT_TRUE(QRegularExpression("^ \\d+\\.\\d+\\.\\d+$").match(before).hasMatch())
                                      << before.toStdString();
                                  EXPECT_TRUE(QRegularExpression("^Enterprise \\d+\\.\\d+\\.\\d+$")
                                                  .match(field(m, "st_pbver")).hasMatch());
                                  press("cb_1");
                              } else if (inner.size() == 2) {
                                  press("cb_2");
                              } else if (inner.size() == 3) {
                                  press("cb_proceed");
                              } else if (inner.size() == 4) {
                                  press("cb_ok");
                              } else {
                                  EXPECT_EQ(field(m, "st_ostype"), before) << "values unchanged on return";
                                  press("cb_ok");
                              }
                          });
    // Memory and about appear a second time because each window stayed open underneath while the
    // next one ran.
    EXPECT_EQ(seen, (std::vector<std::string>{"w_about", "w_freemem", "w_devteam", "w_freemem", "w_about"}));
    EXPECT_EQ(window("w_about"), nullptr);
}

TEST_F(ShellTest, FreeMemoryShowsBytesWholeWithThousandsAndTheLoadInPercent) {
    const std::string meminfo = "MemTotal:        3145728 kB\nMemFree:          100000 kB\n"
                                "MemAvailable:    2925527 kB\nSwapTotal:       1000000 kB\n";
    const std::string status = "Name:\tt4rx\nVmSize:\t  16777216 kB\n";
    // The kB figures become bytes: 3145728 * 1024 = 3221225472, more than a signed 32-bit number
    // holds. The load rests on MemAvailable, (3145728 - 2925527) / 3145728 = 7 percent; MemFree
    // would give about 97. The virtual total is the limit passed in, less VmSize for what is
    // available: 16777216 * 1024 = 17179869184.
    shell::MemoryStatus m = shell::memoryStatusFrom(meminfo, status, 1ull << 47);
    EXPECT_EQ(m.totalPhys, 3221225472ull) << "3 GiB stays positive";
    EXPECT_EQ(m.memoryLoad, 7u);
    EXPECT_EQ(m.availVirtual, (1ull << 47) - 17179869184ull);
    auto* w = new shell::w_freemem;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show_status(m);
    EXPECT_EQ(w->windowTitle(), "Free Memory");
    EXPECT_EQ(field(w, "st_pyhsical"), "3,221,225,472");
    EXPECT_EQ(field(w, "st_totavail"), "2,995,739,648");
    EXPECT_EQ(field(w, "st_totalvirtual"), "140,737,488,355,328");
    EXPECT_EQ(field(w, "st_availvirtual"), "140,720,308,486,144");
    EXPECT_EQ(field(w, "st_memload"), "7 %");
    w->show_status(shell::readMemoryStatus()); // this machine: whole figures, grouped
    // One to three digits, then groups of exactly three, so a figure that is cut, negative or
    // shortened with a unit does not match.
    QRegularExpression grouped("^\\d{1,3}(,\\d{3})*$");
    for (const char* f : {"st_pyhsical", "st_totavail", "st_totalvirtual", "st_availvirtual"})
        EXPECT_TRUE(grouped.match(field(w, f)).hasMatch()) << f << " " << field(w, f).toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{1,3} %$").match(field(w, "st_memload")).hasMatch());
    // Nothing closes this window, so WA_DeleteOnClose does not act and the test deletes it.
    delete w;
}

TEST_F(ShellTest, DevelopmentTeamShowsTheFocusedContactInRed) {
    auto* w = new shell::w_devteam;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->activateWindow();
    // Keyboard focus exists only in an active window; without it focusWidget() could be null
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Reads the palette anew at each call, so the same name can be asked before and after the
    // focus moves.
    auto colour = [w](const char* n) {
        return w->findChild<QPlainTextEdit*>(n)->palette().color(QPalette::Text);
    };
    const QColor red(255, 0, 0), black(0, 0, 0);
    EXPECT_EQ(w->windowTitle(), "Vanu2001 (Rel 2.0)");
    EXPECT_EQ(colour("mle_3"), red);
    // The focus widget is fetched again for each key, since the key before it moved the focus. The
    // contact that loses the focus has to turn black as the next one turns red.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(colour("mle_3"), black);
    EXPECT_EQ(colour("mle_nav1"), red);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // With the focus on the button no contact is left in red.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cb_proceed");
    EXPECT_EQ(colour("mle_3"), black);
    EXPECT_EQ(colour("mle_nav1"), black);
    EXPECT_EQ(colour("mle_4"), black);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The pointer can still be asked here, because deletion on close waits for the event loop.
    EXPECT_FALSE(w->isVisible());
}

TEST(SystemErrorReport, LabelsAndColumns) {
    // The date and time are passed in, so the heading is fixed. The labels are padded to put the
    // colons in one column, and an empty value keeps its label and the blank after the colon.
    auto lines = shell::systemErrorReport({"3", "", "w_xport", "cb_ok", "clicked", "25"}, "27/12/2026", "16:05:09");
    EXPECT_EQ(lines, (std::vector<std::string>{"System error message - 27/12/2026 - 16:05:09", " ",
                                               "Error Number  : 3", "Error Message : ", "Window/Menu   : w_xport",
                                               "Object        : cb_ok", "Event         : clicked",
                                               "Line Number   : 25"}));
}

TEST_F(ShellTest, SystemErrorShowsTheErrorObjectPrintsItAndEndsOrGoesOn) {
    // Set before the window is made, as the window shows the error it finds in the globals.
    app::globals().error = std::make_unique<app::ErrorInfo>(app::ErrorInfo{3, "Null object reference", "w_main",
                                                                           "m_xport", "clicked", 25});
    // Keeps the printed output in the test's own folder.
    dlg.printFolder = testdb::folder();
    auto* w = new shell::w_system_error;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    auto* dw = w->findChild<QTableWidget*>("dw_error");
    ASSERT_EQ(dw->rowCount(), 1);
    std::vector<std::string> row;
    // The six columns follow the order of the ErrorInfo fields, with the numbers as text.
    for (int c = 0; c < 6; ++c) row.push_back(dw->item(0, c)->text().toStdString());
    EXPECT_EQ(row, (std::vector<std::string>{"3", "Null object reference", "w_main", "m_xport", "clicked", "25"}));
    EXPECT_FALSE(dw->isEnabled());
    QTest::mouseClick(w->findChild<QPushButton*>("cb_print"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("cb_print"), Qt::LeftButton);
    // Each click prints once more, and neither closes the window.
    EXPECT_EQ(dlg.printed, (std::vector<std::string>{"System Error", "System Error"}));
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(w->findChild<QPushButton*>("cb_continue"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());

    // A second top-level window, there to show that Exit closes the whole application and not just
    // the error window. Continue, above, closed only its own.
    auto* frame = new QWidget(nullptr, Qt::Window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    auto* again = new shell::w_system_error;
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->show();
    QTest::mouseClick(again->findChild<QPushButton*>("cb_exit"), Qt::LeftButton);
    EXPECT_EQ(window("w_system_error"), nullptr);
    EXPECT_FALSE(frame->isVisible()) << "Exit The Program ends the application";
}

} // namespace
