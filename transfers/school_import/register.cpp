#include "register.h"

namespace school_import {
void registerObjects(rt::Library&) {}
}
