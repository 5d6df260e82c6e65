#pragma once
// The page that says, table by table, what the transfers carry and leave (doc/carried-columns.md),
// made from the definitions the transfers start as the program's libraries hold them, and from the
// tables' layouts. Pure functions, any thread.
#include <string>

#include "runtime/core/library.h"

namespace carried {

// The page, for the definitions on list (the program's: the pipeline library, then t4rximport).
std::string page(const rt::LibraryList& list);

} // namespace carried
