#include "f_center_screen.h"

#include "runtime/script/environment.h"

namespace shell {

int centredOffset(int screen, int window) {
    int diff = screen - window;
    return static_cast<int>(static_cast<double>(diff) * 0.5); // truncates toward zero: -1817 -> -908
}

void f_center_screen(QWidget& win_name) {
    rt::Environment env;
    rt::getEnvironment(env); // a failed read leaves the sizes at 0, and 0 is no screen to centre on
    int height = env.screenHeight;
    int width = env.screenWidth;
    if (height <= 480) return;
    int y = centredOffset(height, win_name.height());
    int x = centredOffset(width, win_name.width());
    win_name.move(x, y);
}

} // namespace shell
