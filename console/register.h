#pragma once
#include "runtime/library.h"

namespace console {
// Puts the console window on the main library.
void registerObjects(rt::Library& lib);
}
