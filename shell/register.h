#pragma once
#include "runtime/core/library.h"

namespace shell {
// Puts the shell's windows and global functions on the main library.
void registerObjects(rt::Library& lib);
}
