#pragma once
// The main menu of the frame: five menu-bar items with their items, shortcuts and MicroHelp, and
// the toolbar built from the items that have a toolbar picture. Every item is a QAction named
// after the item (m_testversion...); each menu-bar drop-down is a QMenu of that name. The items'
// captions, visibility and enabled state never change after creation. GUI thread only.
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace shell {

class m_xport : public QMenuBar {
public:
    explicit m_xport(QMainWindow* frame);
    // The frame's toolbar: one button per item with a toolbar picture, in menu order.
    QToolBar* makeToolbar();

private:
    QAction* item(QMenu* under, const char* name, const QString& caption, const QKeySequence& shortcut,
                  const QString& microHelp);
    void toolbarPicture(const char* name, const char* picture, const QString& text, int space);

    void m_testversion_clicked();
    void m_exit_clicked();
    void open(const char* window);
    void openWithParm(const char* window, double parm);

    QMainWindow* frame_;
    struct ToolbarItem {
        QAction* item;
        const char* picture;
        QString text;
        int space;
    };
    std::vector<ToolbarItem> toolbar_;
};

} // namespace shell
