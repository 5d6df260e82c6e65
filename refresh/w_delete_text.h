#pragma once
// What the files of w_delete share; only they include it.
#include <QString>

#include <string>

namespace refresh {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& q) { return q.toStdString(); }

} // namespace refresh
