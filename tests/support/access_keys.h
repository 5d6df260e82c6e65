#pragma once
// The access keys (Alt and a letter) a window shows, for tests: which controls each letter goes to.
#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testui {

// The letters that two or more controls of a window share, one line each naming them in the order
// of their names (none when every letter belongs to one control). The controls are the window's buttons, check boxes, radio
// buttons, group boxes and the labels that give their letter to a buddy, hidden ones too, with its
// menu bar's items; each drop-down menu's items are a window of their own. (A label without a
// buddy shows its ampersand and has no letter.)
inline std::vector<std::string> accessKeyFaults(QWidget& window) {
    std::vector<std::string> faults;
    auto name = [](const QObject* o, const QString& text) {
        return (o->objectName().isEmpty() ? "\"" + text + "\"" : o->objectName()).toStdString();
    };
    auto check = [&](const std::string& scope, const std::vector<std::pair<std::string, QString>>& captions) {
        std::map<QString, std::vector<std::string>> owners;
        for (const auto& [owner, text] : captions) {
            QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) owners[key.toString()].push_back(owner);
        }
        for (auto& [key, who] : owners) {
            if (who.size() < 2) continue;
            std::sort(who.begin(), who.end());
            std::string line = scope + ": " + key.toStdString() + " is shared by";
            for (const std::string& w : who) line += " " + w;
            faults.push_back(line);
        }
    };

    const std::string scope = window.objectName().toStdString();
    std::vector<std::pair<std::string, QString>> captions;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) captions.emplace_back(name(b, b->text()), b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) captions.emplace_back(name(g, g->title()), g->title());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            captions.emplace_back(name(l, l->text()), l->text());
        else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) captions.emplace_back(name(a, a->text()), a->text());
        }
    }
    check(scope, captions);
    for (QMenu* m : window.findChildren<QMenu*>()) {
        std::vector<std::pair<std::string, QString>> items;
        for (QAction* a : m->actions())
            if (!a->isSeparator()) items.emplace_back(name(a, a->text()), a->text());
        check(scope + " > " + name(m, m->title()), items);
    }
    return faults;
}

} // namespace testui
