// Sign-on against the state targets: success and refusal, remembered values, the protected password.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "runtime/data/data_source.h"
#include "runtime/script/protect.h"
#include "runtime/script/registry.h"
#include "shell/globals.h"
#include "shell/licence_key.h"
#include "shell/remembered_password.h"
#include "shell/w_show.h"
#include "shell/w_splash.h"
#include "shell_fixture.h"
#include "support/testdb.h"

namespace {

using shelltest::ShellTest;
// Drives a real w_show by widget name and then checks three places: the connection in
// app::globals().tran_orcl, the values under kKey in the registry, and the message boxes that dlg
// recorded. The SignOn cases run once for each target from testdb::stateTargets(); the later cases
// use SQLite or build their own transactions. Windows are shown without waiting on them, so a case
// opens, fills, clicks and inspects in a straight line. Registry and globals outlive a window, so
// closing it and opening another acts out the next run. Where the real message box matters, the
// scripted dialogs are taken out and withModal closes the box.
const char* const kKey = shell::kLicenceKey;

class SignOn : public ShellTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        const testdb::StateDatabase& s = GetParam();
        dsn = s.dsn;
        user = s.user;
        password = s.password;
    }
    // Opens the sign-on as Continue does, but without waiting on it, and lets ue_postopen run.
    shell::w_show* openSignOn() {
        auto* w = new shell::w_show;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
    static void type(QWidget* w, const char* name, const std::string& v) {
        edit(w, name)->setText(QString::fromStdString(v));
    }
    void fill(QWidget* w, const std::string& d, const std::string& u, const std::string& p) {
        type(w, "sle_srvrname", d);
        type(w, "sle_uname", u);
        type(w, "sle_pass", p);
    }
    static void ok(QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton); }
    static std::string reg(const char* value) {
        std::string v = "<missing>";
        rt::registryGet(kKey, value, v);
        return v;
    }
    static std::string settingsFileText() {
        QFile f(QSettings("Korel", "Licence2002").fileName());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
    // A password the refusal case is sure to be refused with, for either target.
    std::string dsn, user, password;
};

