// On a real X server (run through with_xvfb.sh): while a transfer runs inside Proceed, the screen
// shows the console, not the closed question box nor a window that covered it meanwhile, and
// the operator's keys and clicks wait for the end of the run.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

#include "fixture.h"
#include "runtime/script/window.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/register.h"

namespace {

std::function<void(console::ConsolePort&)> g_run;
void fakeTransfer(console::ConsolePort& c) { g_run(c); }

// The share of pixels that differ visibly between what the screen shows and what the window draws.
double differing(const QRect& global, QWidget& w) {
    QScreen* s = QGuiApplication::primaryScreen();
    QImage screen = s->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
    QImage drawn = w.grab(QRect(w.mapFromGlobal(global.topLeft()), global.size())).toImage();
    screen = screen.convertToFormat(QImage::Format_RGB32);
    drawn = drawn.convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size() || screen.isNull()) return 1.0;
    long off = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            QRgb a = screen.pixel(x, y), b = drawn.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 6 || std::abs(qGreen(a) - qGreen(b)) > 6 ||
                std::abs(qBlue(a) - qBlue(b)) > 6)
                ++off;
        }
    return static_cast<double>(off) / (screen.width() * screen.height());
}

// What the pipeline object does after each block of rows, until cond holds (at most about 3 s).
bool meterUntil(console::ConsolePort& c, const std::function<bool()>& cond) {
    for (int i = 0; i < 300; ++i) {
        c.repaint();
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// True once the window is the active one, what its showing set off has run (the repaints of the
// others), and the screen shows what it draws inside a margin of its edges; within 5 s.
bool waitActiveAndPainted(QWidget& w) {
    const QRect inside = QRect(w.mapToGlobal(QPoint(0, 0)), w.size()).adjusted(4, 4, -4, -4);
    return QTest::qWaitFor([&] {
        QApplication::processEvents();
        return w.isActiveWindow() && differing(inside, w) < 0.02;
    }, 5000);
}

void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << "xdotool " << args.join(' ').toStdString();
}

class ConsoleOnX : public fx::ConsoleTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through with_xvfb.sh";
        setUpState(testdb::sqliteState());
        rt::setDialogs(nullptr); // the program's own question box
    }
    void TearDown() override {
        g_run = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible()) t->close();
        fx::ConsoleTest::TearDown();
    }
};

TEST_F(ConsoleOnX, TheWindowsPaintDuringARunAndInputWaitsForItsEnd) {
    int logViews = 0;
    testLibrary().addObject("w_viewlog", rt::WindowFactory([&logViews](QWidget* parent) -> QWidget* {
                                ++logViews;
                                return new QWidget(parent, Qt::Window);
                            }));
    testLibrary().addObject("Ue_Upload_Data_ToDb_2k6", console::TransferEvent(&fakeTransfer));
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "0000 - All Districts");
    ASSERT_TRUE(waitActiveAndPainted(*w)) << "the console is active and on the screen";

    QRect box; // where the question box was on the screen
    int runs = 0;
    bool staleBefore = false, boxGone = false, coverShown = false, coverGone = false;
    int viewsDuringRun = -1;
    g_run = [&](console::ConsolePort& c) {
        ++runs;
        const QRect region = box.intersected(w->frameGeometry()).adjusted(4, 4, -4, -4);
        // Nothing has been processed since the box closed: the screen still shows it.
        staleBefore = differing(region, *w) > 0.2;
        boxGone = meterUntil(c, [&] { return differing(region, *w) < 0.02; });

        // A window that covers part of the console meanwhile, then goes.
        QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        QPalette p = cover.palette();
        p.setColor(QPalette::Window, Qt::magenta);
        cover.setPalette(p);
        const QRect covered(w->mapToGlobal(QPoint(w->width() / 4, w->height() / 3)), QSize(w->width() / 2, 120));
        cover.setGeometry(covered);
        cover.show();
        coverShown = meterUntil(c, [&] {
            const QPoint mid = covered.center();
            QImage s = QGuiApplication::primaryScreen()->grabWindow(0, mid.x(), mid.y(), 1, 1).toImage();
            return !s.isNull() && s.pixelColor(0, 0) == QColor(Qt::magenta);
        });
        cover.hide();
        coverGone = meterUntil(c, [&] { return differing(covered.adjusted(4, 4, -4, -4), *w) < 0.02; });

        // The operator clicks View Log and presses its letter: nothing happens while the run goes on.
        auto* view = w->findChild<QPushButton*>("cb_viewlog");
        const QPoint at = view->mapToGlobal(view->rect().center());
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        xdotool({"key", "alt+v"});
        meterUntil(c, [] { return false; });
        viewsDuringRun = logViews;
    };

    bool asked = false, boxPainted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!m || asked) return;
        asked = true;
        QTimer::singleShot(0, m, [&, m] {
            boxPainted = QTest::qWaitForWindowExposed(m) && waitActiveAndPainted(*m); // over the console
            box = m->frameGeometry();
            m->button(QMessageBox::Yes)->click();
        });
    });
    poll.start();
    QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton); // Proceed
    poll.stop();

    ASSERT_TRUE(asked) << "Proceed asked its question";
    ASSERT_TRUE(boxPainted) << "the question box was active and on the screen";
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(staleBefore) << "the check sees the box while nothing paints";
    EXPECT_TRUE(boxGone) << "the console is painted where the question box was";
    EXPECT_TRUE(coverShown) << "a window opened during the run is painted";
    EXPECT_TRUE(coverGone) << "the part of the console it uncovered is painted again";
    EXPECT_EQ(viewsDuringRun, 0) << "no click or key reached the console during the run";
    EXPECT_TRUE(w->isVisible());
    // Afterwards the waiting input arrives, as it would have without the painting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logViews > 0; }, 3000));
}

