#include "info_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "contact.h"
#include "runtime/script/window.h"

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
    // palette() gives a copy to change, so nothing turns blue until setPalette puts it back.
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
    rt::fillBackground(w, QColor(192, 192, 192));
}

void layoutInfoWindow(QWidget& w, QLabel* heading, QPlainTextEdit* contact, QGroupBox* group,
                      const std::vector<std::pair<QLabel*, QLabel*>>& rows, const std::vector<QPushButton*>& buttons) {
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto* row = new QHBoxLayout;
    // The stretch comes just before the last button: with three, i = 2 gives 3 == 3, so two stay
    // left and one goes right. An empty list adds none.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i + 1 == buttons.size()) row->addStretch();
        row->addWidget(buttons[i]);
    }
    auto* box = new QVBoxLayout(&w);
    box->addWidget(heading);
    box->addWidget(contact);
    box->addWidget(group);
    box->addLayout(row);
}

} // namespace shell
