#include "halt.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace shell {

void haltClose() {
    // Modal windows first: each close ends its own nested loop.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) open.append(w);
    for (auto& w : open)
        if (w) w->close();
    QCoreApplication::exit(0);
}

} // namespace shell
