#include "w_main.h"

#include <QStatusBar>

#include "f_center_screen.h"
#include "runtime/script/window.h"

namespace shell {

w_main::w_main(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName("w_main");
    setWindowTitle("V A N U @ S   -   E x p o r t / I m p o r t");
    rt::fillBackground(*this, QColor(192, 192, 192));

    menu_ = new m_xport(this);
    setMenuBar(menu_);
    addToolBar(Qt::TopToolBarArea, menu_->makeToolbar());
    mdi_1 = new QMdiArea(this);
    mdi_1->setObjectName("mdi_1");
    mdi_1->setBackground(palette().brush(QPalette::Dark)); // the application-workspace colour
    setCentralWidget(mdi_1);
    statusBar()->setObjectName("microhelp");
    statusBar()->setSizeGripEnabled(false);

    // Open event.
    resize(800, 600);
    // The normal geometry, 800 by 600, is settled before the maximized state is set on top of it.
    f_center_screen(*this);
    setWindowState(Qt::WindowMaximized);
}

} // namespace shell
