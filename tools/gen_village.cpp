// t4rx-gen village FOLDER: writes what transfers/village/make_definitions.h describes into FOLDER
// (that source folder): FOLDER/definitions/*.pbp, one file per definition, and
// FOLDER/village_tables.sql.
#include <cstdio>
#include <filesystem>

#include "gen.h"
#include "transfers/tabled/definition_folder.h"
#include "transfers/village/make_definitions.h"

namespace fs = std::filesystem;

int gen::villageDefinitions(const Args& args) {
    if (args.size() != 1) return usage("village FOLDER");
    // An empty list is the sign that the layouts did not parse; there is no error text to pass on.
    if (village::villageTables().empty()) {
        std::fprintf(stderr, "t4rx-gen: village_tables.txt does not read\n");
        return 1;
    }
    std::vector<tabled::DerivedText> defs;
    std::string error;
    // All definitions are made in memory first, so a failure here leaves the folder untouched.
    if (!village::makeDefinitions(village::villageTables(), defs, error)) {
        std::fprintf(stderr, "t4rx-gen: %s\n", error.c_str());
        return 1;
    }
    fs::path folder = fs::path(args[0]);
    if (!tabled::writeDefinitionFolder(folder / "definitions", defs)) return 1;
    // The SQL is written last: if this fails, the new definitions are already in place. writeFile
    // has then named the file on standard error.
    if (!writeFile(folder / "village_tables.sql", village::makeTablesSql(village::villageTables()))) return 1;
    std::printf("%zu definitions and village_tables.sql written\n", defs.size());
    return 0;
}
