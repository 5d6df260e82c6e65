/*
 * Stores a window factory under "w_xport"; the callback moves into it and runs once per window
 * built.
 */
#include "register.h"

#include "runtime/script/window.h"
#include "w_xport.h"

namespace console {
void registerObjects(rt::Library& lib, std::function<Session()> session) {
    lib.addObject("w_xport", rt::WindowFactory([session = std::move(session)](QWidget* parent) -> QWidget* {
                      return new W_xport(session(), parent);
                  }));
}
} // namespace console
