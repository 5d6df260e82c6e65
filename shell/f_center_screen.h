#pragma once
// f_center_screen: moves a window to the middle of the screen when the screen is more than 480
// pixels high, and leaves it where it is otherwise. Windows are measured in pixels. Never changes
// the window's size. GUI thread only.
#include <QWidget>

namespace shell {

void f_center_screen(QWidget& win_name);

// The top-left corner that centres a window of the given size on a screen of the given size:
// (screen - window) * 0.5, truncated toward zero (negative when the window is larger).
int centredOffset(int screen, int window);

} // namespace shell
