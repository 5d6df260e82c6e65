// t4rx-gen export: writes the stored definition files and the DDL scripts from the table layouts
// and the catalogue of definitions.
//   t4rx-gen export --tables schema/tables.txt --catalogue pipelines/catalogue.txt
//                   [--state-tables LAYOUT]... --out DIR
// writes DIR/pipelines/definitions/<name>.pbp (stale .pbp files there are removed),
// DIR/schema/intermediate.sql (the exported tables) and DIR/schema/state_sqlite.sql,
// state_postgres.sql, state_oracle.sql (the exported tables and those of each --state-tables
// layout: every table the program reads or writes on the state's server).
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "gen.h"
#include "pipelines/catalogue.h"

namespace fs = std::filesystem;

int gen::exportDefinitions(const Args& args) {
    std::string tablesPath, cataloguePath, outDir;
    std::vector<std::string> stateLayoutPaths;
    const char* words = "export --tables FILE --catalogue FILE [--state-tables FILE]... --out DIR";
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& k = args[i];
        if (k == "--tables") tablesPath = args[i + 1];
        else if (k == "--catalogue") cataloguePath = args[i + 1];
        else if (k == "--out") outDir = args[i + 1];
        else if (k == "--state-tables") stateLayoutPaths.push_back(args[i + 1]);
        else return usage(words);
    }
    if (tablesPath.empty() || cataloguePath.empty() || outDir.empty() || args.size() % 2 != 0) return usage(words);

    std::string tablesText, catalogueText, error;
    if (!readFile(tablesPath, tablesText) || !readFile(cataloguePath, catalogueText)) {
        std::cerr << "t4rx-gen: cannot read " << tablesPath << " or " << cataloguePath << "\n";
        return 1;
    }
    std::vector<schema::TableLayout> tables;
    std::vector<pp2k::CatalogueEntry> entries;
    if (!schema::parseLayout(tablesText, tables, error) || !pp2k::parseCatalogue(catalogueText, entries, error)) {
        std::cerr << "t4rx-gen: " << error << "\n";
        return 1;
    }

    // The state's server holds the exported tables and the further ones the transfers copy.
    std::vector<schema::TableLayout> state = tables;
    for (const std::string& path : stateLayoutPaths) {
        std::string text;
        std::vector<schema::TableLayout> more;
        if (!readFile(path, text)) {
            std::cerr << "t4rx-gen: cannot read " << path << "\n";
            return 1;
        }
        if (!schema::parseLayout(text, more, error)) {
            std::cerr << "t4rx-gen: " << path << ": " << error << "\n";
            return 1;
        }
        state.insert(state.end(), more.begin(), more.end());
    }

    fs::path defs = fs::path(outDir) / "pipelines" / "definitions";
    fs::path sql = fs::path(outDir) / "schema";
    std::error_code ec;
    fs::create_directories(defs, ec);
    fs::create_directories(sql, ec);

    std::set<std::string> written;
    for (const auto& e : entries) {
        rt::pipe::Definition d, back;
        if (!pp2k::buildDefinition(e, tables, d, error)) {
            std::cerr << "t4rx-gen: " << error << "\n";
            return 1;
        }
        std::string text = rt::pipe::writeDefinition(d);
        // What is written must read back to the same text.
        if (!rt::pipe::parseDefinition(e.name, text, back, error) || rt::pipe::writeDefinition(back) != text) {
            std::cerr << "t4rx-gen: " << e.name << " does not read back: " << error << "\n";
            return 1;
        }
        if (!writeFile(defs / (e.name + ".pbp"), text)) return 1;
        written.insert(e.name + ".pbp");
    }
    for (const auto& f : fs::directory_iterator(defs, ec))
        if (f.path().extension() == ".pbp" && !written.count(f.path().filename().string())) fs::remove(f.path(), ec);

    if (!writeFile(sql / "intermediate.sql", schema::intermediateDdl(tables)) ||
        !writeFile(sql / "state_sqlite.sql", schema::stateDdlSqlite(state)) ||
        !writeFile(sql / "state_postgres.sql", schema::stateDdlPostgres(state)) ||
        !writeFile(sql / "state_oracle.sql", schema::stateDdlOracle(state)))
        return 1;
    std::cout << "t4rx-gen: " << written.size() << " definitions, " << tables.size() << " exported tables, "
              << state.size() << " tables of the state\n";
    return 0;
}
