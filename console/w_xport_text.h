#pragma once
// What the files of w_xport share; only they include it.
#include <QComboBox>
#include <QString>

#include <string>

namespace console {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

// A sorted list keeps its items in ascending order of the text, whatever the order of insertion.
inline void addSorted(QComboBox* c, const QString& item) {
    int i = 0;
    while (i < c->count() && c->itemText(i) < item) ++i;
    c->insertItem(i, item);
}

} // namespace console
