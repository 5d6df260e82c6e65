// Database > Refresh .Db (Ctrl+R) on the frame opens the refresh window, which waits as a response
// window until Cancel closes it.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fixture.h"
#include "shell/w_main.h"

namespace {

using rfx::RefreshTest;

TEST_F(RefreshTest, CtrlROnTheFrameOpensTheWindowUntilCancel) {
    auto* frame = new shell::w_main;
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    std::string seen, dbver;
    bool frameBlocked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || !seen.empty()) return;
        QApplication::processEvents(); // the posted start-up event
        seen = m->objectName().toStdString();
        dbver = text(*m, "st_dbver");
        frameBlocked = m->isModal() && m->parentWidget() == frame; // the frame's menu waits on it
        m->findChild<QPushButton*>("cb_cancel")->click();
    });
    poll.start();
    QTest::keyClick(frame, Qt::Key_R, Qt::ControlModifier);
    poll.stop();

    EXPECT_EQ(seen, "w_delete");
    EXPECT_EQ(dbver, " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 2.0");
    EXPECT_TRUE(frameBlocked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Cancel closed it";
    delete frame;
}

} // namespace
