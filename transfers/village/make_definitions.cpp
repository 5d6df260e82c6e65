/*
 * Turns the embedded village table layouts into pipeline definitions and a table creation script,
 * all as text in memory. The parsed layouts feed both: each stem's table becomes export
 * definitions, and each import is the reverse of the export just built, so the two directions
 * cannot drift apart.
 */
#include "make_definitions.h"

#include <sstream>

#include "pipelines/catalogue.h"
#include "runtime/core/library.h"

namespace village {

std::vector<std::pair<std::string_view, std::string_view>> layoutTexts();

namespace {

// Each village table with the word its definitions' names spell it with.
struct Stem {
    const char* word;
    const char* table;
};
constexpr Stem kStems[] = {
    {"VilMaster", "korel_vilmaster"}, {"VilHhld", "korel_vilhhld"}, {"VilInst", "korel_vilinst"},
    {"VilNfe", "korel_vilnfe"},       {"VilPpf", "korel_vilppf"},
};

// Parses the written text back before keeping it, so a definition the parser rejects stops the run
// with its error. The parsed copy is dropped, not compared with d.
bool add(std::vector<tabled::DerivedText>& out, const rt::pipe::Definition& d, std::string& error) {
    std::string text = rt::pipe::writeDefinition(d);
    rt::pipe::Definition back;
    if (!rt::pipe::parseDefinition(d.name, text, back, error)) return false;
    out.push_back({d.name, text});
    return true;
}

} // namespace

// Parsed once, on the first call; the reference stays valid until the program ends.
const std::vector<schema::TableLayout>& villageTables() {
    static const std::vector<schema::TableLayout> tables = [] {
        std::vector<schema::TableLayout> t;
        std::string error;
        for (const auto& [name, text] : layoutTexts())
            if (!schema::parseLayout(text, t, error)) t.clear();
        return t;
    }();
    return tables;
}

bool makeDefinitions(const std::vector<schema::TableLayout>& tables, std::vector<tabled::DerivedText>& out,
                     std::string& error) {
    out.clear();
    for (const Stem& s : kStems) {
        // Both suffixes get the same table and settings and differ only in name: VilNfe gives
        // p_zup_vilnfe_data_todb_m and p_zup_vilnfe_data_todb, each with its fromdb reverse. Five
        // stems make 20 definitions. On failure, out keeps those added so far.
        for (const char* suffix : {"_m", ""}) {
            pp2k::CatalogueEntry e;
            e.name = rt::lowerName("p_zup_" + std::string(s.word) + "_data_todb" + suffix);
            e.table = s.table;
            e.profile = "Oracle86";
            e.family = "yearly";
            e.distcol = "VILCD";
            rt::pipe::Definition exported;
            if (!pp2k::buildDefinition(e, tables, exported, error) || !add(out, exported, error)) return false;
            std::string back = "p_zup_" + std::string(s.word) + "_data_fromdb" + suffix;
            if (!add(out, tabled::reverseDefinition(exported, back), error)) return false;
        }
    }
    return true;
}

std::string makeTablesSql(const std::vector<schema::TableLayout>& tables) {
    std::string out = "-- The village tables of the village transfers, in the state database and in the intermediate\n"
                      "-- database (generated from transfers/village/village_tables.txt by t4rx-village-gen).\n"
                      "-- SQLite and PostgreSQL both take it; a table already there is left as it is.\n";
    std::istringstream in(schema::intermediateDdl(tables));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--", 0) == 0) continue;
        // 13 is the length of "CREATE TABLE " with its trailing space, so the words land just
        // before the table name.
        if (line.rfind("CREATE TABLE ", 0) == 0) line.insert(13, "IF NOT EXISTS ");
        out += line + "\n";
    }
    return out;
}

} // namespace village
