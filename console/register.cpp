#include "register.h"

namespace console {
void registerObjects(rt::Library&) {}
}
