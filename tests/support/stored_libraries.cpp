/*
 * Fills a library list in search order, either one the caller owns or the process-wide instance.
 */
#include "stored_libraries.h"

#include <memory>

#include "pipelines/definitions.h"

extern "C" void t4rximport_register(rt::LibraryList& list);

namespace testlibs {

void appendStoredLibraries(rt::LibraryList& list) {
    auto pp2k = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*pp2k);
    list.append(pp2k);
    t4rximport_register(list);
}

void useStoredLibraries() {
    // Without this, a second call would append both libraries again.
    rt::LibraryList::instance().clear();
    appendStoredLibraries(rt::LibraryList::instance());
}

} // namespace testlibs
