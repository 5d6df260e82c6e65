/*
 * Loads settings from an INI file and uses them to turn script paths and command lines into local
 * ones. The first call of instance reads the file; mapPath and resolveCommand go through it, so
 * either may trigger that load, which also hands the connection limits to setConnectionLimits.
 */
#include "runtime/script/settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <sstream>

#include "runtime/core/builtins.h"

namespace rt {

Settings& Settings::instance() {
    static Settings s = [] {
        Settings d;
        d.load();
        return d;
    }();
    return s;
}

static std::string homeDir() {
    const char* h = std::getenv("HOME");
    return h ? h : "/tmp";
}

void Settings::load() {
    const char* f = std::getenv("T4RX_CONFIG");
    loadFrom(f ? f : homeDir() + "/.config/Korel/t4rx.ini");
}

// Drive folder, programs and connection limits are reset first, so a second load keeps none of
// them from an earlier file.
void Settings::loadFrom(const std::string& file) {
    driveC = homeDir() + "/.local/share/Korel/C";
    programs.clear();
    programs["shutdown.exe"] = {"/sbin/shutdown", "-h", "now"};
    QSettings s(QString::fromStdString(file), QSettings::IniFormat);
    QString c = s.value("paths/drive_c").toString();
    if (!c.isEmpty()) driveC = QDir::cleanPath(c).toStdString();
    s.beginGroup("programs");
    for (const QString& k : s.childKeys()) {
        std::istringstream in(s.value(k).toString().toStdString());
        std::vector<std::string> argv;
        for (std::string w; in >> w;) argv.push_back(w);
        // A blank entry is skipped and leaves the built-in shutdown.exe in place; an entry of that
        // name with words replaces it.
        if (!argv.empty()) programs[lower(k.toStdString())] = argv;
    }
    s.endGroup();
    connection = ConnectionLimits();
    auto seconds = [&](const char* key, int& into) {
        bool ok = false;
        int v = s.value(QString("connection/") + key).toInt(&ok);
        // Missing, non-numeric or negative values keep the default; 0 is accepted.
        if (ok && v >= 0) into = v;
    };
    seconds("login_timeout", connection.loginSeconds);
    seconds("statement_timeout", connection.statementSeconds);
    seconds("busy_timeout", connection.busySeconds);
    seconds("lock_timeout", connection.lockSeconds);
    const std::string journal = lower(s.value("connection/journal").toString().trimmed().toStdString());
    if (journal == "rollback") connection.journal = Journal::Rollback;
    else if (journal == "wal") connection.journal = Journal::Wal;
    const std::string postgres = lower(s.value("connection/postgresql").toString().trimmed().toStdString());
    if (postgres == "odbc") connection.postgres = PostgresReach::Odbc;
    setConnectionLimits(connection);
}

std::string mapPath(std::string_view p) {
    std::string s(p);
    std::string base = Settings::instance().driveC;
    if (s.size() >= 2 && s[1] == ':') {
        char d = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        // Other drives are siblings of the C folder: with driveC /srv/C, d:\data\a.txt becomes
        // /srv/C/../D/data/a.txt, which cleanPath reduces to /srv/D/data/a.txt.
        if (d != 'C') base = base + "/../" + std::string(1, d);
        s = s.substr(2);
    }
    for (char& c : s)
        if (c == '\\') c = '/';
    while (!s.empty() && s.front() == '/') s.erase(s.begin());
    return QDir::cleanPath(QString::fromStdString(base + "/" + s)).toStdString();
}

std::string safeFileNamePart(std::string_view part) {
    std::string out;
    for (char c : part) {
        // Without the cast, bytes from 128 up could be negative and count as control characters;
        // with it UTF-8 letters pass unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        bool bad = u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                   c == '>' || c == '|';
        out += bad ? '_' : c;
    }
    // These two names mean folders, so their dots are replaced as well: .. becomes two
    // underscores.
    if (out == "." || out == "..") out = std::string(out.size(), '_');
    return out;
}

std::vector<std::string> resolveCommand(std::string_view command) {
    std::istringstream in{std::string(command)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return {};
    auto& progs = Settings::instance().programs;
    auto it = progs.find(lower(words[0]));
    // The configured words replace the whole command, so arguments from the script are dropped:
    // shutdown.exe -r gives /sbin/shutdown -h now by default.
    if (it != progs.end()) return it->second;
    if (!words[0].empty() && words[0][0] == '/') return words;
    // A name neither configured nor absolute yields no words, which QtDialogs::run reports as -1.
    return {};
}

} // namespace rt
