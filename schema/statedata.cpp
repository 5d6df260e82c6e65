#include "statedata.h"

#include <map>

#include <sstream>

namespace statedata {

std::vector<std::pair<std::string_view, std::string_view>> embeddedTexts();

namespace {

bool runScript(rt::Transaction& t, std::string_view name, std::string& error, int* tablesMade) {
    int made = 0;
    if (tablesMade) *tablesMade = 0;
    for (const std::string& s : splitStatements(script(name))) {
        t.executeImmediate(s);
        if (t.SQLCode != 0) {
            error = std::string(name) + ".sql: " + s.substr(0, s.find('\n')) + ": " + t.SQLErrText;
            return false;
        }
        if (s.rfind("CREATE TABLE ", 0) == 0) ++made;
        if (tablesMade) *tablesMade = made;
    }
    return true;
}

} // namespace

std::string_view script(std::string_view name) {
    for (const auto& [n, text] : embeddedTexts())
        if (n == name) return text;
    return {};
}

const std::vector<schema::TableLayout>& tables() {
    // Initialised once, even with concurrent first calls. A failed parse can leave some tables
    // behind, so they are cleared and callers see either the full layout or none.
    static const std::vector<schema::TableLayout> layout = [] {
        std::vector<schema::TableLayout> t;
        std::string error;
        // Built into the program and checked by its tests; fillState reports an empty layout.
        if (!schema::parseLayout(script("tables"), t, error)) t.clear();
        return t;
    }();
    return layout;
}

std::vector<std::string> splitStatements(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line.compare(b, 2, "--") == 0) continue;
        size_t e = line.find_last_not_of(" \t");
        // Looks at the last non-blank character, so blanks after the semicolon do not hide it. A
        // semicolon inside a line does not split.
        bool last = line[e] == ';';
        if (last) line.erase(e);
        if (!cur.empty()) cur += '\n';
        cur += line;
        if (last) {
            // A semicolon alone on its line leaves nothing to run and is dropped.
            if (cur.find_first_not_of(" \t\n") != std::string::npos) out.push_back(cur);
            cur.clear();
        }
    }
    // The last statement may lack its semicolon.
    if (cur.find_first_not_of(" \t\n") != std::string::npos) out.push_back(cur);
    return out;
}

bool createIntermediateTemplate(rt::Transaction& t, std::string& error, int* tablesMade) {
    return runScript(t, "intermediate", error, tablesMade);
}

bool createStateTables(rt::Transaction& t, std::string& error, int* tablesMade) {
    // The script the package ships for a server of the dialect's name; SQLite's for any other.
    static const std::map<std::string, std::string> scripts = {
        {"PostgreSQL", "state_postgres"}, {"Oracle", "state_oracle"}, {"SQLite", "state_sqlite"}};
    auto script = scripts.find(t.dialect().name());
    return runScript(t, script == scripts.end() ? "state_sqlite" : script->second, error, tablesMade);
}

bool createStateExtra(rt::Transaction& t, std::string& error, int* tablesMade) {
    if (tablesMade) *tablesMade = 0;
    // A server's own dictionary view is read there; a table of that name would hide it.
    if (t.dialect().hasUserDictionary()) return true;
    return runScript(t, "state_extra", error, tablesMade);
}

} // namespace statedata
