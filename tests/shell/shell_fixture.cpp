#include "shell_fixture.h"

#include <QPointer>

#include <QSettings>

#include "runtime/script/environment.h"
#include "runtime/script/events.h"
#include "runtime/data/transaction.h"
#include "shell/globals.h"
#include "shell/register.h"

namespace shelltest {

void ShellTest::SetUp() {
    QApplication::setQuitOnLastWindowClosed(false);
    rt::setDialogs(&dlg);
    rt::setScreenOverride(std::nullopt);
    rt::LibraryList::instance().clear();
    mainLib = std::make_shared<rt::Library>("t4rxprtm");
    shell::registerObjects(*mainLib);
    fakeLib = std::make_shared<rt::Library>("others");
    rt::LibraryList::instance().append(mainLib);
    rt::LibraryList::instance().append(fakeLib);
    clearRegistry();
    app::Globals& g = app::globals();
    g.cnt_string.clear();
    g.usr_name.clear();
    g.usr_pass.clear();
    g.sdatemodified = "22.02.2011";
    g.tran_orcl = std::make_unique<rt::Transaction>();
    g.tran_orcl->DBMS = rt::kOracleDbms;
    rt::setLogonProperties(*g.tran_orcl, g.signOn());
    rt::message() = rt::Message{};
}

void ShellTest::TearDown() {
    // Comes before the dialogs are taken away, so anything asked while closing still reaches dlg.
    closeAll();
    // A halt in the test ended every event loop; the application's own loop clears that again,
    // so that later modal windows wait as they should.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    rt::setDialogs(nullptr);
    rt::setScreenOverride(std::nullopt);
    app::globals().tran_orcl.reset();
    rt::LibraryList::instance().clear();
}

void ShellTest::clearRegistry() {
    QSettings s("Korel", "Licence2002");
    s.clear();
    // Writes the clearing out at once, so settings objects opened later find nothing from an
    // earlier test.
    s.sync();
}

void ShellTest::fakeWindow(const std::string& name) {
    fakeLib->addObject(name, rt::WindowFactory([this, name](QWidget* parent) -> QWidget* {
                           // Runs when the window is opened and notes the parameters as they stand
                           // then. The factory keeps a pointer to the fixture, so it must not be
                           // used after the test; TearDown empties the library list.
                           opened.push_back({name, rt::message().DoubleParm, rt::message().StringParm});
                           auto* w = new QWidget(parent, Qt::Window);
                           w->setObjectName(QString::fromStdString(name));
                           return w;
                       }));
}

// The action blocks in the modal window's event loop, and the timer fires inside that loop to pass
// each new window to handle. So handle must see to it that the window closes in the end, or the
// action never returns.
std::vector<std::string> ShellTest::withModal(const std::function<void()>& action,
                                              const std::function<void(QWidget*)>& handle) {
    std::vector<std::string> seen;
    // The box seen last counts again only once it has gone: a loaded machine may show no active
    // modal widget for a moment while that box is still up.
    QPointer<QWidget> last;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        // Covers a window that is closed but not yet deleted; once deleted, the QPointer is null
        // by itself.
        if (last && !last->isVisible()) last = nullptr;
        if (!m || m == last || !m->isVisible()) return;
        // Set before handle runs, so later polls don't report the same window twice.
        last = m;
        seen.push_back(m->objectName().toStdString());
        handle(m);
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Finds visible windows only, so one that is closed and waiting for deletion counts as gone.
QWidget* ShellTest::window(const std::string& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().toStdString() == name) return w;
    return nullptr;
}

void ShellTest::closeAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget() && w->testAttribute(Qt::WA_DeleteOnClose)) w->deleteLater();
    // Outside a running event loop processEvents does not carry out deferred deletions, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace shelltest
