#pragma once
// The splash: product picture, build date and the state name of this installation; Continue opens
// the sign-on, Exit closes the splash (and so ends the application before any sign-on).
#include <QLabel>
#include <QPushButton>

#include "runtime/script/response_window.h"

namespace shell {

class w_splash : public rt::ResponseWindow {
public:
    explicit w_splash(QWidget* parent = nullptr);

private:
    void cb_cont_clicked();
    QLabel* st_state;
    QLabel* st_date;
    QLabel* p_2;
    QPushButton* cb_cont;
    QPushButton* cb_exit;
};

} // namespace shell
