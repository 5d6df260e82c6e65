#include "register.h"

namespace village {
void registerObjects(rt::Library&) {}
}
