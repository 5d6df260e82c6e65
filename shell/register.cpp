#include "register.h"

#include <memory>

#include "app_export_utility.h"
#include "f_center_screen.h"
#include "runtime/script/window.h"
#include "w_about.h"
#include "w_devteam.h"
#include "w_freemem.h"
#include "w_main.h"
#include "w_show.h"
#include "w_splash.h"
#include "w_system_error.h"
#include "w_viewlog.h"

namespace shell {
namespace {
// W needs a constructor that takes the parent; each call makes a new window.
template <class W> rt::WindowFactory factory() {
    return [](QWidget* parent) -> QWidget* { return new W(parent); };
}
} // namespace

void registerObjects(rt::Library& lib) {
    lib.addObject("w_splash", factory<w_splash>());
    lib.addObject("w_show", factory<w_show>());
    lib.addObject("w_main", factory<w_main>());
    lib.addObject("w_viewlog", factory<w_viewlog>());
    lib.addObject("w_about", factory<w_about>());
    lib.addObject("w_freemem", factory<w_freemem>());
    lib.addObject("w_devteam", factory<w_devteam>());
    lib.addObject("w_system_error", factory<w_system_error>());
    lib.addObject("f_center_screen", rt::WindowFunction([](QWidget& w) { f_center_screen(w); }));
    // The application object lives as long as its library, which holds it.
    auto application = std::make_shared<app_export_utility>(lib);
    lib.addObject("app_export_utility", static_cast<rt::EventReceiver*>(application.get()));
    lib.keep(application);
}

} // namespace shell
