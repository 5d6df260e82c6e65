#pragma once
// The libraries the host puts on the list after the main library: the pipeline library's stored
// definitions, then t4rximport with the definitions no library holds. For tests of real copies.
#include "runtime/core/library.h"

namespace testlibs {

// Puts both on list, after what it holds.
void appendStoredLibraries(rt::LibraryList& list);

// The process's library list holds both and nothing else.
void useStoredLibraries();

} // namespace testlibs
