// Entry point of the pipeline library: the host calls it to put the library on the library list.
#include <memory>

#include "pipelines/definitions.h"
#include "pipelines/w_suppvar.h"
#include "runtime/core/library.h"

extern "C" __attribute__((visibility("default"))) void t4rxpp2k_register(rt::LibraryList& list) {
    auto lib = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*lib);
    pp2k::registerSuppVar(*lib);
    list.append(lib);
}
