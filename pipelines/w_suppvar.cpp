#include "runtime/library.h"

namespace pp2k {
void registerSuppVar(rt::Library&) {}
}
