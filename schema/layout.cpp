#include "layout.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace schema {
namespace {

// Where the state's tables are laid out, for the head of its DDL scripts.
constexpr const char* kStateLayouts = "schema/tables.txt, schema/older_tables.txt,\n"
                                      "-- transfers/stages/school_layouts.txt and transfers/village/village_tables.txt";

// Splits at runs of whitespace, so a blank line gives an empty vector and no word is ever empty.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Rebuilds the type from its parsed parts and compares that with the input, so one spelling
// passes: varchar(11) does, while varchar(011) also parses to length 11 but fails the comparison,
// as does a type without its closing bracket.
bool validType(std::string_view t) {
    TypeParts p = splitType(t);
    if (p.base == "timestamp") return t == "timestamp";
    if (p.base == "varchar" || p.base == "char") return p.length > 0 && t == p.base + "(" + std::to_string(p.length) + ")";
    if (p.base == "numeric")
        return p.length > 0 && t == "numeric(" + std::to_string(p.length) + "," + std::to_string(p.scale) + ")";
    return false;
}

enum class Side { Intermediate, Sqlite, Postgres, Oracle };

// The state's text columns are CHAR(n), as a state's server has them: Oracle and PostgreSQL pad a
// shorter value with blanks to the width, SQLite keeps it as written.
std::string sqlType(const ColumnLayout& c, Side side) {
    if (side == Side::Intermediate) return c.type;
    // The state type the layout names (its own, or the one the type implies).
    TypeParts p = splitType(oracleType(c));
    std::string n = std::to_string(p.length);
    if (p.base == "NUMBER")
        return (side == Side::Oracle ? "NUMBER(" : "NUMERIC(") + n + "," + std::to_string(p.scale) + ")";
    if (p.base == "CHAR") return "CHAR(" + n + ")";
    if (p.base == "DATE") return side == Side::Oracle ? "DATE" : "TIMESTAMP";
    return oracleType(c);
}

// One CREATE TABLE; the state's sides write upper-case names and the state's types.
std::string createTable(const TableLayout& t, Side side) {
    bool state = side != Side::Intermediate;
    auto name = [&](const std::string& n) { return state ? upper(n) : n; };
    std::string o = "CREATE TABLE " + name(t.name) + " (\n";
    for (const auto& c : t.columns) {
        if (!state && c.added) continue;
        o += "  " + name(c.name) + " " + sqlType(c, side);
        if (c.notNull) o += " NOT NULL";
        o += ",\n";
    }
    o += "  PRIMARY KEY (";
    for (size_t i = 0; i < t.key.size(); ++i) o += (i ? ", " : "") + name(t.key[i]);
    o += ")\n);\n";
    return o;
}

std::string stateHead(const char* server) {
    return std::string("-- The tables of the state database that the program reads and writes, ") + server +
           ",\n-- generated from the layouts " + kStateLayouts + ".\n";
}

std::string createTables(const std::vector<TableLayout>& tables, Side side) {
    std::string o;
    for (const auto& t : tables) o += createTable(t, side);
    return o;
}

} // namespace

std::string upper(std::string_view s) {
    std::string o(s);
    // std::toupper is undefined for negative values other than EOF, which a plain char above 127
    // can be; hence the cast.
    for (char& c : o) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return o;
}

// Compares case-sensitively and returns the first match, or null. The pointer refers into columns,
// so it dangles once that vector reallocates.
const ColumnLayout* TableLayout::column(std::string_view n) const {
    for (const auto& c : columns)
        if (c.name == n) return &c;
    return nullptr;
}

TypeParts splitType(std::string_view t) {
    TypeParts p;
    size_t open = t.find('(');
    p.base = std::string(t.substr(0, open));
    if (open == std::string_view::npos) return p;
    std::string inner(t.substr(open + 1));
    // For numeric(4,0) inner is "4,0)": atoi stops at the comma and gives 4, then the second call
    // reads 0 behind it. Without a comma the scale stays 0.
    p.length = std::atoi(inner.c_str());
    size_t comma = inner.find(',');
    if (comma != std::string::npos) p.scale = std::atoi(inner.c_str() + comma + 1);
    return p;
}

