#pragma once
// The school rows the refusal and destination-rule tests copy: KOREL_SCHOOL (schcd, ac_year, schname,
// n, m), keyed by school and year, its names at the destination's full width, and the definition that
// copies it in either direction as the stored definitions are written.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/pipeline/definition.h"

namespace school_rows {

// A source row: its key is schcd (the row's number unless changed) and the year.
struct Row {
    int key;
    std::optional<std::string> name; // nullopt: NULL
    long long n, m;
    bool rawName = false; // name is bytes written as a blob cast to text (not valid UTF-8)
};

inline constexpr int kRows = 250;

inline std::string code(int i) {
    char c[16];
    std::snprintf(c, sizeof c, "2801%07d", i);
    return c;
}

// A good row's name at the destination column's full width: 32 of the letters \u0915 \u093e \u092e in
// turn, then the row's number in three Devanagari digits. 35 characters, 105 bytes of UTF-8: within
// the source's VARCHAR(100), which counts characters.
inline std::string fullWidthName(int i) {
    static const char* const letters[] = {"\u0915", "\u093e", "\u092e"};
    static const char* const digits[] = {"\u0966", "\u0967", "\u0968", "\u0969", "\u096a",
                                         "\u096b", "\u096c", "\u096d", "\u096e", "\u096f"};
    std::string name;
    for (int k = 0; k < 32; ++k) name += letters[k % 3];
    for (int d : {i / 100 % 10, i / 10 % 10, i % 10}) name += digits[d];
    return name;
}

// kRows good rows: key i, its full-width name, n = i % 900, m = i.
inline std::vector<Row> goodRows() {
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back({i, fullWidthName(i), i % 900, i});
    return rows;
}

inline std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02X", c), out += b;
    return out;
}

// One statement inserting every row: a state's server takes it in one request.
inline std::string insertAll(const std::vector<Row>& rows) {
    std::string sql = "INSERT INTO KOREL_SCHOOL (schcd, ac_year, schname, n, m) VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::string name = !r.name ? "NULL" : r.rawName ? "CAST(X'" + hex(*r.name) + "' AS TEXT)" : "'" + *r.name + "'";
        sql += (i ? ", " : "") + std::string("('") + code(r.key) + "', '2009-10', " + name + ", " + std::to_string(r.n) +
               ", " + std::to_string(r.m) + ")";
    }
    return sql + ";\n";
}

// The source's table, and the destination's as a state's database administrator makes it: a name of
// at most 35 characters that must be given, n below 1000.
inline const char* const kSourceTable =
    "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
    "schname VARCHAR(100), n NUMERIC(12,0), m NUMERIC(12,0));\n";
inline const char* const kDestinationTable =
    "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
    "schname VARCHAR(35) NOT NULL, n NUMERIC(6,0), m INTEGER, CHECK (n < 1000), "
    "PRIMARY KEY (schcd, ac_year));\n";

// The definition of the copy, as the stored ones are written: the state's side in upper case.
inline rt::pipe::Definition definition(bool exporting, bool integerM, int commit) {
    rt::pipe::Definition d;
    d.name = "p_zup_school_data_refusals";
    d.keyname = d.sourceTable = exporting ? "KOREL_SCHOOL" : "korel_school";
    d.destinationTable = exporting ? "korel_school" : "KOREL_SCHOOL";
    d.retrieval.table = "korel_school";
    struct C {
        const char* name;
        const char* type;
        std::string sourceType, destinationType;
        bool key;
    } cols[] = {
        {"schcd", "char", "CHAR(11)", "varchar(11)", true},
        {"ac_year", "char", "CHAR(7)", "varchar(7)", true},
        {"schname", "char", "VARCHAR2(100)", "varchar(35)", false},
        {"n", "decimal", "NUMBER(12,0)", "numeric(6,0)", false},
        {"m", "decimal", "NUMBER(12,0)", integerM ? "integer" : "numeric(12,0)", false},
    };
    for (const C& c : cols) {
        d.source.push_back({c.type, c.name, c.sourceType, c.key, true, {}, {}});
        d.destination.push_back({c.type, c.name, c.destinationType, c.key, true, {}, {}});
        d.retrieval.columns.push_back(std::string("korel_school.") + c.name);
    }
    d.commit = commit;
    d.errors = 100;
    return d;
}

} // namespace school_rows
