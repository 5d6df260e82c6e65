#include "runtime/script/window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "runtime/script/events.h"
#include "runtime/core/library.h"

namespace rt {

QWidget* openWindow(std::string_view name, QWidget* parent) {
    const WindowFactory* f = LibraryList::instance().find<WindowFactory>(name);
    if (!f) return nullptr;
    QWidget* w = (*f)(parent);
    if (!w) return nullptr;
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal()) {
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

namespace {

// Windows that take the keyboard when they open: not pop-ups, tool tips or windows that ask not to.
bool takesFocus(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return !w->testAttribute(Qt::WA_ShowWithoutActivating) && !w->testAttribute(Qt::WA_DontShowOnScreen) &&
               !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    }
}

class FocusKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() != QEvent::Show && e->type() != QEvent::Hide) || e->spontaneous()) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow() || !takesFocus(w)) return false;
        if (e->type() == QEvent::Show) {
            shown_.emplace_back(w);
            w->activateWindow();
        } else {
            // Once the closing event is over, when the windows it closes or opens are settled.
            QTimer::singleShot(0, this, [this] { activateUnder(); });
        }
        return false;
    }

private:
    void activateUnder() {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible()) return; // still active, or a window manager has seen to it
        QWidget* next = QApplication::activeModalWidget();
        if (!next || !next->isVisible()) next = nullptr;
        for (auto it = shown_.rbegin(); !next && it != shown_.rend(); ++it)
            if (*it && (*it)->isVisible()) next = *it;
        std::erase_if(shown_, [](const QPointer<QWidget>& p) { return !p || !p->isVisible(); });
        if (next) next->activateWindow();
    }

    std::vector<QPointer<QWidget>> shown_; // in the order they opened
};

// While windows paint in the middle of an event, a close from the window system is refused.
class CloseBlocker : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close || !e->spontaneous()) return false;
        e->ignore();
        return true;
    }
};

} // namespace

void keepKeyboardFocus() {
    static QPointer<FocusKeeper> keeper;
    if (keeper || !qApp) return;
    keeper = new FocusKeeper(qApp);
    qApp->installEventFilter(keeper);
}

void paintWindows() {
    if (!qApp) return;
    CloseBlocker blocker;
    qApp->installEventFilter(&blocker);
    // Timers wait too: what they start belongs after the event, as the operator's input does.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(&blocker);
}

void fillBackground(QWidget& w, const QColor& colour) {
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, colour);
    w.setPalette(p);
}

} // namespace rt
