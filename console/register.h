#pragma once
#include <functional>

#include "runtime/core/library.h"
#include "session.h"

namespace console {
// Puts the console window on the main library; each console opened is given what session returns then.
void registerObjects(rt::Library& lib, std::function<Session()> session);
}
