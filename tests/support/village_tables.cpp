/*
 * Splits the first embedded text into statements and executes them in order until one fails.
 */
#include "village_tables.h"

#include <string_view>
#include <utility>
#include <vector>

#include "schema/statedata.h"

namespace village {

std::vector<std::pair<std::string_view, std::string_view>> tablesSqlTexts();

std::string_view villageTablesSql() { return tablesSqlTexts().front().second; }

bool createVillageTables(rt::Transaction& t, std::string& error) {
    for (const std::string& s : statedata::splitStatements(villageTablesSql())) {
        t.executeImmediate(s);
        if (t.SQLCode != 0) {
            // Quotes just the statement's first line; with no newline, find gives npos and substr
            // keeps it whole.
            error = "village_tables.sql: " + s.substr(0, s.find('\n')) + ": " + t.SQLErrText;
            return false;
        }
    }
    return true;
}

} // namespace village
