// The shell's windows by keyboard: which controls each letter a window's captions show goes to.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell_fixture.h"
#include "support/access_keys.h"

namespace {

using shelltest::ShellTest;
using Faults = std::vector<std::string>;

TEST(AccessKeys, TheCheckFindsTheControlsThatShareALetter) {
    QWidget w;
    w.setObjectName("w_test");
    auto* box = new QVBoxLayout(&w);
    auto* caption = new QLabel("&Connect String");
    caption->setObjectName("st_srvrname");
    auto* edit = new QLineEdit;
    caption->setBuddy(edit);
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("cb_cancel");
    auto* loose = new QLabel("Software & updates"); // no buddy: its ampersand shows, it has no letter
    loose->setObjectName("st_8");
    for (QWidget* c : std::initializer_list<QWidget*>{caption, edit, cancel, loose, new QPushButton("Save && &Close")})
        box->addWidget(c);
    EXPECT_EQ(testui::accessKeyFaults(w),
              Faults{"w_test: Alt+C is shared by \"Save && &Close\" cb_cancel st_srvrname"});
}

// Each window's letters belong to one control each, but for the one the sign-on's captions give two
// ("&Connect String", "&Cancel"): a press of it moves the focus between them.
TEST_F(ShellTest, EachWindowSharesOnlyTheLettersItsCaptionsGiveTwoControls) {
    // The log viewer opened from the menu asks for a file: the dialog is cancelled.
    struct Window {
        const char* name;
        Faults shared;
    } windows[] = {
        {"w_splash", {}},  {"w_show", {"w_show: Alt+C is shared by cb_cancel st_srvrname"}},
        {"w_main", {}},    {"w_viewlog", {}},
        {"w_about", {}},   {"w_freemem", {}},
        {"w_devteam", {}}, {"w_system_error", {}},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        const rt::WindowFactory* make = rt::LibraryList::instance().find<rt::WindowFactory>(win.name);
        ASSERT_NE(make, nullptr);
        std::unique_ptr<QWidget> w((*make)(nullptr));
        w->show();
        QCoreApplication::processEvents(); // the events the window posts at its opening
        EXPECT_EQ(w->objectName().toStdString(), win.name);
        EXPECT_EQ(testui::accessKeyFaults(*w), win.shared);
    }
}

} // namespace
