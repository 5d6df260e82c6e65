// The frame's menu as a table: captions, shortcuts, state, and what each command opens.
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

#include "console/log_file.h"
#include "runtime/script/events.h"
#include "runtime/script/settings.h"
#include "shell/globals.h"
#include "shell/w_main.h"
#include "shell/w_viewlog.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// One menu item as it has to look and what triggering it leads to. The rows also cover submenus
// and separators, which are checked for their looks but not triggered.
struct ItemCase {
    const char* name;
    const char* caption;
    // In the portable spelling of QKeySequence, such as "Ctrl+T"; empty for none.
    const char* shortcut;
    bool visible, enabled;
    // A name in angle brackets is the title of a message box, written the way outcome() gives it.
    const char* opens; // window name, or "" for no action
    // Compared only for w_xport, where 1 stands for the export command and 2 for the import; 0
    // elsewhere.
    double parm;
};

// Each name has to be that of an action in the frame. The hidden village items are disabled as
// well, and the separator above each is hidden with them. The Exit row comes last and is answered
// No, so the frame is still there for the checks after the loop.
const ItemCase kItems[] = {
    {"m_database", "&Database", "", true, true, "", 0},
    {"m_testversion", "&Test Version...", "Ctrl+T", true, true, "<Test Database>", 0},
    {"m_-4", "", "", true, true, "", 0},
    {"m_refreshdb", "&Refresh .Db...", "Ctrl+R", true, true, "w_delete", 0},
    {"m_-6", "", "", true, true, "", 0},
    {"m_showlog", "Show &Log...", "Ctrl+L", true, true, "w_viewlog", 0},
    {"m_export", "&Export", "", true, true, "", 0},
    {"m_exportschooldata", "&School data...", "Ctrl+S", true, true, "w_xport", 1},
    {"m_-", "", "", false, true, "", 0},
    {"m_exportvillagedata", "&Village data...", "Ctrl+V", false, false, "", 0},
    {"m_import", "&Import", "", true, true, "", 0},
    {"m_importschooldata", "I&mport School data...", "Ctrl+M", true, true, "w_xport", 2},
    {"m_-1", "", "", false, true, "", 0},
    {"m_importvillagedata", "Village &data...", "Ctrl+D", false, false, "", 0},
    {"m_help", "&Help", "", true, true, "", 0},
    {"m_index", "&Index...", "F1", true, false, "", 0},
    {"m_searchhelpon", "&Search help on...", "Shift+F1", true, false, "", 0},
    {"m_-2", "", "", true, true, "", 0},
    {"m_technicalsupport", "&Technical Support", "", true, false, "", 0},
    {"m_developmentteam", "&Development Team", "", true, true, "w_devteam", 0},
    {"m_-3", "", "", true, true, "", 0},
    {"m_aboutsoftware", "&About Software...", "Shift+A", true, true, "w_about", 0},
    {"m_exit", "E&xit", "", true, true, "<V A N U @ S - E x p o r t>", 0},
};

class Menu : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The stand-ins come first, so that every command's window is recorded.
        rt::LibraryList::instance().clear();
        rt::LibraryList::instance().append(fakeLib);
        rt::LibraryList::instance().append(mainLib);
        for (const char* w : {"w_xport", "w_delete", "w_viewlog", "w_devteam", "w_about"}) fakeWindow(w);
        // The frame deletes itself once closed. Tests that close it therefore ask window("w_main")
        // afterwards and leave this pointer alone.
        frame = new shell::w_main;
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
    }
    // Looks through all levels of the menu, and gives null for an unknown name. The toolbar's own
    // actions carry the prefix "tb_", so they are not mistaken for menu items.
    QAction* action(const char* name) {
        for (QAction* a : frame->findChildren<QAction*>())
            if (a->objectName() == name) return a;
        return nullptr;
    }
    // What an action started: the window opened (recorded by the stand-ins) or the box shown.
    std::string outcome(const std::function<void()>& act) {
        // Both records are emptied first, so the text tells only what this one action did; an
        // empty result means that it did nothing.
        opened.clear();
        dlg.boxes.clear();
        act();
        std::string r;
        // The cast drops the decimals: a parameter of 1.0 gives "w_xport(1)" and not
        // "w_xport(1.000000)".
        for (const auto& o : opened) // only the console takes a (numeric) parameter
            r += o.name == "w_xport" ? o.name + "(" + std::to_string(static_cast<int>(o.parm)) + ")" : o.name;
        // Only the part of the title before " : " is kept, so a title "A : B" gives "<A>". A title
        // without that mark stays whole.
        for (const auto& b : dlg.boxes) r += "<" + b.title.substr(0, b.title.find(" : ")) + ">";
        return r;
    }
    shell::w_main* frame = nullptr;
};

