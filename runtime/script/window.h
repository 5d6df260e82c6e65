#pragma once
// Windows found by name on the library list and opened as the scripts open them. GUI thread only.
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

namespace rt {

// What a library registers for each window: creates it (not yet shown) with the given parent.
using WindowFactory = std::function<QWidget*(QWidget* parent)>;
// A global function that takes a window, such as f_center_screen.
using WindowFunction = std::function<void(QWidget&)>;

// Open(name): creates the window registered under name and shows it. A QDialog that is modal is a
// response window: Open returns when it has closed (and then returns nullptr, as it is gone).
// Returns nullptr when no library holds the name.
QWidget* openWindow(std::string_view name, QWidget* parent = nullptr);
// OpenWithParm: message().DoubleParm = parm before the window is created.
QWidget* openWindowWithParm(std::string_view name, double parm, QWidget* parent = nullptr);
// Calls the global window function registered under name; false when none is.
bool callWindowFunction(std::string_view name, QWidget& w);

// The keyboard focus follows the windows, with or without a window manager: a window that opens
// becomes the active window, and when the active window closes, the window under it does (the
// modal window still open, else the window shown last). Call once, after the application object
// is made and before any window opens.
void keepKeyboardFocus();

// A window or control painted over in one colour (its Window role), as the windows are drawn.
void fillBackground(QWidget& w, const QColor& colour);

// Lets every window paint what the screen uncovered while a long event runs: window-system and
// paint events are processed now; keyboard and mouse input and timers wait until the event has
// ended, and no window closes meanwhile.
void paintWindows();

} // namespace rt
