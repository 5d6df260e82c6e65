/*
 * Finds the script by name among the embedded texts and executes it one line at a time, stopping
 * at the first statement the database refuses.
 */
#include "vanu2k_tables.h"

#include <sstream>
#include <utility>
#include <vector>

namespace refresh {

std::vector<std::pair<std::string_view, std::string_view>> embeddedTexts();

std::string_view vanu2kTablesScript() {
    for (const auto& [name, text] : embeddedTexts())
        if (name == "vanu2k_tables") return text;
    return {};
}

bool createVanu2kTables(rt::Transaction& t, std::string& error) {
    std::istringstream in{std::string(vanu2kTablesScript())};
    for (std::string line; std::getline(in, line);) {
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line.compare(b, 2, "--") == 0) continue;
        // The semicolon is trimmed with the blanks: for "  AB; " b is 2, e is 3, and "AB" is
        // executed.
        size_t e = line.find_last_not_of(" \t\r;");
        std::string stmt = line.substr(b, e - b + 1);
        t.executeImmediate(stmt);
        if (t.SQLCode != 0) {
            error = stmt + ": " + t.SQLErrText;
            return false;
        }
    }
    return true;
}

} // namespace refresh
