#pragma once
#include "runtime/core/library.h"

namespace refresh {
// Puts the refresh window w_delete on the main library.
void registerObjects(rt::Library& lib);
}
