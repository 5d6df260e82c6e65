#pragma once
#include "runtime/core/library.h"

namespace school_export {
// Registers this subsystem's transfer events of the console on the main library.
void registerObjects(rt::Library& lib);
}
