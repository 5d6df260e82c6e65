/*
 * Finds window factories and window functions by name in the library list and runs them; a modal
 * dialog is run to its end and deleted here, while other windows delete themselves on closing.
 */
#include "window.h"

#include <QDialog>

#include "events.h"
#include "library.h"

namespace rt {

QWidget* openWindow(std::string_view name, QWidget* parent) {
    const WindowFactory* f = LibraryList::instance().find<WindowFactory>(name);
    if (!f) return nullptr;
    QWidget* w = (*f)(parent);
    if (!w) return nullptr;
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal()) {
        // Otherwise closing would delete the dialog and the delete below would free it again.
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->exec();
        delete d;
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->show();
    return w;
}

QWidget* openWindowWithParm(std::string_view name, double parm, QWidget* parent) {
    message().DoubleParm = parm;
    return openWindow(name, parent);
}

bool callWindowFunction(std::string_view name, QWidget& w) {
    const WindowFunction* f = LibraryList::instance().find<WindowFunction>(name);
    if (!f) return false;
    (*f)(w);
    return true;
}

} // namespace rt
