#include "w_splash.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "f_center_screen.h"
#include "globals.h"
#include "licence_key.h"
#include "pictures.h"
#include "runtime/core/builtins.h"
#include "runtime/script/registry.h"
#include "runtime/script/window.h"

namespace shell {

w_splash::w_splash(QWidget* parent) : ResponseWindow(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("w_splash");
    rt::fillBackground(*this, Qt::white);

    p_2 = new QLabel(this);
    p_2->setObjectName("p_2");
    p_2->setPixmap(picture("c:\\korel2010\\korel2010.bmp"));
    p_2->setAlignment(Qt::AlignCenter);
    st_state = new QLabel(this);
    st_state->setObjectName("st_state");
    st_state->setAlignment(Qt::AlignCenter);
    QFont big = st_state->font();
    // Four points above the default font: 9 becomes 13.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    st_state->setFont(big);
    st_date = new QLabel(this);
    st_date->setObjectName("st_date");
    st_date->setAlignment(Qt::AlignRight);
    cb_cont = new QPushButton("Continue", this);
    cb_cont->setObjectName("cb_cont");
    cb_cont->setDefault(true);
    cb_exit = new QPushButton("E&xit", this);
    cb_exit->setObjectName("cb_exit");
    setTabOrder(cb_cont, cb_exit);

    auto* buttons = new QHBoxLayout;
    // The stretch of 1 gives the date label the spare width, and its right alignment then sets the
    // date next to the buttons.
    buttons->addWidget(st_date, 1);
    buttons->addWidget(cb_cont);
    buttons->addWidget(cb_exit);
    auto* box = new QVBoxLayout(this);
    box->addWidget(p_2);
    box->addWidget(st_state);
    box->addLayout(buttons);

    connect(cb_cont, &QPushButton::clicked, this, &w_splash::cb_cont_clicked);
    connect(cb_exit, &QPushButton::clicked, this, &QDialog::close);

    // Open event.
    adjustSize();
    f_center_screen(*this);
    std::string state; // a missing value leaves the state line empty
    rt::registryGet(kLicenceKey, "StateName", state);
    st_state->setText(QString::fromStdString(rt::trim(state)));
    st_date->setText(QString::fromStdString(app::globals().sdatemodified));
    cb_cont->setFocus();
}

// Passes the splash along as the second argument and doesn't close it; w_show looks it up by
// object name when the sign-on succeeds.
void w_splash::cb_cont_clicked() { rt::openWindow("w_show", this); }

} // namespace shell
