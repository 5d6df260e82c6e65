#pragma once
// The layout of the exported tables (schema/tables.txt): each table's columns in order with their
// intermediate-database types, its key, and what the console adds to an older intermediate file.
// From it come the intermediate template's DDL, the state server's DDL and the stored definitions.
// Pure data and functions, any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace schema {

struct ColumnLayout {
    std::string name;                   // lower case
    std::string type;                   // varchar(n), char(n), numeric(p,s), timestamp
    bool notNull = false;
    std::optional<std::string> def;     // column default in the intermediate database
    bool added = false;                 // the console adds it to an existing intermediate table
    std::optional<std::string> oracle;  // state type where it is not the one the type implies
};

struct TableLayout {
    std::string name;                   // lower case
    bool created = false;               // the console creates it in the intermediate database
    std::vector<std::string> key;       // primary key columns, in order
    std::vector<ColumnLayout> columns;
    const ColumnLayout* column(std::string_view name) const;
};

// Reads tables.txt. On failure returns false with error naming the line.
bool parseLayout(std::string_view text, std::vector<TableLayout>& out, std::string& error);

// Parts of a type "varchar(11)" / "numeric(4,0)" / "timestamp".
struct TypeParts {
    std::string base;   // varchar, char, numeric, timestamp
    int length = 0;     // width of text, precision of numbers
    int scale = 0;
};
TypeParts splitType(std::string_view type);
bool isText(std::string_view type);

// The state server's type of a column: CHAR(n), NUMBER(p,s) or DATE (or its oracle= type).
std::string oracleType(std::string_view type);
std::string oracleType(const ColumnLayout& c);

// DDL scripts; statements end with ';' at a line end.
// The intermediate template as an older file has it, before the console's table creation: without
// the created tables and the added columns.
std::string intermediateDdl(const std::vector<TableLayout>& tables);
// The state server's tables with upper-case names, for SQLite, PostgreSQL and Oracle (unquoted
// names, which PostgreSQL folds to lower case and Oracle to upper case; text as CHAR(n), which
// PostgreSQL and Oracle pad with blanks and SQLite keeps as written; numbers as NUMBER(p,s) and
// dates as DATE on Oracle).
std::string stateDdlSqlite(const std::vector<TableLayout>& tables);
std::string stateDdlPostgres(const std::vector<TableLayout>& tables);
std::string stateDdlOracle(const std::vector<TableLayout>& tables);

std::string upper(std::string_view s);

} // namespace schema
