/*
 * Gives the library a factory that builds a new window for whichever parent is passed.
 */
#include "register.h"

#include "runtime/script/window.h"
#include "w_delete.h"

namespace refresh {

void registerObjects(rt::Library& lib) {
    lib.addObject("w_delete", rt::WindowFactory([](QWidget* parent) -> QWidget* { return new w_delete(parent); }));
}

} // namespace refresh
