#include "w_devteam.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "f_center_screen.h"
#include "pictures.h"
#include "runtime/script/window.h"

namespace shell {
namespace {

QLabel* text(QWidget* parent, const char* name, const QString& t, const QColor& colour) {
    auto* l = new QLabel(t, parent);
    l->setObjectName(name);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QPlainTextEdit* contact(QWidget* parent, const char* name, const char* t) {
    auto* e = new QPlainTextEdit(t, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // Tab goes on to the next box or button rather than into the text.
    e->setTabChangesFocus(true);
    e->setFixedSize(260, 96);
    return e;
}

// Only the text role changes, so the background and selection keep their colours.
void setTextColour(QPlainTextEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, c);
    e->setPalette(p);
}

} // namespace

// The system menu and close button flags let the operator close this window from the title bar as
// well as with Done.
w_devteam::w_devteam(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowCloseButtonHint) {
    setObjectName("w_devteam");
    setWindowTitle("Vanu2001 (Rel 2.0)");
    rt::fillBackground(*this, Qt::white);
    const QColor darkRed(128, 0, 0), blue(0, 0, 255);

    QLabel* st_1 = text(this, "st_1", "Technical support and Development Team", darkRed);
    QFont heading = st_1->font();
    // Sized from the label's own font, so the heading keeps its lead over the other texts: 9
    // points become 13.
    heading.setPointSize(heading.pointSize() + 4);
    heading.setBold(true);
    st_1->setFont(heading);
    mle_3 = contact(this, "mle_3",
                    "Project Coordinator\nSchool Statistics Cell\nTel: +00 000 000 0001\nMail: coordinator@example.org");
    mle_nav1 = contact(this, "mle_nav1",
                       "Systems Analyst\nData Processing Section\nTel: +00 000 000 0002\nMail: analyst@example.org");
    mle_4 = contact(this, "mle_4",
                    "Programmer\nData Processing Section\nTel: +00 000 000 0003\nMail: programmer@example.org");
    QLabel* st_3 = text(this, "st_3", "Concept and vision:", blue);
    QLabel* st_zek = text(this, "st_zek", "Head of the Statistics Office", darkRed);
    auto* p_zek = new QLabel(this);
    p_zek->setObjectName("p_zek");
    p_zek->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p_zek->setPixmap(picture("person"));
    // The size hint covers picture and frame, so it is taken after both are set; once fixed, the
    // label cannot be stretched by the layout.
    p_zek->setFixedSize(p_zek->sizeHint());
    QLabel* st_8 = text(this, "st_8", "Software && updates :", blue);
    st_8->setTextFormat(Qt::PlainText);
    // Replaces the text given at creation. A QLabel without a buddy shows an ampersand as typed,
    // so a single one is enough here.
    st_8->setText("Software & updates :");
    QLabel* st_7 = text(this, "st_7", "Group", blue);
    QLabel* st_6 = text(this, "st_6", "Website", blue);
    QLabel* st_5 = text(this, "st_5", "software.example.org", darkRed);
    QLabel* st_4 = text(this, "st_4", "group.example.org", darkRed);
    QLabel* st_2 = text(this, "st_2", "www.example.org", darkRed);
    cb_proceed = new QPushButton("Done", this);
    cb_proceed->setObjectName("cb_proceed");
    cb_proceed->setDefault(true);
    setTabOrder(mle_3, mle_nav1);
    setTabOrder(mle_nav1, mle_4);
    setTabOrder(mle_4, cb_proceed);
    // Installed before the setFocus at the end, so that the filter sees the first focus too.
    for (QPlainTextEdit* e : {mle_3, mle_nav1, mle_4}) e->installEventFilter(this);

    auto* people = new QVBoxLayout;
    people->addWidget(mle_3);
    people->addWidget(mle_nav1);
    people->addWidget(mle_4);
    auto* vision = new QVBoxLayout;
    vision->addWidget(st_3);
    vision->addWidget(p_zek);
    vision->addWidget(st_zek);
    vision->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(people);
    middle->addLayout(vision);
    auto* web = new QGridLayout;
    // The two arrays pair up by index: entry i of each makes row i, so keep them in step.
    QLabel* captions[] = {st_8, st_7, st_6};
    QLabel* addresses[] = {st_5, st_4, st_2};
    for (int i = 0; i < 3; ++i) {
        web->addWidget(captions[i], i, 0);
        web->addWidget(addresses[i], i, 1);
    }
    auto* box = new QVBoxLayout(this);
    box->addWidget(st_1);
    box->addLayout(middle);
    box->addLayout(web);
    box->addWidget(cb_proceed, 0, Qt::AlignRight);
    connect(cb_proceed, &QPushButton::clicked, this, &QDialog::close);

    // Open event.
    adjustSize();
    setFixedSize(size());
    f_center_screen(*this);
    mle_3->setFocus(); // the first in tab order, so its text turns red at once
}

bool w_devteam::eventFilter(QObject* watched, QEvent* e) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(watched)) {
        if (e->type() == QEvent::FocusIn) setTextColour(edit, QColor(255, 0, 0));
        else if (e->type() == QEvent::FocusOut) setTextColour(edit, QColor(0, 0, 0));
    }
    // The event is passed on, not swallowed, so the box still does its own focus handling.
    return ResponseWindow::eventFilter(watched, e);
}

} // namespace shell
