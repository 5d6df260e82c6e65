#include "m_xport.h"

#include <QMenu>

#include "halt.h"
#include "pictures.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/events.h"
#include "runtime/script/window.h"
#include "version_test.h"

namespace shell {

// The order matters: toolbarPicture looks items up by object name, so an item must exist before
// its picture is noted.
m_xport::m_xport(QMainWindow* frame) : QMenuBar(frame), frame_(frame) {
    setObjectName("m_xport");
    // The name goes on the menu and on its action, and the MicroHelp on the action, because the
    // menu bar shows the action's status tip when the caption is pointed at.
    auto menu = [&](const char* name, const QString& caption, const QString& microHelp) {
        QMenu* m = addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m->menuAction()->setStatusTip(microHelp);
        return m;
    };
    // Returns the separator so that the caller can hide it together with the item below it.
    auto separator = [&](QMenu* under, const char* name) {
        QAction* s = under->addSeparator();
        s->setObjectName(name);
        return s;
    };
    const QKeySequence none;

    QMenu* m_database = menu("m_database", "&Database", {});
    QAction* m_testversion = item(m_database, "m_testversion", "&Test Version...", QKeySequence(Qt::CTRL | Qt::Key_T),
                                  "Test .Db (Database) for version...");
    separator(m_database, "m_-4");
    QAction* m_refreshdb =
        item(m_database, "m_refreshdb", "&Refresh .Db...", QKeySequence(Qt::CTRL | Qt::Key_R), "Refresh .Db file");
    separator(m_database, "m_-6");
    QAction* m_showlog = item(m_database, "m_showlog", "Show &Log...", QKeySequence(Qt::CTRL | Qt::Key_L),
                              "Display/Print Export/Import Log File...");

    QMenu* m_export = menu("m_export", "&Export", "Export database...");
    QAction* m_exportschooldata = item(m_export, "m_exportschooldata", "&School data...",
                                       QKeySequence(Qt::CTRL | Qt::Key_S),
                                       "Export school and village database to .Db format...");
    separator(m_export, "m_-")->setVisible(false);
    QAction* m_exportvillagedata = item(m_export, "m_exportvillagedata", "&Village data...",
                                        QKeySequence(Qt::CTRL | Qt::Key_V), "Export village database to .Db format...");
    // Hidden and disabled together: a disabled action's shortcut does not fire, so Ctrl+V does not
    // start this item, and follow in makeToolbar hides its button too.
    m_exportvillagedata->setVisible(false);
    m_exportvillagedata->setEnabled(false);

    QMenu* m_import = menu("m_import", "&Import", "Import database...");
    QAction* m_importschooldata = item(m_import, "m_importschooldata", "I&mport School data...",
                                       QKeySequence(Qt::CTRL | Qt::Key_M), "Import school database from .Db format...");
    separator(m_import, "m_-1")->setVisible(false);
    QAction* m_importvillagedata = item(m_import, "m_importvillagedata", "Village &data...",
                                        QKeySequence(Qt::CTRL | Qt::Key_D), "Import village database from .Db format...");
    m_importvillagedata->setVisible(false);
    m_importvillagedata->setEnabled(false);

    QMenu* m_help = menu("m_help", "&Help", {});
    // Disabled on creation, so F1 does not fire it and its toolbar button shows greyed.
    item(m_help, "m_index", "&Index...", QKeySequence(Qt::Key_F1), "Index...")->setEnabled(false);
    item(m_help, "m_searchhelpon", "&Search help on...", QKeySequence(Qt::SHIFT | Qt::Key_F1), "Search Help")
        ->setEnabled(false);
    separator(m_help, "m_-2");
    item(m_help, "m_technicalsupport", "&Technical Support", none, "Technical Support...")->setEnabled(false);
    QAction* m_developmentteam =
        item(m_help, "m_developmentteam", "&Development Team", none, "Information and Development Team...");
    separator(m_help, "m_-3");
    QAction* m_aboutsoftware =
        item(m_help, "m_aboutsoftware", "&About Software...", QKeySequence(Qt::SHIFT | Qt::Key_A), "About Software...");

    // No menu is passed, so Exit sits directly on the menu bar and acts on one click.
    QAction* m_exit = item(nullptr, "m_exit", "E&xit", none, "Exit");

    // The last argument asks for a separator before the button. The 1s at m_importschooldata,
    // m_index and m_exit split the ten buttons into groups of 2, 2, 5 and 1, in which the two
    // village buttons are hidden.
    toolbarPicture("m_exportschooldata", "Retrieve!", "Export School data", 0);
    toolbarPicture("m_exportvillagedata", "Next5!", "Export Village data", 0);
    toolbarPicture("m_importschooldata", "Update!", "Import School data", 1);
    toolbarPicture("m_importvillagedata", "Insert5!", "Import Village data", 0);
    toolbarPicture("m_index", "Help!", "Help", 1);
    toolbarPicture("m_searchhelpon", "Search!", "Search", 0);
    toolbarPicture("m_technicalsupport", "ShowWatch!", "Technical support", 0);
    toolbarPicture("m_developmentteam", "Custom026!", "Development Team", 0);
    toolbarPicture("m_aboutsoftware", "Run!", "About", 0);
    toolbarPicture("m_exit", "Exit!", "Exit", 1);

    connect(m_testversion, &QAction::triggered, this, &m_xport::m_testversion_clicked);
    connect(m_refreshdb, &QAction::triggered, this, [this] { open("w_delete"); });
    connect(m_showlog, &QAction::triggered, this, [this] {
        rt::message().StringParm.clear(); // an empty name: the viewer asks for a file
        open("w_viewlog");
    });
    // One window serves all four transfers and the number tells it which: odd for export (1
    // school, 3 village), even for import (2 school, 4 village).
    connect(m_exportschooldata, &QAction::triggered, this, [this] { openWithParm("w_xport", 1); });
    connect(m_exportvillagedata, &QAction::triggered, this, [this] { openWithParm("w_xport", 3); });
    connect(m_importschooldata, &QAction::triggered, this, [this] { openWithParm("w_xport", 2); });
    connect(m_importvillagedata, &QAction::triggered, this, [this] { openWithParm("w_xport", 4); });
    connect(m_developmentteam, &QAction::triggered, this, [this] { open("w_devteam"); });
    connect(m_aboutsoftware, &QAction::triggered, this, [this] { open("w_about"); });
    connect(m_exit, &QAction::triggered, this, &m_xport::m_exit_clicked);
}

QAction* m_xport::item(QMenu* under, const char* name, const QString& caption, const QKeySequence& shortcut,
                       const QString& microHelp) {
    QAction* a = under ? under->addAction(caption) : addAction(caption);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    a->setStatusTip(microHelp);
    // The frame owns the shortcuts, so that they work wherever the focus is in the frame.
    frame_->addAction(a);
    return a;
}

// The picture name is kept as a bare pointer, so pass a literal or other text that outlives the
// menu. The item name must be that of an existing item, since makeToolbar dereferences the pointer
// found here.
void m_xport::toolbarPicture(const char* name, const char* pic, const QString& text, int space) {
    toolbar_.push_back({findChild<QAction*>(name), pic, text, space});
}

QToolBar* m_xport::makeToolbar() {
    auto* bar = new QToolBar(frame_);
    bar->setObjectName("toolbar");
    bar->setMovable(false);
    for (const ToolbarItem& t : toolbar_) {
        if (t.space) bar->addSeparator();
        // A button of its own (the menu bar would show the item's picture instead of its caption)
        // that does what the item does and is usable exactly when the item is.
        QAction* item = t.item;
        QAction* button = bar->addAction(QIcon(picture(t.picture)), t.text);
        button->setObjectName(QString("tb_") + item->objectName());
        button->setToolTip(t.text);
        // Copies the item's state to the button. It runs once at the start, as the changed signal
        // reports only later changes, and then on each of those.
        auto follow = [item, button] {
            button->setVisible(item->isVisible());
            button->setEnabled(item->isEnabled());
        };
        follow();
        connect(item, &QAction::changed, button, follow);
        // With item as the context object the connection ends when the item is destroyed, so the
        // captured pointer is not used after that.
        connect(button, &QAction::triggered, item, [item] {
            if (item->isEnabled()) item->trigger();
        });
    }
    return bar;
}

void m_xport::m_testversion_clicked() { testVersion(); }

void m_xport::m_exit_clicked() {
    int reply = rt::messageBox("V A N U @ S - E x p o r t", "Are You Sure to Exit.", rt::Icon::Question,
                               rt::Buttons::YesNo, 2);
    // Reply 1 alone ends the program; any other reply leaves everything open.
    if (reply == 1) haltClose();
}

void m_xport::open(const char* window) { rt::openWindow(window, frame_); }

void m_xport::openWithParm(const char* window, double parm) { rt::openWindowWithParm(window, parm, frame_); }

} // namespace shell
