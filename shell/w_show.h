#pragma once
// The sign-on: connects tran_orcl with the typed connect string, user name and password, remembers
// them (or clears them) in the registry after a successful connection, opens the frame and closes
// itself and the splash. GUI thread only.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "runtime/script/response_window.h"
#include "runtime/script/events.h"

namespace shell {

class w_show : public rt::ResponseWindow, public rt::EventReceiver {
public:
    explicit w_show(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ue_postopen();
    void cb_ok_clicked();

    QGroupBox* gb_1;
    QLabel *st_srvrname, *st_uname, *st_3;
    QLineEdit *sle_srvrname, *sle_uname, *sle_pass;
    QPushButton *cb_ok, *cb_cancel;
    QCheckBox* cbx_remember;
};

} // namespace shell
