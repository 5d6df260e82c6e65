#pragma once
// The libraries the host puts on the list after the main library: the pipeline library's stored
// definitions, then t4rximport with the definitions no library holds. For tests of real copies.
#include <memory>

#include "pipelines/definitions.h"
#include "runtime/core/library.h"

extern "C" void t4rximport_register(rt::LibraryList& list);

namespace testlibs {

// Puts both on list, after what it holds.
inline void appendStoredLibraries(rt::LibraryList& list) {
    auto pp2k = std::make_shared<rt::Library>("t4rxpp2k");
    pp2k::registerDefinitions(*pp2k);
    list.append(pp2k);
    t4rximport_register(list);
}

// The process's library list holds both and nothing else.
inline void useStoredLibraries() {
    rt::LibraryList::instance().clear();
    appendStoredLibraries(rt::LibraryList::instance());
}

} // namespace testlibs
