#include "register.h"

namespace refresh {
void registerObjects(rt::Library&) {}
}