TEST_F(Menu, EveryItemAsTheTableGivesIt) {
    EXPECT_EQ(frame->windowTitle(), "V A N U @ S   -   E x p o r t / I m p o r t");
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    QMenuBar* bar = frame->menuBar();
    ASSERT_EQ(bar->objectName(), "m_xport");
    std::vector<std::string> barItems;
    for (QAction* a : bar->actions()) barItems.push_back(a->objectName().toStdString());
    EXPECT_EQ(barItems, (std::vector<std::string>{"m_database", "m_export", "m_import", "m_help", "m_exit"}));
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.name);
        QAction* a = action(c.name);
        ASSERT_NE(a, nullptr);
        // A separator counts as having no caption, whatever its text is.
        EXPECT_EQ(a->isSeparator() ? "" : a->text().toStdString(), c.caption);
        EXPECT_EQ(a->shortcut().toString().toStdString(), c.shortcut);
        EXPECT_EQ(a->isVisible(), c.visible);
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isEnabled(), c.enabled);
        }
        // Submenus and separators start no command, so they are done here.
        if (a->menu() || a->isSeparator()) continue;
        // Queued again for every item, so that the one item that asks is sure to find its No.
        dlg.answers = {2}; // No to the Exit question
        std::string expected = *c.opens ? std::string(c.opens) : "";
        if (expected == "w_xport") expected += "(" + std::to_string(static_cast<int>(c.parm)) + ")";
        // Disabled items do nothing however they are reached.
        EXPECT_EQ(outcome([&] { if (a->isEnabled()) a->trigger(); }), expected);
    }
    EXPECT_EQ(action("m_exportschooldata")->statusTip(), "Export school and village database to .Db format...");
    EXPECT_EQ(action("m_export")->statusTip(), "Export database...");
    EXPECT_EQ(action("m_exit")->statusTip(), "Exit");
}

TEST_F(Menu, ShowLogPassesAnEmptyName) {
    // The message object is shared. A value left in it shows that the command sets an empty name
    // itself and does not pass on the old one.
    rt::message().StringParm = "left over";
    action("m_showlog")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].stringParm, "");
}

TEST_F(Menu, ShortcutsAndToolbarButtonsActOnlyForEnabledItems) {
    frame->activateWindow();
    // Shortcuts reach the menu only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // A key press and the outcome expected from it. The empty outcomes belong to the disabled
    // village and help items.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* outcome;
    } keys[] = {{Qt::Key_S, Qt::ControlModifier, "w_xport(1)"}, {Qt::Key_M, Qt::ControlModifier, "w_xport(2)"},
                {Qt::Key_V, Qt::ControlModifier, ""},           {Qt::Key_D, Qt::ControlModifier, ""},
                {Qt::Key_F1, Qt::NoModifier, ""},               {Qt::Key_F1, Qt::ShiftModifier, ""},
                {Qt::Key_R, Qt::ControlModifier, "w_delete"}, {Qt::Key_A, Qt::ShiftModifier, "w_about"},
                {Qt::Key_T, Qt::ControlModifier, "<Test Database>"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.outcome);
        // Cleared so that the number in "w_xport(2)" has to come from this key press and not from
        // the one before.
        rt::message().DoubleParm = 0;
        EXPECT_EQ(outcome([&] { QTest::keyClick(frame, k.key, k.mods); }), k.outcome);
    }
    QToolBar* bar = frame->findChild<QToolBar*>("toolbar");
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> order;
    // mid(3) takes off the "tb_" prefix, so "tb_m_exit" is compared as "m_exit".
    for (QAction* a : bar->actions()) order.push_back(a->isSeparator() ? "|" : a->objectName().mid(3).toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"m_exportschooldata", "m_exportvillagedata", "|", "m_importschooldata",
                                               "m_importvillagedata", "|", "m_index", "m_searchhelpon",
                                               "m_technicalsupport", "m_developmentteam", "m_aboutsoftware", "|",
                                               "m_exit"}));
    // Goes from a menu item's name to its toolbar button: the prefix finds the action, and the
    // toolbar gives the widget it made for that action.
    auto button = [&](const char* name) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->findChild<QAction*>(QString("tb_") + name)));
    };
    EXPECT_EQ(button("m_aboutsoftware")->toolTip(), "About");
    EXPECT_EQ(button("m_exit")->toolTip(), "Exit");
    // Exit stands both in the menu bar and on the toolbar. The bar has to show it as a caption
    // without an icon, while the button has the short tip.
    EXPECT_EQ(frame->menuBar()->actions().back()->text(), "E&xit") << "the menu bar shows the caption";
    EXPECT_TRUE(frame->menuBar()->actions().back()->icon().isNull());
    EXPECT_EQ(outcome([&] { QTest::mouseClick(button("m_importschooldata"), Qt::LeftButton); }), "w_xport(2)");
    EXPECT_EQ(outcome([&] { QTest::mouseClick(button("m_exit"), Qt::LeftButton); }), "<V A N U @ S - E x p o r t>");
    // Exit only asked its question here; the frame is still open for the buttons below.
    EXPECT_TRUE(frame->isVisible());
    for (const char* dead : {"m_index", "m_searchhelpon", "m_technicalsupport"}) {
        EXPECT_FALSE(button(dead)->isEnabled()) << dead;
        EXPECT_EQ(outcome([&] { QTest::mouseClick(button(dead), Qt::LeftButton); }), "") << dead;
    }
    EXPECT_FALSE(button("m_exportvillagedata")->isVisible());
}

