#pragma once
// The rows of the fixed-stage school tables for the tests of their transfers: a few rows for the
// release 1.2 tables the generated state lacks, and what a definition selects on either side, as
// sorted text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "schema/statedata.h"
#include "transfers/stages/release12_layout.h"

namespace schoolrows {

using Rows = std::vector<std::string>; // each row as one text, sorted

// The release 1.2 tables that the exported tables' layout (and so the generated state) lacks.
inline std::vector<schema::TableLayout> extraTables() {
    std::string error;
    std::vector<schema::TableLayout> out;
    for (const auto& t : stages::release12Layouts(error)) {
        bool known = false;
        for (const auto& k : statedata::tables()) known = known || k.name == t.name;
        if (!known) out.push_back(t);
    }
    EXPECT_EQ(out.size(), 14u) << error;
    return out;
}

// A few rows per extra table, for both years: one per school (or district, or cycle). Texts are
// shorter than their columns.
inline std::string extraRows(const std::vector<schema::TableLayout>& tables, const statedata::Summary& s) {
    std::string sql;
    for (const auto& t : tables) {
        const bool bySchool = t.column("schcd") != nullptr;
        const std::vector<std::string>& codes = bySchool ? s.schools : s.districts;
        // Past one commit interval by school; a table of neither schools nor districts is keyed by
        // numbers of one digit.
        const size_t rows = bySchool ? 150 : t.column("distcd") ? codes.size() : 9;
        for (const char* year : {"2009-10", "2010-11"})
            for (size_t i = 0; i < codes.size() && i < rows; ++i) {
                std::string values;
                for (size_t c = 0; c < t.columns.size(); ++c) {
                    const schema::ColumnLayout& col = t.columns[c];
                    std::string v;
                    if (col.name == "schcd" || col.name == "distcd") v = "'" + codes[i] + "'";
                    else if (col.name == "ac_year") v = std::string("'") + year + "'";
                    else if (col.name == "codeid") v = "'1'";
                    else if (schema::splitType(col.type).base == "timestamp") v = "NULL";
                    else if (schema::isText(col.type)) v = "'T" + std::to_string(i) + "'";
                    else if (col.notNull) v = std::to_string(i % 9 + 1); // a key number
                    else v = std::to_string((i * 7 + c) % 90);
                    values += (values.empty() ? "" : ", ") + v;
                }
                sql += "INSERT INTO " + schema::upper(t.name) + " VALUES (" + values + ");\n";
            }
    }
    return sql;
}

inline rt::pipe::Definition definitionOf(std::string_view name) {
    const std::string* text = rt::LibraryList::instance().findDefinition(name);
    rt::pipe::Definition d;
    std::string error;
    EXPECT_TRUE(text && rt::pipe::parseDefinition(name, *text, d, error)) << name << ": " << error;
    return d;
}

// The rows the definition's retrieval selects on t for the year, each as one text, sorted.
inline Rows selectRows(rt::Transaction& t, const rt::pipe::Definition& d, const std::string& year) {
    std::string sql = rt::pipe::selectSql(d.retrieval);
    std::vector<std::string> names;
    rt::sql::replaceHostVariables(sql, names);
    std::vector<rt::Value> in; // the year; a district not given is null (every district)
    for (const std::string& n : names) {
        if (rt::lowerName(n) == "tyear") in.emplace_back(year);
        else in.emplace_back();
    }
    rt::Cursor c(t, sql);
    c.open(in);
    EXPECT_EQ(t.SQLCode, 0) << d.name << ": " << sql << "\n" << t.SQLErrText;
    Rows rows;
    for (std::vector<rt::Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        std::string s;
        for (const rt::Value& v : row) {
            std::string x = v.isNull() ? std::string("<null>") : v.text();
            // The SQLite driver shows a timestamp with milliseconds, PostgreSQL's without.
            if (x.size() == 23 && x[10] == ' ' && x.ends_with(".000")) x.resize(19);
            s += x + "|";
        }
        rows.push_back(s);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace schoolrows
