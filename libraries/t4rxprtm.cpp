// Entry point of the main library: the host calls it to put the library on the library list.
#include <memory>

#include "console/register.h"
#include "runtime/core/library.h"
#include "refresh/register.h"
#include "shell/globals.h"
#include "shell/register.h"
#include "transfers/school_export/register.h"
#include "transfers/school_import/register.h"
#include "transfers/tabled/register.h"
#include "transfers/village/register.h"

extern "C" __attribute__((visibility("default"))) void t4rxprtm_register(rt::LibraryList& list) {
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    shell::registerObjects(*lib);
    console::registerObjects(*lib, [] {
        const app::Globals& g = app::globals();
        return console::Session{g.tran_orcl.get(), g.signOn(), g.sdatemodified};
    });
    tabled::registerObjects(*lib);
    school_export::registerObjects(*lib);
    school_import::registerObjects(*lib);
    village::registerObjects(*lib);
    refresh::registerObjects(*lib);
    list.append(lib);
}
