#pragma once
// Events started by name: TriggerEvent runs the event at once, PostEvent queues it to run after the
// current event has ended. Names compare without regard to case. GUI thread only.
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace rt {

class EventReceiver {
public:
    using Event = std::function<long()>;
    explicit EventReceiver(QObject* self) : self_(self) {}
    virtual ~EventReceiver() = default;

    void defineEvent(std::string_view name, Event ev);
    bool hasEvent(std::string_view name) const;
    // Runs the event now. Returns 1 when it ran, -1 when the object has no event of that name.
    int triggerEvent(std::string_view name);
    // Queues the event; returns 1 when the object has it, -1 otherwise. The event does not run when
    // the object is gone by then.
    int postEvent(std::string_view name);

private:
    QPointer<QObject> self_;
    std::map<std::string, Event> events_;
};

// The message object: the parameter of a window opened with one, and an event's return value.
struct Message {
    double DoubleParm = 0;
    std::string StringParm;
    long ReturnValue = 0;
};
Message& message();

} // namespace rt
