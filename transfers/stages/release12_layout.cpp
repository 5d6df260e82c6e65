/*
 * Builds the layout of each table in kSchoolTables, in that order, from three texts. A table named
 * in the last-column text gets its exported layout cut after that column; one not named there is
 * taken whole from the third text. Entries are struck off the last-column map as they are used, so
 * what is left over exposes names that match no stage. Every failure returns an empty vector,
 * never a partial list.
 */
#include "release12_layout.h"

#include <map>
#include <sstream>
#include <utility>

#include "runtime/core/builtins.h"
#include "school_tables.h"

namespace stages {

// schema/tables.txt, release12_tables.txt and school_layouts.txt, by file name.
std::vector<std::pair<std::string_view, std::string_view>> release12Texts();

namespace {

// release12_tables.txt: each table with the last column a release 1.2 file holds of it.
bool readLastColumns(std::string_view text, std::map<std::string, std::string>& out, std::string& error) {
    // Braces, since parentheses here would declare a function instead of a stream.
    std::istringstream in{std::string(text)};
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        std::istringstream words(line);
        std::string table, column, more;
        if (!(words >> table) || table[0] == '#') continue;
        // The emplace comes last, so a line with one word or three adds nothing; it fails for a
        // table already present, which makes a duplicate an error rather than a silently ignored
        // line.
        if (!(words >> column) || (words >> more) || !out.emplace(table, column).second) {
            error = "release12_tables.txt, line " + std::to_string(n) + ": expected '<table> <last column>' once a table";
            return false;
        }
    }
    return true;
}

const schema::TableLayout* find(const std::vector<schema::TableLayout>& tables, const std::string& name) {
    for (const schema::TableLayout& t : tables)
        if (t.name == name) return &t;
    return nullptr;
}

} // namespace

std::vector<schema::TableLayout> release12Layouts(std::string_view exported, std::string_view lastColumns,
                                                  std::string_view whole, std::string& error) {
    std::vector<schema::TableLayout> exportedTables, wholeTables;
    std::map<std::string, std::string> last;
    if (!schema::parseLayout(exported, exportedTables, error)) return {};
    if (!schema::parseLayout(whole, wholeTables, error)) {
        error = "school_layouts.txt: " + error;
        return {};
    }
    if (!readLastColumns(lastColumns, last, error)) return {};
    std::vector<schema::TableLayout> out;
    for (const SchoolTable& s : kSchoolTables) {
        const std::string name = rt::lower(s.table);
        auto cut = last.find(name);
        if (cut == last.end()) {
            const schema::TableLayout* t = find(wholeTables, name);
            if (!t) {
                error = name + " is laid out neither in release12_tables.txt nor in school_layouts.txt";
                return {};
            }
            out.push_back(*t);
            continue;
        }
        const schema::TableLayout* t = find(exportedTables, name);
        if (!t) {
            error = "release12_tables.txt names " + name + ", which the exported tables lack";
            return {};
        }
        // Copying the whole layout keeps its name and key; only the columns are refilled, up to
        // the cut.
        schema::TableLayout kept = *t;
        kept.columns.clear();
        for (const schema::ColumnLayout& c : t->columns) {
            kept.columns.push_back(c);
            if (c.name == cut->second) break;
        }
        // With columns a, b, c, a cut at b keeps a and b; a cut at x never breaks out, keeps all
        // three, and c differs from x.
        if (kept.columns.back().name != cut->second) {
            error = "release12_tables.txt: " + name + " has no column " + cut->second;
            return {};
        }
        // A row the import writes without a not-null column would be refused by the state.
        for (const schema::ColumnLayout& c : t->columns)
            if (c.notNull && !kept.column(c.name)) {
                error = "release12_tables.txt: " + name + " ends before its not-null column " + c.name;
                return {};
            }
        out.push_back(std::move(kept));
        // Last use of cut: the erase invalidates it.
        last.erase(cut);
    }
    if (!last.empty()) {
        error = "release12_tables.txt names " + last.begin()->first + ", which no stage copies";
        return {};
    }
    return out;
}

std::vector<schema::TableLayout> release12Layouts(std::string& error) {
    std::map<std::string_view, std::string_view> texts;
    for (const auto& [name, text] : release12Texts()) texts.emplace(name, text);
    // operator[] gives an empty text for a name the map lacks, so these three must match the names
    // release12Texts uses.
    return release12Layouts(texts["tables"], texts["release12_tables"], texts["school_layouts"], error);
}

} // namespace stages
