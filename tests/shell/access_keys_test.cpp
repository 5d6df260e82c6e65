// The shell's windows by keyboard: every letter a window's captions show goes to one control.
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
              Faults{"w_test: Alt+C is shared by st_srvrname cb_cancel \"Save && &Close\""});
}

TEST_F(ShellTest, EveryLetterOfEachWindowBelongsToOneControl) {
    // The log viewer opened from the menu asks for a file: the dialog is cancelled.
    for (const char* name :
         {"w_splash", "w_show", "w_main", "w_viewlog", "w_about", "w_freemem", "w_devteam", "w_system_error"}) {
        SCOPED_TRACE(name);
        const rt::WindowFactory* make = rt::LibraryList::instance().find<rt::WindowFactory>(name);
        ASSERT_NE(make, nullptr);
        std::unique_ptr<QWidget> w((*make)(nullptr));
        w->show();
        QCoreApplication::processEvents(); // the events the window posts at its opening
        EXPECT_EQ(w->objectName().toStdString(), name);
        EXPECT_EQ(testui::accessKeyFaults(*w), Faults{});
    }
}

} // namespace
