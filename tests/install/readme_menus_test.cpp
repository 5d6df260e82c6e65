// The README's menu commands against the frame's own menu: every "Menu > Item" the README quotes is
// an item the operator can choose, under that caption, with the shortcut the README gives.
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "shell/m_xport.h"

namespace {

struct Quoted {
    std::string path, shortcut; // shortcut: "" when the README gives none
};

std::vector<Quoted> quotedMenuPaths(const std::string& text) {
    static const QRegularExpression re(R"re("([^"\n]+ > [^"\n]+)"(?: \(((?:Ctrl|Shift|Alt)\+[^)]+|F\d+)\))?)re");
    std::vector<Quoted> out;
    for (auto m = re.globalMatch(QString::fromStdString(text)); m.hasNext();) {
        auto one = m.next();
        out.push_back({one.captured(1).toStdString(), one.captured(2).toStdString()});
    }
    return out;
}

// "Menu > Item" -> shortcut, for the items the operator can choose (shown and enabled), captions
// as the menu shows them (without the & of their access keys).
std::map<std::string, std::string> menuItems() {
    static QMainWindow frame;
    static auto* bar = new shell::m_xport(&frame);
    auto shown = [](const QString& caption) { return QString(caption).remove('&').toStdString(); };
    std::map<std::string, std::string> items;
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                items[shown(top->text()) + " > " + shown(a->text())] = a->shortcut().toString().toStdString();
    }
    return items;
}

TEST(ReadmeMenus, EveryQuotedMenuCommandIsInTheProgramsMenu) {
    std::ifstream in(T4RX_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "no README.md";
    std::stringstream text;
    text << in.rdbuf();
    const auto quoted = quotedMenuPaths(text.str());
    const auto items = menuItems();
    std::vector<std::string> seen;
    for (const Quoted& q : quoted) {
        auto it = items.find(q.path);
        if (it == items.end()) {
            ADD_FAILURE() << "README.md quotes \"" << q.path << "\", which the menu does not have";
            continue;
        }
        if (!q.shortcut.empty()) {
            EXPECT_EQ(q.shortcut, it->second) << "the shortcut of " << q.path;
        }
        seen.push_back(q.path);
    }
    // The commands a first run needs are among them.
    for (const char* needed : {"Export > School data...", "Import > Import School data...", "Database > Show Log...",
                               "Database > Refresh .Db...", "Database > Test Version..."})
        EXPECT_NE(std::find(seen.begin(), seen.end(), needed), seen.end()) << "README.md does not name " << needed;
}

TEST(ReadmeMenus, TheCheckFindsAQuotedItemTheMenuLacks) {
    // The names the README had before: neither is in the menu.
    const auto items = menuItems();
    for (const Quoted& q : quotedMenuPaths(R"(pick "Import > School data" or "Database > View Log" (Ctrl+L))"))
        EXPECT_EQ(items.count(q.path), 0u) << q.path;
    const auto q = quotedMenuPaths(R"("Export > School data..." (Ctrl+S) and "Database > Show Log...")");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].shortcut, "Ctrl+S");
    EXPECT_EQ(items.at(q[0].path), "Ctrl+S");
    EXPECT_EQ(q[1].shortcut, "");
}

} // namespace