TEST_F(Menu, ExitAnsweredNoChangesNothingAndYesEndsTheApplication) {
    // A window of its own although the frame is its parent, so it shows whether Exit reaches
    // windows beside the frame.
    auto* viewer = new QWidget(frame, Qt::Window);
    viewer->show();
    dlg.answers = {2};
    action("m_exit")->trigger();
    ASSERT_EQ(dlg.boxes.size(), 1u);
    EXPECT_EQ(dlg.boxes[0].title, "V A N U @ S - E x p o r t");
    EXPECT_EQ(dlg.boxes[0].text, "Are You Sure to Exit.");
    EXPECT_EQ(dlg.boxes[0].icon, rt::Icon::Question);
    EXPECT_EQ(dlg.boxes[0].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(dlg.boxes[0].defaultButton, 2);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(viewer->isVisible());
    dlg.answers = {1};
    action("m_exit")->trigger();
    // Looked up by name because the frame may be gone after Yes. Exit also hides the other window
    // and closes the database connection.
    EXPECT_EQ(window("w_main"), nullptr);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(app::globals().tran_orcl->connected());
}

TEST_F(Menu, ShowLogOpensTheViewerBesideTheFrameWhichAsksForAFile) {
    rt::LibraryList::instance().clear();
    rt::LibraryList::instance().append(mainLib);
    // The answer for the file dialog. The viewer shows this name in its title although there is no
    // such file.
    dlg.files = {"/no/such/Xport_Demo.Txt"};
    action("m_showlog")->trigger();
    QWidget* viewer = window("w_viewlog");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "View Log File /no/such/Xport_Demo.Txt");
    EXPECT_EQ(viewer->parentWidget(), frame) << "the viewer belongs to the frame";
    EXPECT_FALSE(viewer->isModal());
    EXPECT_TRUE(dlg.files.empty()) << "the file dialog came first";
    // It started in the folder where a run's log file is written.
    const auto log = std::filesystem::path(rt::mapPath(console::logFileName(true, "Demo", console::logNow())));
    EXPECT_EQ(dlg.fileFolders, std::vector<std::string>{log.parent_path().string()});
}

TEST_F(Menu, ClosingTheFrameAsksNothing) {
    // Unlike the Exit command, closing the window itself puts no question.
    frame->close();
    EXPECT_TRUE(dlg.boxes.empty());
    EXPECT_EQ(window("w_main"), nullptr);
}

TEST_F(Menu, AWindowNoLibraryHoldsYetOpensNothing) {
    // The main library alone has neither w_xport nor w_delete, so these commands look for a window
    // and find none.
    rt::LibraryList::instance().clear();
    rt::LibraryList::instance().append(mainLib);
    int before = QApplication::topLevelWidgets().size();
    for (const char* name : {"m_exportschooldata", "m_importschooldata", "m_refreshdb"}) {
        EXPECT_EQ(outcome([&] { action(name)->trigger(); }), "") << name;
    }
    // The count is the same as before, so no empty window was left behind by a command that found
    // nothing to open.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    EXPECT_TRUE(frame->isVisible());
}

} // namespace
