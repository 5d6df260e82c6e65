#include "info_layout.h"

#include "contact.h"

namespace shell {

QLabel* infoLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* valueField(QWidget* parent, const char* name) {
    QLabel* l = infoLabel(parent, name, {});
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(160);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    return l;
}

QGroupBox* blueGroup(QWidget* parent, const char* name, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    g->setStyleSheet("QGroupBox::title { color: blue; }");
    return g;
}

QPlainTextEdit* contactBox(QWidget* parent) {
    auto* e = new QPlainTextEdit(kContactText, parent);
    e->setObjectName("mle_about");
    e->setReadOnly(true);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, Qt::white);
    e->setPalette(p);
    e->setFixedHeight(90);
    return e;
}

void silverBackground(QWidget& w) {
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    w.setPalette(p);
}

} // namespace shell
