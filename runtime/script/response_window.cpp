#include "response_window.h"

#include <QKeyEvent>

namespace rt {

ResponseWindow::ResponseWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setModal(true);
}

void ResponseWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept(); // no cancel button is bound to Escape
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace rt