bool isText(std::string_view type) {
    std::string b = splitType(type).base;
    return b == "varchar" || b == "char";
}

std::string oracleType(std::string_view type) {
    TypeParts p = splitType(type);
    if (p.base == "varchar" || p.base == "char") return "CHAR(" + std::to_string(p.length) + ")";
    if (p.base == "numeric") return "NUMBER(" + std::to_string(p.length) + "," + std::to_string(p.scale) + ")";
    return "DATE";
}

std::string oracleType(const ColumnLayout& c) { return c.oracle ? *c.oracle : oracleType(c.type); }

// A failure returns at once and leaves the tables read so far in out, so callers must not use out
// unless the result is true.
bool parseLayout(std::string_view text, std::vector<TableLayout>& out, std::string& error) {
    out.clear();
    int n = 0;
    std::istringstream in{std::string(text)};
    auto fail = [&](const std::string& what) {
        error = "tables.txt, line " + std::to_string(n) + ": " + what;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        ++n;
        auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "table") {
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "created"))
                return fail("expected 'table <name> [created]'");
            out.push_back({w[1], w.size() == 3, {}, {}});
            continue;
        }
        if (out.empty()) return fail("expected 'table' first");
        // Fetched anew for each line, because adding a table may reallocate out and invalidate an
        // older reference.
        TableLayout& t = out.back();
        if (w[0] == "key") {
            // A second key line for the same table replaces the first instead of extending it.
            t.key.assign(w.begin() + 1, w.end());
        } else if (w[0] == "col") {
            if (w.size() < 3 || !validType(w[2])) return fail("expected 'col <name> <type> ...' with a known type");
            ColumnLayout c;
            c.name = w[1];
            c.type = w[2];
            // Attributes may come in any order. The values after default= and oracle= start at
            // offsets 8 and 7, the lengths of those prefixes, and cannot contain whitespace
            // because words has already split there.
            for (size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "notnull") c.notNull = true;
                else if (w[i] == "added") c.added = true;
                else if (w[i].rfind("default=", 0) == 0) c.def = w[i].substr(8);
                else if (w[i].rfind("oracle=", 0) == 0) c.oracle = w[i].substr(7);
                else return fail("unknown column attribute '" + w[i] + "'");
            }
            t.columns.push_back(std::move(c));
        } else {
            return fail("expected 'table', 'key' or 'col'");
        }
    }
    // Keys are checked last because a key line may stand before the col lines it names.
    for (const auto& t : out) {
        if (t.key.empty()) return fail("table " + t.name + " has no key");
        for (const auto& k : t.key)
            if (!t.column(k) || !t.column(k)->notNull) return fail("key column " + t.name + "." + k + " is no not-null column");
    }
    return true;
}

std::string intermediateDdl(const std::vector<TableLayout>& tables) {
    std::string o = "-- The intermediate database as an older file holds it, before the console brings it up to date\n"
                    "-- (generated from schema/tables.txt).\n";
    for (const auto& t : tables)
        if (!t.created) o += createTable(t, Side::Intermediate);
    return o;
}

std::string stateDdlSqlite(const std::vector<TableLayout>& tables) {
    return stateHead("SQLite") + createTables(tables, Side::Sqlite);
}

std::string stateDdlPostgres(const std::vector<TableLayout>& tables) {
    return stateHead("PostgreSQL") +
           "-- Unquoted names fold to lower case; text is CHAR, padded with blanks to its width.\n" +
           createTables(tables, Side::Postgres);
}

std::string stateDdlOracle(const std::vector<TableLayout>& tables) {
    return stateHead("Oracle") +
           "-- Text is CHAR, padded with blanks to its width. DBA_USERS, which the console reads too, is\n"
           "-- the server's own dictionary view.\n" +
           createTables(tables, Side::Oracle);
}

} // namespace schema