// The pixels of the message list's viewport, as the screen shows it, that are text (dark).
int textPixels(QListWidget& list) {
    QWidget* v = list.viewport();
    const QPoint at = v->mapToGlobal(QPoint(0, 0));
    QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), v->width(), v->height()).toImage();
    int dark = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (qGray(screen.pixel(x, y)) < 96) ++dark;
    return dark;
}

// Each table's line shows in the message list as that table ends, while the run goes on.
TEST_F(ConsoleOnX, EachTablesLineShowsInTheMessageListDuringTheRun) {
    testLibrary().addObject("Ue_Upload_Data_ToDb_2k6", console::TransferEvent(&fakeTransfer));
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "0000 - All Districts");
    auto* list = w->findChild<QListWidget*>("lb_messages");
    std::vector<int> shown; // text pixels on the screen after each table
    std::vector<bool> grew;
    g_run = [&](console::ConsolePort& c) {
        // The list as painted once the question box has gone from the screen (it may have covered it).
        int before = -1;
        meterUntil(c, [&] {
            int now = textPixels(*list);
            bool settled = now == before;
            before = now;
            return settled;
        });
        for (int table = 1; table <= 6; ++table) {
            c.setText("st_written", std::to_string(table * 100));
            c.addMessage("Exporting Table " + std::to_string(table) + "\tRead : " + std::to_string(table * 100) +
                         "\tWritten : " + std::to_string(table * 100));
            grew.push_back(meterUntil(c, [&] { return textPixels(*list) > before; }));
            before = textPixels(*list);
            shown.push_back(before);
        }
    };
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) m->button(QMessageBox::Yes)->click();
    });
    answer.start();
    QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton); // Proceed
    answer.stop();
    ASSERT_EQ(grew.size(), 6u) << "the run ran";
    for (size_t i = 0; i < grew.size(); ++i) EXPECT_TRUE(grew[i]) << "the line of table " << i + 1 << " shows as it ends";
    EXPECT_GT(shown.front(), 0);
}

// A real export of a generated state of one year, on the X server: at the size the console opens
// with (about 900 pixels wide), each table's line (its caption, "Read : n" and "Written : n")
// stands inside the message list's width, so that it reads without scrolling sideways.
class ConsoleRunOnX : public fx::RealStateTest {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through with_xvfb.sh";
        setUpRealState(testdb::sqliteState(), {"2010-11"}, 200);
        tabled::registerObjects(testLibrary());
        testlibs::appendStoredLibraries(rt::LibraryList::instance()); // the definitions, as the host has them
    }
};

TEST_F(ConsoleRunOnX, EachTablesLineStandsInsideTheMessageListAtTheOpeningSize) {
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QSize opened = w->size();
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "0000 - All Districts");
    dialogs.answers = {1};
    w->findChild<QPushButton*>("cb_ok")->click();
    QApplication::processEvents();
    auto* list = w->findChild<QListWidget*>("lb_messages");
    ASSERT_GE(list->count(), 40) << "the run ran";
    EXPECT_EQ(w->size(), opened);
    const int room = list->viewport()->width();
    int lines = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        if (!text.contains("\tRead : ")) continue;
        ++lines;
        EXPECT_LE(list->sizeHintForIndex(list->model()->index(i, 0)).width(), room)
            << text.toStdString() << " in a list " << room << " pixels wide, a console " << w->width() << " wide";
    }
    EXPECT_GE(lines, 40);
}

} // namespace