TEST_P(SignOn, SuccessRemembersTheValuesOpensTheFrameAndClosesSplashAndSignOn) {
    // The splash is put up first because a successful sign-on has to close it as well; without it
    // the w_splash check below would prove nothing.
    auto* splash = new shell::w_splash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    shell::w_show* w = openSignOn();
    EXPECT_TRUE(w->findChild<QCheckBox*>("cbx_remember")->isChecked());
    fill(w, dsn, user, password);
    ok(w);
    // The text after << is evaluated only when the assertion fails, that is when there is at least
    // one box, so boxes[0] exists whenever it is read.
    ASSERT_TRUE(dlg.boxes.empty()) << dlg.boxes[0].title << ": " << dlg.boxes[0].text;
    EXPECT_TRUE(app::globals().tran_orcl->connected());
    EXPECT_NE(window("w_main"), nullptr);
    // window() looks for visible windows only, so a closed window counts as gone even while its
    // deferred deletion is still pending.
    EXPECT_EQ(window("w_show"), nullptr);
    EXPECT_EQ(window("w_splash"), nullptr);
    // Exactly one change to busy and one back: a second switch, or a missing return to the arrow,
    // would alter the list.
    EXPECT_EQ(dlg.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(reg("Connect"), dsn);
    EXPECT_EQ(reg("User"), user);
    std::string stored;
    bool binary = false;
    ASSERT_TRUE(rt::registryGetBinary(kKey, "UsrPass", stored, binary));
    EXPECT_TRUE(binary) << "a protected value is binary: no typed string looks like it";
    EXPECT_EQ(rt::unprotectSecret(stored).value_or("<not ours>"), password);
    // An empty password has to be left out: find("") gives 0 for any text, never npos, so the
    // check would fail with nothing leaked.
    if (!password.empty()) {
        EXPECT_EQ(settingsFileText().find(password), std::string::npos) << "the password is not in clear";
    }
    // Refers to the transaction of the first run. It is destroyed when tran_orcl is replaced
    // below, so t may be used only up to that point.
    const rt::Transaction& t = *app::globals().tran_orcl;
    EXPECT_EQ(t.ServerName, dsn);
    EXPECT_EQ(t.LogID, user);
    EXPECT_EQ(t.UserID, user);
    EXPECT_EQ(t.DBParm, "Connectstring='DSN=" + dsn + "'");
    EXPECT_EQ(t.DBMS, "O72 ORACLE v7.2");

    // The next run offers the remembered values.
    app::globals().tran_orcl = std::make_unique<rt::Transaction>();
    // In a real run the application's open event sets the DBMS before the sign-on appears. That
    // event does not run here, so the new transaction gets it by hand.
    app::globals().tran_orcl->DBMS = rt::kOracleDbms;
    closeAll();
    shell::w_show* again = openSignOn();
    EXPECT_EQ(edit(again, "sle_srvrname")->text().toStdString(), dsn);
    EXPECT_EQ(edit(again, "sle_uname")->text().toStdString(), user);
    EXPECT_EQ(edit(again, "sle_pass")->text().toStdString(), password);
    EXPECT_EQ(edit(again, "sle_pass")->echoMode(), QLineEdit::Password);
    // Asks the window for its focus widget, not QApplication, because that answer holds even when
    // the window is not the active one.
    EXPECT_EQ(again->focusWidget(), edit(again, "sle_srvrname"));
    QTest::keyClick(edit(again, "sle_pass"), Qt::Key_Return); // Enter in an edit is Ok
    EXPECT_TRUE(app::globals().tran_orcl->connected());
}

TEST_P(SignOn, RefusalShowsTheDriversTextAndLeavesTheRegistryAlone) {
    rt::registrySet(kKey, "Connect", "kept");
    shell::w_show* w = openSignOn();
    // SQLite takes any password: refuse it by a data source that does not exist.
    bool lite = !testdb::isPostgres(GetParam());
    fill(w, lite ? "NO_SUCH_SOURCE" : dsn, user, lite ? password : password + "-wrong");
    ok(w);
    ok(w); // each attempt is tried again and refused again
    ASSERT_EQ(dlg.boxes.size(), 2u);
    const rt::Transaction& t = *app::globals().tran_orcl;
    EXPECT_FALSE(t.connected());
    EXPECT_EQ(dlg.boxes[0].title, "Oracle Connection Error... (" + std::to_string(t.SQLCode) + ")");
    EXPECT_LT(t.SQLCode, 0);
    EXPECT_EQ(dlg.boxes[0].text, t.SQLErrText);
    EXPECT_NE(dlg.boxes[0].text.find(lite ? "not found" : "password authentication failed"), std::string::npos)
        << dlg.boxes[0].text;
    EXPECT_EQ(dlg.boxes[0].buttons, rt::Buttons::OK);
    EXPECT_EQ(reg("Connect"), "kept");
    EXPECT_EQ(reg("User"), "<missing>");
    EXPECT_EQ(reg("UsrPass"), "<missing>");
    EXPECT_EQ(window("w_show"), w) << "the window stays open with the typed values";
    EXPECT_EQ(w->focusWidget(), edit(w, "sle_srvrname"));
    EXPECT_EQ(dlg.busy.back(), false);
    EXPECT_EQ(window("w_main"), nullptr);
}

TEST_P(SignOn, RememberOffEmptiesTheThreeValues) {
    rt::registrySet(kKey, "Connect", "old");
    rt::registrySet(kKey, "User", "old");
    // Stored in the protected form, unlike the two plain strings above, so that the emptying is
    // tried on the kind of value a normal sign-on leaves behind.
    shell::storeRememberedPassword("old");
    shell::w_show* w = openSignOn();
    fill(w, dsn, user, password);
    // The box comes up checked, as the success case asserts, so one click turns it off. It must
    // happen before ok(), which acts on its state.
    QTest::mouseClick(w->findChild<QCheckBox*>("cbx_remember"), Qt::LeftButton);
    ok(w);
    ASSERT_TRUE(app::globals().tran_orcl->connected());
    EXPECT_EQ(reg("Connect"), "");
    EXPECT_EQ(reg("User"), "");
    EXPECT_EQ(reg("UsrPass"), "") << "emptied, not deleted";
}

TEST_P(SignOn, PlainPasswordOfAnOlderReleaseIsUsedAndThenStoredProtected) {
    rt::registrySet(kKey, "Connect", dsn);
    rt::registrySet(kKey, "User", user);
    // Written as a string value, whereas a protected password is a binary one. The binary flag
    // read back at the end therefore shows that the sign-on replaced this value and did not merely
    // leave it.
    rt::registrySet(kKey, "UsrPass", password); // in clear, as an older release left it
    shell::w_show* w = openSignOn();
    EXPECT_EQ(edit(w, "sle_pass")->text().toStdString(), password);
    ok(w);
    ASSERT_TRUE(dlg.boxes.empty()) << dlg.boxes[0].text;
    EXPECT_TRUE(app::globals().tran_orcl->connected());
    std::string stored;
    bool binary = false;
    ASSERT_TRUE(rt::registryGetBinary(kKey, "UsrPass", stored, binary));
    EXPECT_TRUE(binary);
    EXPECT_EQ(rt::unprotectSecret(stored).value_or("?"), password);
}

// Cancel, by its button or by its letter, closes the sign-on. Its letter C is the connect string's
// too: each press moves the focus between the two and presses nothing; Space then presses Cancel.
TEST_P(SignOn, CancelTouchesNeitherRegistryNorTransactionAndEscapeDoesNothing) {
    struct Way {
        const char* label;
        std::function<void(shell::w_show*)> cancel;
    } ways[] = {
        {"the button", [](shell::w_show* w) { QTest::mouseClick(w->findChild<QPushButton*>("cb_cancel"), Qt::LeftButton); }},
        {"Alt+C, then Space",
         [](shell::w_show* w) {
             w->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(w));
             std::set<std::string> visited;
             for (int press = 0; press < 2; ++press) {
                 QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
                 QCoreApplication::processEvents();
                 ASSERT_TRUE(QApplication::focusWidget());
                 visited.insert(QApplication::focusWidget()->objectName().toStdString());
             }
             EXPECT_EQ(visited, (std::set<std::string>{"sle_srvrname", "cb_cancel"}));
             ASSERT_EQ(window("w_show"), w) << "the letter presses nothing";
             if (QApplication::focusWidget()->objectName() != "cb_cancel") QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
             ASSERT_EQ(QApplication::focusWidget(), w->findChild<QPushButton*>("cb_cancel"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        shell::w_show* w = openSignOn();
        fill(w, dsn, user, password);
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(window("w_show"), w);
        way.cancel(w);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window("w_show") == nullptr; }, 2000)) << "the sign-on is closed";
        EXPECT_FALSE(app::globals().tran_orcl->connected());
        EXPECT_EQ(reg("Connect"), "<missing>");
        EXPECT_TRUE(dlg.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(States, SignOn, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

// Blanks: typed values go to the server and the registry as typed; remembered ones come back
// trimmed, except the password, which is used exactly as stored.
class SignOnBlanks : public ShellTest {};

TEST_F(SignOnBlanks, TypedValuesAreStoredAsTypedAndShownTrimmedButThePasswordIsKeptWhole) {
    testdb::reset(testdb::sqliteState());
    auto* w = new shell::w_show;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QCoreApplication::processEvents();
    w->findChild<QLineEdit*>("sle_srvrname")->setText("STATE_LITE");
    w->findChild<QLineEdit*>("sle_uname")->setText("  clerk ");
    w->findChild<QLineEdit*>("sle_pass")->setText(" pass word ");
    QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
    ASSERT_TRUE(app::globals().tran_orcl->connected()) << (dlg.boxes.empty() ? "" : dlg.boxes[0].text);
    // The blanks must survive on each way out of the window: the globals, the transaction and the
    // registry all get "  clerk " with two blanks before and one after.
    EXPECT_EQ(app::globals().usr_name, "  clerk ");
    EXPECT_EQ(app::globals().tran_orcl->LogID, "  clerk ");
    EXPECT_EQ(app::globals().usr_pass, " pass word ");
    std::string user;
    rt::registryGet(shell::kLicenceKey, "User", user);
    EXPECT_EQ(user, "  clerk ");
    QFile settings(QSettings("Korel", "Licence2002").fileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("pass word")) << "the password is not in clear";
    // Puts blanks around the stored source name by hand, since it was typed without any. User
    // needs no such step: it already lies in the registry as "  clerk " and must come back as
    // "clerk".
    rt::registrySet(shell::kLicenceKey, "Connect", "  STATE_LITE  ");
    closeAll();
    auto* again = new shell::w_show;
    again->setAttribute(Qt::WA_DeleteOnClose);
    again->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again->findChild<QLineEdit*>("sle_srvrname")->text(), "STATE_LITE");
    EXPECT_EQ(again->findChild<QLineEdit*>("sle_uname")->text(), "clerk");
    EXPECT_EQ(again->findChild<QLineEdit*>("sle_pass")->text(), " pass word ");
    // Getting the focus selects the whole text, so that typing replaces it.
    again->activateWindow();
    // Focus events reach an edit only in the active window, so the click below could not trigger
    // the selection before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(again));
    QLineEdit* userEdit = again->findChild<QLineEdit*>("sle_uname");
    // A click near the left edge would normally just place the cursor there. The whole of "clerk"
    // being selected therefore comes from the window's own handling of the focus.
    QTest::mouseClick(userEdit, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(userEdit->selectedText(), "clerk");
    // With the text selected the first letter wipes "clerk" and the result is "typist"; without
    // the selection the letters would be added to the old text.
    QTest::keyClicks(userEdit, "typist");
    EXPECT_EQ(userEdit->text(), "typist");
    QLineEdit* longer = again->findChild<QLineEdit*>("sle_uname");
    longer->setText(QString(200, 'u'));
    EXPECT_EQ(longer->text().size(), 200) << "input longer than the box is kept";
}

// A typed data source name reaches the driver whole or is refused with its reason: a ' or ; in it
// never cuts it short (which connected the data source named before it), and adds no attribute.
TEST_F(ShellTest, ADataSourceNameHoldingAQuoteOrSemicolonIsNeverCut) {
    struct Case {
        const char* dbms;
        std::string typed;
        std::string says; // in SQLErrText
    } cases[] = {
        {"ODBC", "T4RXport'x", "not found"},
        {"ODBC", "T4RXport;Database=/tmp/other.db",
         "The data source name T4RXport;Database=/tmp/other.db holds ;, which no data source name may hold."},
        {"ODBC", "T4RXport' ;x", "holds ;"},
        {"O72 ORACLE v7.2", "STATE_LITE;Database=/tmp/other.db",
         "The data source name STATE_LITE;Database=/tmp/other.db holds ;, which no data source name may hold."},
    };
    auto& g = app::globals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        g.cnt_string = c.typed;
        rt::Transaction t;
        t.DBMS = c.dbms;
        rt::setLogonProperties(t, g.signOn());
        t.connect();
        EXPECT_FALSE(t.connected());
        EXPECT_LT(t.SQLCode, 0);
        EXPECT_NE(t.SQLErrText.find(c.says), std::string::npos) << t.SQLErrText;
    }
    EXPECT_EQ(rt::dataSourceFromDbParm("Connectstring='DSN=T4RXport'x'"), "T4RXport'x");
    EXPECT_EQ(rt::dataSourceFromDbParm("Connectstring='DSN=T4RXport'"), "T4RXport");
    EXPECT_EQ(rt::dataSourceFromDbParm("Connectstring='DSN=a;b'"), "a;b");
}

// A connect string that names no data source, or one whose driver is misspelled: after the driver
// manager's words, the box names the data source and why, with the files read or the driver.
TEST_F(ShellTest, ARefusedDataSourceIsNamedWithWhyAfterTheDriverManagersWords) {
    const std::string ini = std::getenv("ODBCINI");
    std::ofstream(ini, std::ios::app) << "\n[KORELDEMO]\nDriver=PostgresSQL ANSI\nServername=127.0.0.1\n";
    const std::string dm = "[unixODBC][Driver Manager]Data source name not found and no default driver specified\n\n";
    const struct {
        const char* typed;
        std::string text;
    } cases[] = {
        {"KORELDMEO", dm + "The data source KORELDMEO is defined neither in " + ini +
                          " (the user's data sources) nor in " + testdb::systemOdbcIni() + " (the system's)."},
        {"KORELDEMO", dm + "The data source KORELDEMO, defined in " + ini +
                          ", names the driver \"PostgresSQL ANSI\", which is not installed: no ODBC driver of that "
                          "name is registered in " + testdb::folder() + "/system/odbcinst.ini (odbcinst -q -d lists those that are)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.boxes.clear();
        auto* w = new shell::w_show;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QCoreApplication::processEvents();
        w->findChild<QLineEdit*>("sle_srvrname")->setText(c.typed);
        QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton);
        ASSERT_EQ(dlg.boxes.size(), 1u);
        EXPECT_EQ(dlg.boxes[0].title, "Oracle Connection Error... (-1)");
        EXPECT_EQ(dlg.boxes[0].text, c.text);
        EXPECT_EQ(window("w_show"), w) << "the sign-on stays open";
        w->close();
    }
}

// The program's own message box: a refused sign-on raises it while the busy pointer is up, and the
// box shows the arrow over itself; after it the arrow is back everywhere.
TEST_F(ShellTest, ARefusedSignOnShowsItsBoxUnderTheArrow) {
    testdb::reset(testdb::sqliteState());
    // From here boxes are real QMessageBox windows and dlg records none of them, so the click has
    // to run inside withModal or nothing would close the box.
    rt::setDialogs(nullptr);
    auto* w = new shell::w_show;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QCoreApplication::processEvents();
    w->findChild<QLineEdit*>("sle_srvrname")->setText("NO_SUCH_SOURCE");
    std::string title;
    bool arrow = false, buttons = false;
    withModal([&] { QTest::mouseClick(w->findChild<QPushButton*>("cb_ok"), Qt::LeftButton); },
              [&](QWidget* m) {
                  auto* box = qobject_cast<QMessageBox*>(m);
                  if (!box) return;
                  title = box->windowTitle().toStdString();
                  // overrideCursor() is null when no override is set, so it is tested before its
                  // shape is read. This must be looked at while the box is up, as the cursor is
                  // restored afterwards.
                  arrow = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::ArrowCursor;
                  buttons = box->standardButtons() == QMessageBox::Ok;
                  // The click is queued so that it comes after this handler has returned; with the
                  // box as context, the timer is dropped if the box goes first.
                  QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
              });
    // rfind from position 0 is a starts-with test: the driver's code after the bracket may differ,
    // the words before it may not.
    EXPECT_EQ(title.rfind("Oracle Connection Error... (", 0), 0u) << title;
    EXPECT_TRUE(arrow) << "the box shows the arrow, not the busy pointer";
    EXPECT_TRUE(buttons) << "an OK button only";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the arrow is back after the box";
    EXPECT_EQ(window("w_show"), w);
}

// Every caption of the sign-on is the window's own text, letters and blanks included.
TEST_F(ShellTest, TheSignOnsCaptionsAreItsOwnTexts) {
    testdb::reset(testdb::sqliteState());
    shell::w_show w;
    struct Caption {
        const char* control;
        QString text;
    } captions[] = {
        {"gb_1", "Connect to Oracle Server"},
        {"st_srvrname", "&Connect String"},
        {"st_uname", "&User Name "},
        {"st_3", "&Password"},
        {"cb_ok", "&Ok"},
        {"cb_cancel", "&Cancel"},
        {"cbx_remember", "&Remember User Name && Password"},
        {"st_module", "Export / Import"},
        {"st_qexquote", "Data transfer from state level to national level or one database to another..."},
        {"st_6", "R e l e a s e   2010"},
        {"st_2", "V A N U @ S" + QString(81, ' ') + "V A N U  a t   S t a t e   l e v e l"},
    };
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.control);
        QWidget* x = w.findChild<QWidget*>(c.control);
        ASSERT_NE(x, nullptr);
        QString text;
        if (auto* l = qobject_cast<QLabel*>(x)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(x)) text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(x)) text = g->title();
        EXPECT_EQ(text.toStdString(), c.text.toStdString());
    }
}

// By keyboard: each caption's letter moves to its edit and selects the whole text, so that typing
// replaces it; after a refusal the sign-on has the keyboard again, the connect string selected.
TEST_F(ShellTest, TheCaptionsLettersSelectTheirEditsAndARefusalGivesTheKeyboardBack) {
    testdb::reset(testdb::sqliteState());
    rt::setDialogs(nullptr); // the program's own box, closed by its OK button
    auto* w = new shell::w_show;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // Qt matches shortcuts against the active window, so the Alt letters below would do nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << "a window that opens has the keyboard";
    auto* server = w->findChild<QLineEdit*>("sle_srvrname");
    auto* user = w->findChild<QLineEdit*>("sle_uname");
    auto* pass = w->findChild<QLineEdit*>("sle_pass");
    server->setText("NO_SUCH_SOURCE");
    user->setText("clerk");
    pass->setText("secret");
    // The connect string is not pressed first because the sign-on opens with the focus there,
    // which would prove little. U comes twice to show that an edit already visited is selected
    // again.
    struct Press {
        Qt::Key key;
        QLineEdit* edit;
    } presses[] = {{Qt::Key_U, user}, {Qt::Key_P, pass}, {Qt::Key_C, server}, {Qt::Key_U, user}};
    for (const Press& p : presses) {
        QTest::keyClick(w, p.key, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), p.edit) << p.edit->objectName().toStdString();
        // All three edits hold text, so equality means a full selection and cannot come from two
        // empty strings.
        EXPECT_EQ(p.edit->selectedText(), p.edit->text()) << p.edit->objectName().toStdString();
    }
    EXPECT_EQ(server->text(), "NO_SUCH_SOURCE");
    EXPECT_EQ(user->text(), "clerk") << "the letters type nothing";
    EXPECT_EQ(pass->text(), "secret");

    std::vector<std::string> boxes = withModal([&] { QTest::keyClick(w, Qt::Key_Return); }, [&](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m))
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    });
    ASSERT_EQ(boxes.size(), 1u);
    // The box had the keyboard while it was up, so the window must become active again before the
    // application's focus widget means anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << "the sign-on has the keyboard again";
    EXPECT_EQ(QApplication::focusWidget(), server);
    EXPECT_EQ(server->selectedText(), "NO_SUCH_SOURCE") << "the connect string is selected";
    QTest::keyClicks(QApplication::focusWidget(), "STATE_LITE");
    EXPECT_EQ(server->text(), "STATE_LITE") << "typing replaces the refused value";
    QTest::keyClick(w, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), user);
    EXPECT_EQ(user->text(), "clerk");
}

// After the sign-on the frame has the keyboard: its shortcuts work at once.
TEST_F(ShellTest, AfterTheSignOnTheFramesShortcutsWorkAtOnce) {
    testdb::reset(testdb::sqliteState());
    // Must be registered before the shortcut is pressed: opening w_xport then only adds an entry
    // to opened, with the name and the parameter it was given.
    fakeWindow("w_xport");
    auto* w = new shell::w_show;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->findChild<QLineEdit*>("sle_srvrname")->setText("STATE_LITE");
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(app::globals().tran_orcl->connected()) << (dlg.boxes.empty() ? "" : dlg.boxes[0].text);
    QWidget* frame = window("w_main");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame)) << "the frame has the keyboard without a click";
    // An active frame may have no focused child, in which case the key goes to the frame itself;
    // the shortcut belongs to the window and works from either.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "w_xport");
    EXPECT_EQ(opened[0].parm, 1);
}

} // namespace
