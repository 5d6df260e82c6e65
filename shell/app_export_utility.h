#pragma once
// The application object: the runtime creates it, runs its create and open events when the system
// starts and its destroy event when the application ends. Registered on the main library as
// "app_export_utility" (an rt::EventReceiver*) for the host to start. GUI thread only.
#include <QObject>

#include "runtime/script/events.h"
#include "runtime/core/library.h"

namespace shell {

class app_export_utility : public QObject, public rt::EventReceiver {
public:
    // lib: the main library, on which the open event registers the global transaction "tran_orcl".
    explicit app_export_utility(rt::Library& lib);

    void create();
    // Creates tran_orcl, stamps the build date and opens the splash; returns when the splash has
    // closed. The command line is not read.
    void open();
    void destroy();

private:
    rt::Library& lib_;
};

} // namespace shell
