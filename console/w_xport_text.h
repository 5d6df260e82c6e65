#pragma once
// What the files of w_xport share; only they include it.
#include <QComboBox>
#include <QString>

#include <string>

namespace console {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

// A sorted list keeps its items in ascending order of the text, whatever the order of insertion.
// Adding an item chooses none: a list shows no choice until one is made.
inline void addSorted(QComboBox* c, const QString& item) {
    int i = 0;
    while (i < c->count() && c->itemText(i) < item) ++i;
    const int current = c->currentIndex();
    c->insertItem(i, item);
    c->setCurrentIndex(current < 0 ? -1 : (current >= i ? current + 1 : current));
}

} // namespace console
