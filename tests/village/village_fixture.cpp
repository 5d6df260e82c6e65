/*
 * Makes village rows by a fixed rule, so the same row number, column and year give the same value
 * on each run. Writing and reading both go by a table's layout: fill binds one computed value to
 * each column, and rowsOf reads those columns back as text that can be compared. Database errors
 * show up as test failures through the transaction's SQLCode, so callers need a connected
 * transaction inside a running test.
 */
#include "village_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pipelines/definitions.h"
#include "runtime/core/builtins.h"
#include "runtime/core/library.h"
#include "support/stored_libraries.h"
#include "transfers/village/make_definitions.h"


namespace vfx {

const std::vector<schema::TableLayout>& tables() { return village::villageTables(); }

namespace {

// Villages lie in turn in district 0901 and 0902.
std::string villageCode(int n) {
    // Row 0 gives 090101001 and row 1 gives 090201002. The number has three digits, so n must stay
    // below 999: a fourth digit would wrap the unsigned pad length.
    std::string digits = std::to_string(1 + n);
    return (n % 2 ? "090201" : "090101") + std::string(3 - digits.size(), '0') + digits;
}

// A value for column c of row n that fits its type.
rt::Value valueOf(const schema::ColumnLayout& c, int n, int column, const std::string& year) {
    if (c.name == "vilcd") return villageCode(n);
    if (c.name == "ac_year") return year;
    // The village and year columns are answered before this, so they hold values even in rows 4, 9
    // and 14, where the other nullable columns are null.
    if (!c.notNull && n % 5 == 4) return {};
    schema::TypeParts p = schema::splitType(c.type);
    if (schema::isText(c.type)) {
        // A third in Devanagari at the full width of the column in characters, a third with quotes.
        if (n % 3 == 0) {
            std::string s;
            // The width counts characters, not bytes: 6 characters here take 14 bytes in UTF-8. A
            // blank in last place becomes a full stop, so the text never ends in a blank.
            for (int k = 0; k < p.length; ++k) s += k % 3 == 2 ? " " : k % 3 ? "\u093e" : "\u0917";
            if (s.back() == ' ') s.back() = '.';
            return s;
        }
        std::string plain = rt::lower(c.name).substr(0, 3) + " " + std::to_string(n) + "-" + year;
        return n % 3 == 1 ? "'" + plain + "\"" : plain;
    }
    double limit = std::pow(10.0, p.length - p.scale);
    // With length 5 and scale 2 the limit is 1000: row 3, column 4 of a year other than 2009-10
    // gives 21 + 12 + 1 = 34, then 34.3 with the fraction. The fraction stays below 1, so adding
    // it after the remainder cannot reach the limit.
    double v = std::fmod(n * 7.0 + column * 3.0 + (year == "2009-10" ? 0 : 1), limit);
    if (p.scale > 0) v += (n % 10) / 10.0;
    return v;
}

} // namespace

void fill(rt::Transaction& t, const schema::TableLayout& table, int count, const std::string& year) {
    std::string columns, marks;
    for (const auto& c : table.columns) {
        columns += (columns.empty() ? "" : ", ") + c.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    std::string sql = "INSERT INTO " + table.name + " (" + columns + ") VALUES (" + marks + ")";
    for (int n = 0; n < count; ++n) {
        std::vector<rt::Value> row;
        for (size_t i = 0; i < table.columns.size(); ++i)
            row.push_back(valueOf(table.columns[i], n, static_cast<int>(i), year));
        t.execute(sql, row);
        // ASSERT_EQ returns from fill at the first row refused, before the commit, and the caller
        // carries on.
        ASSERT_EQ(t.SQLCode, 0) << sql << "\n" << t.SQLErrText;
    }
    t.commit();
}

Rows rowsOf(rt::Transaction& t, const schema::TableLayout& table, const std::string& year) {
    std::string columns;
    for (const auto& c : table.columns) columns += (columns.empty() ? "" : ", ") + c.name;
    rt::Cursor cur(t, "SELECT " + columns + " FROM " + table.name + " WHERE ac_year = ?");
    cur.open({rt::Value(year)});
    EXPECT_EQ(t.SQLCode, 0) << table.name << ": " << t.SQLErrText;
    Rows rows;
    for (std::vector<rt::Value> row;;) {
        cur.fetch(row);
        // Any code but 0 ends the loop; the check for 100 below tells the normal end of the rows
        // from a failed fetch.
        if (t.SQLCode != 0) break;
        std::string s;
        // A null is spelled out so that it differs from an empty text.
        for (const rt::Value& v : row) s += (v.isNull() ? std::string("<null>") : v.text()) + "|";
        rows.push_back(s);
    }
    EXPECT_EQ(t.SQLCode, 100) << table.name << ": " << t.SQLErrText;
    // The SELECT asks for no order, so sorting is what makes two results comparable.
    std::sort(rows.begin(), rows.end());
    return rows;
}

long count(rt::Transaction& t, const std::string& sql) {
    std::vector<rt::Value> into;
    t.selectInto(sql, {}, into);
    EXPECT_EQ(t.SQLCode, 0) << sql << "\n" << t.SQLErrText;
    return t.SQLCode == 0 && !into.empty() ? static_cast<long>(into[0].number()) : -1;
}

void putLibraries() { testlibs::useStoredLibraries(); }

} // namespace vfx
