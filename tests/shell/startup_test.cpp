// Start-up: the application object's events and the splash.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "runtime/script/events.h"
#include "runtime/script/registry.h"
#include "runtime/data/transaction.h"
#include "shell/globals.h"
#include "shell/licence_key.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// Reaches the application object by its library name and the splash's controls by object name.
// text() and click() need a child of that type and name, since findChild() gives null otherwise.
class Startup : public ShellTest {
protected:
    rt::EventReceiver& application() {
        // The library hands back the address of a pointer variable, hence the two dereferences on
        // return.
        auto* const* a = rt::LibraryList::instance().find<rt::EventReceiver*>("app_export_utility");
        EXPECT_NE(a, nullptr);
        return **a;
    }
    static QString text(QWidget* w, const char* name) { return w->findChild<QLabel*>(name)->text(); }
    static void click(QWidget* w, const char* name) {
        QPushButton* b = w->findChild<QPushButton*>(name);
        // The click waits for the event loop, so it lands after the callback that asked for it has
        // returned. With b as context, Qt drops the click if the button is destroyed first.
        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
    }
};

TEST_F(Startup, OpenCreatesTheUnconnectedTransactionThenExitOnTheSplashEndsTheRun) {
    // Both globals are emptied first, so that the checks below see what this run's events set.
    app::globals().tran_orcl.reset();
    app::globals().sdatemodified.clear();
    rt::EventReceiver& app = application();
    app.triggerEvent("create");
    EXPECT_EQ(QCoreApplication::applicationName(), "app_export_utility");
    ASSERT_TRUE(app::globals().error);
    std::string dbms, server, user, logid, pass, dbparm;
    // These start at the opposite of what is expected, so a splash that never appears fails the
    // checks.
    bool registered = false, connected = true;
    QString date;
    // The open event does not return while the splash is up, so its state is copied out here and
    // checked afterwards.
    auto seen = withModal([&] { app.triggerEvent("open"); },
                          [&](QWidget* splash) {
                              rt::Transaction* t = app::globals().tran_orcl.get();
                              auto* const* found = rt::LibraryList::instance().find<rt::Transaction*>("tran_orcl");
                              registered = found && *found == t;
                              dbms = t->DBMS, server = t->ServerName, user = t->UserID, logid = t->LogID;
                              pass = t->LogPass, dbparm = t->DBParm;
                              connected = t->connected();
                              date = text(splash, "st_date");
                              click(splash, "cb_exit");
                          });
    EXPECT_EQ(seen, std::vector<std::string>{"w_splash"});
    EXPECT_TRUE(registered) << "the pipeline library finds tran_orcl by name";
    EXPECT_EQ(dbms, "O72 ORACLE v7.2");
    // The joined string is empty only if all four parts are.
    EXPECT_EQ(server + user + logid + pass, "");
    EXPECT_EQ(dbparm, "Connectstring='DSN='");
    EXPECT_FALSE(connected);
    EXPECT_EQ(date, "22.02.2011");
    EXPECT_EQ(app::globals().sdatemodified, "22.02.2011");
    EXPECT_FALSE(app::globals().tran_orcl->connected());
    EXPECT_EQ(window("w_splash"), nullptr);
    EXPECT_EQ(window("w_show"), nullptr);
    EXPECT_TRUE(dlg.boxes.empty());
    app.triggerEvent("destroy");
    EXPECT_FALSE(app::globals().error);
    EXPECT_TRUE(app::globals().tran_orcl) << "tran_orcl lasts until the process ends";
}

struct StateCase {
    const char* stored; // nullptr: no StateName value
    const char* shown;
};

class SplashState : public Startup, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SplashState, ShowsTheStoredStateNameTrimmed) {
    if (GetParam().stored) rt::registrySet(shell::kLicenceKey, "StateName", GetParam().stored);
    // No case expects "?", so even the cases that expect an empty caption fail if the splash is
    // never seen.
    QString shown = "?";
    withModal([] { rt::openWindow("w_splash"); },
              [&](QWidget* splash) {
                  shown = text(splash, "st_state");
                  click(splash, "cb_exit");
              });
    EXPECT_EQ(shown.toStdString(), GetParam().shown);
}

// Only the outer blanks go: "  Demo State  " keeps its inner one, while three blanks shrink to
// nothing, the same caption as for no value.
INSTANTIATE_TEST_SUITE_P(Names, SplashState,
                         ::testing::Values(StateCase{"  Demo State  ", "Demo State"}, StateCase{"Demo", "Demo"},
                                           StateCase{nullptr, ""}, StateCase{"   ", ""}));

TEST_F(Startup, EnterOnTheSplashOpensTheSignOnAndCancelReturnsToTheSplash) {
    int splashSeen = 0;
    auto seen = withModal([] { rt::openWindow("w_splash"); },
                          [&](QWidget* m) {
                              if (m->objectName() == "w_show") return click(m, "cb_cancel");
                              // The first splash gets Return, which leads to w_show; cancelling
                              // that brings up a second splash, and there the count is 2, so Exit
                              // is clicked. Return each time would go round without end.
                              if (++splashSeen == 1)
                                  QTimer::singleShot(0, m, [m] { QTest::keyClick(m, Qt::Key_Return); });
                              else
                                  click(m, "cb_exit");
                          });
    EXPECT_EQ(seen, (std::vector<std::string>{"w_splash", "w_show", "w_splash"}));
    EXPECT_FALSE(app::globals().tran_orcl->connected());
    std::string v;
    EXPECT_FALSE(rt::registryGet(shell::kLicenceKey, "Connect", v)) << "Cancel writes nothing";
}

} // namespace
