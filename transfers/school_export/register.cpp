#include "register.h"

namespace school_export {
void registerObjects(rt::Library&) {}
}
