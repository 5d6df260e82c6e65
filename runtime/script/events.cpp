/*
 * Keeps callbacks under lower-cased names and runs them at once or through the application's event
 * queue.
 */
#include "runtime/script/events.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "runtime/core/library.h"

namespace rt {

void EventReceiver::defineEvent(std::string_view name, Event ev) { events_[lowerName(name)] = std::move(ev); }

bool EventReceiver::hasEvent(std::string_view name) const { return events_.count(lowerName(name)) != 0; }

int EventReceiver::triggerEvent(std::string_view name) {
    auto it = events_.find(lowerName(name));
    if (it == events_.end()) return -1;
    Event ev = it->second; // the event may redefine itself while it runs
    ev();
    return 1;
}

int EventReceiver::postEvent(std::string_view name) {
    if (!hasEvent(name)) return -1;
    // Turns null when the object is destroyed, so the queued call tests it before using this.
    QPointer<QObject> guard = self_;
    std::string n(name);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, guard, n] {
            // The name is looked up again here, so an event redefined after posting runs in its
            // new form.
            if (guard) triggerEvent(n);
        },
        Qt::QueuedConnection);
    return 1;
}

Message& message() {
    static Message m;
    return m;
}

} // namespace rt
