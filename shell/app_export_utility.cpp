#include "app_export_utility.h"

#include <QCoreApplication>

#include "globals.h"
#include "runtime/script/window.h"

namespace shell {

app_export_utility::app_export_utility(rt::Library& lib) : rt::EventReceiver(this), lib_(lib) {
    defineEvent("create", [this] { create(); return 0L; });
    defineEvent("open", [this] { open(); return 0L; });
    defineEvent("destroy", [this] { destroy(); return 0L; });
}

void app_export_utility::create() {
    QCoreApplication::setApplicationName("app_export_utility");
    app::Globals& g = app::globals();
    rt::message() = rt::Message{};
    g.sqlca = std::make_unique<rt::Transaction>();
    g.error = std::make_unique<app::ErrorInfo>();
}

void app_export_utility::open() {
    app::Globals& g = app::globals();
    g.tran_orcl = std::make_unique<rt::Transaction>();
    g.tran_orcl->DBMS = rt::kOracleDbms;
    rt::setLogonProperties(*g.tran_orcl, g.signOn());
    lib_.addObject("tran_orcl", g.tran_orcl.get());
    g.sdatemodified = "22.02.2011";
    rt::openWindow("w_splash");
}

void app_export_utility::destroy() {
    app::Globals& g = app::globals();
    g.sqlca.reset();
    g.error.reset();
    rt::message() = rt::Message{};
}

} // namespace shell
