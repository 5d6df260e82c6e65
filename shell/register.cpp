#include "register.h"

namespace shell {
void registerObjects(rt::Library&) {}
}
