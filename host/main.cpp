// The host: answers --help, --version and a start without a display; otherwise puts the main
// library and the pipeline library on the library list, in this order, runs the application
// object's create and open events, then the event loop while a window is open, then its destroy
// event.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <optional>

#include "command_line.h"
#include "runtime/script/events.h"
#include "runtime/core/library.h"
#include "runtime/script/settings.h"
#include "runtime/script/window.h"

extern "C" void t4rxprtm_register(rt::LibraryList& list);
extern "C" void t4rxpp2k_register(rt::LibraryList& list);
extern "C" void t4rximport_register(rt::LibraryList& list);

static bool anyWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

int main(int argc, char** argv) {
    if (std::optional<int> rc = host::answerBeforeStart(argc, argv, stdout, stderr)) return *rc;
    std::optional<host::DisplayOpening> opening(std::in_place);
    QApplication qapp(argc, argv);
    opening.reset();
    rt::keepKeyboardFocus();
    rt::Settings::instance(); // the program's settings, the connection limits among them, before any CONNECT
    rt::LibraryList& list = rt::LibraryList::instance();
    t4rxprtm_register(list);
    t4rxpp2k_register(list);
    t4rximport_register(list); // definitions neither library holds, after both

    rt::EventReceiver* const* application = list.find<rt::EventReceiver*>("app_export_utility");
    if (!application) {
        std::fprintf(stderr, "no library on the list holds the application object app_export_utility\n");
        return 1;
    }
    rt::EventReceiver& app = **application;
    app.triggerEvent("create");
    app.triggerEvent("open"); // returns when the splash has closed
    int rc = 0;
    if (anyWindowOpen()) rc = qapp.exec(); // Exit on the splash leaves no window: the run is over
    app.triggerEvent("destroy");
    return rc;
}
