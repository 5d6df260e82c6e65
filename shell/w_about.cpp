#include "w_about.h"

#include "about_environment.h"
#include "f_center_screen.h"
#include "info_layout.h"
#include "runtime/script/window.h"

namespace shell {

w_about::w_about(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("w_about");
    setWindowTitle("About");
    silverBackground(*this);

    cb_2 = new QPushButton("&Development Team", this);
    cb_2->setObjectName("cb_2");
    QLabel* st_5 = infoLabel(this, "st_5", "For information contact:  ");
    cb_1 = new QPushButton("&Memory", this);
    cb_1->setObjectName("cb_1");
    // The captions and values have the group as parent, as its grid will hold them.
    QGroupBox* gb_1 = blueGroup(this, "gb_1", "Configuration");
    QLabel* st_4 = infoLabel(gb_1, "st_4", "Screen Width                :");
    QLabel* st_1 = infoLabel(gb_1, "st_1", "CPU Type                     :");
    st_width = valueField(gb_1, "st_width");
    st_height = valueField(gb_1, "st_height");
    st_colors = valueField(gb_1, "st_colors");
    st_pbver = valueField(gb_1, "st_pbver");
    st_ostype = valueField(gb_1, "st_ostype");
    st_cpu_type = valueField(gb_1, "st_cpu_type");
    QPlainTextEdit* mle_about = contactBox(this);
    QLabel* st_conv_memory = infoLabel(gb_1, "st_conv_memory", "Trelvic Version   :");
    cb_ok = new QPushButton("OK", this);
    cb_ok->setObjectName("cb_ok");
    cb_ok->setDefault(true);
    QLabel* st_mode = infoLabel(gb_1, "st_mode", "Windows Mode             :");
    QLabel* st_2 = infoLabel(gb_1, "st_2", "Screen height                :");
    QLabel* st_3 = infoLabel(gb_1, "st_3", "Number of Colors           :");
    // Keeps the contact box out of the tab chain, which then runs over the three buttons alone.
    mle_about->setFocusPolicy(Qt::NoFocus);
    setTabOrder(cb_2, cb_1);
    setTabOrder(cb_1, cb_ok);

    // The rows appear in this order, not in the order of creation, and cb_ok comes last to stand
    // apart at the right.
    layoutInfoWindow(*this, st_5, mle_about, gb_1,
                     {{st_1, st_cpu_type}, {st_mode, st_ostype}, {st_conv_memory, st_pbver}, {st_3, st_colors},
                      {st_2, st_height}, {st_4, st_width}},
                     {cb_2, cb_1, cb_ok});

    connect(cb_2, &QPushButton::clicked, this, [this] { rt::openWindow("w_devteam", this); });
    connect(cb_1, &QPushButton::clicked, this, [this] { rt::openWindow("w_freemem", this); });
    connect(cb_ok, &QPushButton::clicked, this, &QDialog::close);

    // Open event.
    adjustSize();
    // Centring uses the window's height and width, so the size is settled first; the texts set
    // below cannot change it.
    setFixedSize(size());
    f_center_screen(*this);
    AboutTexts t = aboutTexts(readAboutRecord());
    st_cpu_type->setText(QString::fromStdString(t.cpu));
    st_ostype->setText(QString::fromStdString(t.os));
    st_pbver->setText(QString::fromStdString(t.runtime));
    st_colors->setText(QString::fromStdString(t.colors));
    st_height->setText(QString::fromStdString(t.height));
    st_width->setText(QString::fromStdString(t.width));
    cb_2->setFocus();
}

} // namespace shell
