/*
 * Maps registry-style key paths onto QSettings and reads or writes one value per call. The public
 * functions go through get and set, which turn the key into a place, enter its group and settle
 * the value's spelling before touching it; the string and binary setters differ in the variant
 * type they store.
 */
#include "runtime/script/registry.h"

#include <QSettings>

#include "runtime/core/builtins.h"

namespace rt {
namespace {

// HKEY_CURRENT_USER\Software\<org>\<app>[\sub...] -> QSettings(org, app) and a group for sub keys.
struct Place {
    QString org, app, group;
};

// The leading hive and Software parts are optional and empty parts are skipped:
// HKEY_CURRENT_USER\Software\A\B\Sub\Deep gives org A, app B, group sub/deep. A missing org or app
// gets its default.
Place place(std::string_view key) {
    QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    QStringList parts = k.split('\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().startsWith("HKEY_", Qt::CaseInsensitive)) parts.removeFirst();
    if (!parts.isEmpty() && parts.front().compare("Software", Qt::CaseInsensitive) == 0) parts.removeFirst();
    Place p;
    p.org = parts.value(0, "Korel");
    p.app = parts.value(1, "Licence2002");
    // One spelling per key on disk, whatever case the scripts use.
    if (p.org.compare("korel", Qt::CaseInsensitive) == 0) p.org = "Korel";
    if (p.app.compare("licence2002", Qt::CaseInsensitive) == 0) p.app = "Licence2002";
    p.group = parts.mid(2).join('/').toLower();
    return p;
}

// The stored spelling of a value name, or the name itself when none is stored yet.
QString storedName(QSettings& s, std::string_view name) {
    QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // childKeys lists the current group only, so the group must be entered first. Reusing the
    // stored spelling makes a write replace the value instead of adding a twin that differs in
    // case.
    for (const QString& k : s.childKeys())
        if (k.compare(n, Qt::CaseInsensitive) == 0) return k;
    return n;
}

} // namespace

static bool get(std::string_view key, std::string_view valueName, QVariant& out) {
    Place p = place(key);
    QSettings s(p.org, p.app);
    if (!p.group.isEmpty()) s.beginGroup(p.group);
    QString n = storedName(s, valueName);
    if (!s.contains(n)) return false;
    out = s.value(n);
    return true;
}

static bool set(std::string_view key, std::string_view valueName, const QVariant& v) {
    Place p = place(key);
    QSettings s(p.org, p.app);
    if (!p.group.isEmpty()) s.beginGroup(p.group);
    s.setValue(storedName(s, valueName), v);
    // Writes out now, so that status can report a failed write to the caller.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool registryGet(std::string_view key, std::string_view valueName, std::string& out) {
    QVariant v;
    if (!get(key, valueName, v)) return false;
    out = v.toString().toStdString();
    return true;
}

bool registrySet(std::string_view key, std::string_view valueName, const std::string& value) {
    return set(key, valueName, QString::fromStdString(value));
}

bool registryGetBinary(std::string_view key, std::string_view valueName, std::string& out, bool& isBinary) {
    QVariant v;
    if (!get(key, valueName, v)) return false;
    // The stored type tells the two forms apart; a string value is still returned, with isBinary
    // false.
    isBinary = v.typeId() == QMetaType::QByteArray;
    out = isBinary ? v.toByteArray().toStdString() : v.toString().toStdString();
    return true;
}

bool registrySetBinary(std::string_view key, std::string_view valueName, const std::string& bytes) {
    return set(key, valueName, QByteArray::fromStdString(bytes));
}

} // namespace rt
