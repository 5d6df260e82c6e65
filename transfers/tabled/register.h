#pragma once
#include "runtime/core/library.h"

namespace tabled {
// Registers the table-driven export and import as events of the console.
void registerObjects(rt::Library& lib);
}
