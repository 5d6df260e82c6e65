#include "register.h"

namespace tabled {
void registerObjects(rt::Library&) {}
}
