/*
 * Registers under "w_xport" a factory that makes a new console window per call.
 */
#include "register.h"

#include "runtime/window.h"
#include "w_xport.h"

namespace console {
void registerObjects(rt::Library& lib) {
    lib.addObject("w_xport", rt::WindowFactory([](QWidget* parent) -> QWidget* { return new W_xport(parent); }));
}
} // namespace console
