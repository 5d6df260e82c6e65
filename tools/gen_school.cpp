// t4rx-gen school FOLDER: writes the definitions of the fixed-stage school transfers into
// FOLDER/school_definitions (one .pbp file each), removing the files it no longer makes.
#include <cstdio>
#include <filesystem>

#include "gen.h"
#include "transfers/stages/make_school_definitions.h"
#include "transfers/stages/release12_layout.h"
#include "transfers/tabled/definition_folder.h"

namespace fs = std::filesystem;

int gen::schoolDefinitions(const Args& args) {
    if (args.size() != 1) return usage("school FOLDER");
    std::string error;
    std::vector<schema::TableLayout> tables = stages::release12Layouts(error);
    std::vector<tabled::DerivedText> defs;
    if (tables.empty() || !stages::makeSchoolDefinitions(tables, defs, error)) {
        std::fprintf(stderr, "t4rx-gen: %s\n", error.c_str());
        return 1;
    }
    fs::path folder = fs::path(args[0]) / "school_definitions";
    if (!tabled::writeDefinitionFolder(folder, defs)) return 1;
    std::printf("%zu school definitions written\n", defs.size());
    return 0;
}
