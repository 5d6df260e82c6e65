#include "runtime/dialects/generic.h"

#include "runtime/dialects/oracle_forms.h"

namespace rt {

std::string GenericDialect::rewrite(std::string_view sql) const {
    return oracle_forms::limitForRowNum(oracle_forms::coalesceForNvl(sql));
}

// Each "?" stands where the column it fills or meets gives it its type (a value of a VALUES row
// would be taken as text):
//   MERGE INTO t d USING (VALUES (1)) s (one) ON (d.k = ?)
//   WHEN MATCHED THEN UPDATE SET c = ? WHEN NOT MATCHED THEN INSERT (k, c) VALUES (?, ?)
// A table of key columns only has no WHEN MATCHED clause.
std::string GenericDialect::mergeRow(std::string_view table, const std::vector<std::string>& columns,
                                     const std::vector<bool>& key, std::vector<size_t>& params) const {
    std::string on, set, names, values;
    std::vector<size_t> setParams, all;
    params.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string& c = columns[i];
        names += (i ? ", " : "") + c;
        values += i ? ", ?" : "?";
        all.push_back(i);
        if (key[i]) {
            on += (on.empty() ? "" : " AND ") + ("d." + c + " = ?");
            params.push_back(i);
        } else {
            set += (set.empty() ? "" : ", ") + (c + " = ?");
            setParams.push_back(i);
        }
    }
    std::string sql = "MERGE INTO " + std::string(table) + " d USING (VALUES (1)) s (one) ON (" + on + ")";
    if (!set.empty()) sql += " WHEN MATCHED THEN UPDATE SET " + set;
    params.insert(params.end(), setParams.begin(), setParams.end());
    params.insert(params.end(), all.begin(), all.end());
    return sql + " WHEN NOT MATCHED THEN INSERT (" + names + ") VALUES (" + values + ")";
}

// Whatever the server raises for a row refuses that row: a data exception, an integrity constraint,
// a key given twice in one statement, a view's check option, a trigger's own error (which a driver
// gives as its general error, HY000, or with no SQLSTATE of its own). Only what plainly concerns no
// row is a failure of the statement: the statement's form or the rights to run it (class 42), what
// the server does not support (0A), the session and its transaction, the driver and the driver
// manager themselves.
Fault GenericDialect::classify(std::string_view state, long, std::string_view words) const {
    if (connectionException(state) || saysAny(words, {"connection has been lost", "connection lost"}))
        return Fault::ConnectionLost;
    if (state == "42S02" || state == "42S22") return Fault::MissingObject; // no such table, no such column
    if (state == "42S01" || state == "42S21") return Fault::AlreadyThere;  // the table, the column is there
    if (state == "0A000") return Fault::Unsupported;
    if (state.empty() || state == "HY000") return Fault::RowRefused;
    static constexpr std::string_view kNoRow[] = {"42", "0A", "08", "07", "24", "25", "26", "28", "2D",
                                                  "34", "3D", "3F", "40", "HY", "HZ", "IM", "S1"};
    for (std::string_view c : kNoRow)
        if (state.substr(0, 2) == c) return Fault::Statement;
    return Fault::RowRefused;
}

const Dialect& genericDialect() {
    static const GenericDialect d;
    return d;
}

} // namespace rt
