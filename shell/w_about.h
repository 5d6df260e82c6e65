#pragma once
// About: the environment the system runs in (CPU, operating system, runtime, screen) and the
// makers' contact text; leads on to the memory status and development team windows. GUI thread only.
#include <QLabel>
#include <QPushButton>

#include "runtime/script/response_window.h"

namespace shell {

class w_about : public rt::ResponseWindow {
public:
    explicit w_about(QWidget* parent = nullptr);

private:
    QLabel *st_width, *st_height, *st_colors, *st_pbver, *st_ostype, *st_cpu_type;
    QPushButton *cb_1, *cb_2, *cb_ok;
};

} // namespace shell
