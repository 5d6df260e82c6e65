#pragma once
// The export that the kill test interrupts: a school table of 33 columns (two key columns, a name in
// Devanagari at the full width of its column, 30 counts) copied by year from the state (KOREL_KILL)
// into the intermediate database (korel_kill), committing every 100 rows. Shared by the test and the program it kills.
#include <cctype>
#include <string>

#include "runtime/pipeline/definition.h"

namespace killexport {

inline constexpr int kRows = 60000;
inline constexpr int kCommit = 100;
inline constexpr int kCounts = 30;
inline constexpr const char* kYear = "2009-10";

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline std::string columnList() {
    std::string s = "schcd, ac_year, schname";
    for (int i = 1; i <= kCounts; ++i) s += ", n" + std::to_string(i);
    return s;
}

// The table on either side (the state writes its names in upper case).
inline std::string createTable(const std::string& name) {
    bool state = name == upper(name);
    std::string sql = "CREATE TABLE " + name + " (schcd " + (state ? "CHAR(11)" : "varchar(11)") + " NOT NULL, ac_year " +
                      (state ? "CHAR(7)" : "varchar(7)") + " NOT NULL, schname " + (state ? "CHAR(35)" : "varchar(35)");
    for (int i = 1; i <= kCounts; ++i) sql += ", n" + std::to_string(i) + " NUMERIC(6,0)";
    return sql + ", PRIMARY KEY (schcd, ac_year))";
}

// Fills the state's table with kRows rows of the year in one statement, in PostgreSQL's words or SQLite's.
inline std::string fillSql(bool postgres) {
    std::string code = postgres ? "'28' || lpad(i::text, 9, '0')" : "printf('28%09d', i)";
    // The name in Devanagari at the full width of its column in characters: words, then the row's number.
    std::string words;
    for (int w = 0; w < 4; ++w) words += "\u0935\u093f\u0926\u094d\u092f\u093e\u0932\u092f "; // 9 characters each
    std::string number = postgres ? "i::text" : "i";
    std::string values = code + ", '" + kYear + "', substr('" + words + "', 1, 35 - length(" + number + ")) || " + number;
    for (int k = 1; k <= kCounts; ++k) values += ", (i * " + std::to_string(k) + ") % 100000";
    std::string n = std::to_string(kRows);
    if (postgres)
        return "INSERT INTO KOREL_KILL SELECT " + values + " FROM generate_series(1, " + n + ") i";
    return "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
           ") INSERT INTO KOREL_KILL SELECT " + values + " FROM s";
}

inline rt::pipe::Definition definition() {
    rt::pipe::Definition d;
    d.name = "p_zup_kill_data_todb_2010";
    d.sourceConnect = "Oracle10";
    d.destinationConnect = "T4rxport";
    d.keyname = d.destinationTable = d.retrieval.table = "korel_kill";
    d.sourceTable = "KOREL_KILL";
    d.commit = d.errors = kCommit;
    auto add = [&](const std::string& name, bool text, int size, bool key) {
        std::string n = std::to_string(size);
        d.source.push_back({text ? "char" : "decimal", upper(name), text ? "CHAR(" + n + ")" : "NUMBER(" + n + ",0)", key,
                            !key, {}, {}});
        rt::pipe::Column c{text ? "varchar" : "decimal", name, text ? "varchar(" + n + ")" : "numeric(" + n + ",0)", key,
                           !key, {}, {}};
        if (key) c.initialValue = "spaces";
        d.destination.push_back(c);
        d.retrieval.columns.push_back("korel_kill." + name);
    };
    add("schcd", true, 11, true);
    add("ac_year", true, 7, true);
    add("schname", true, 35, false);
    for (int i = 1; i <= kCounts; ++i) add("n" + std::to_string(i), false, 6, false);
    d.retrieval.where = {{"\"KOREL_KILL\".\"AC_YEAR\"", "=", ":TYear", nullptr, ""}};
    d.arguments = {{"TYear", "String"}};
    d.retrieval.args = {{"TYear", "string"}};
    return d;
}

} // namespace killexport
