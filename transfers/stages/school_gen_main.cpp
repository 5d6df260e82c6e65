// t4rx-school-gen FOLDER: writes the definitions of the fixed-stage school transfers into
// FOLDER/school_definitions (one .pbp file each), removing the files it no longer makes.
#include <cstdio>
#include <filesystem>

#include "make_school_definitions.h"
#include "release12_layout.h"
#include "transfers/tabled/definition_folder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    std::vector<schema::TableLayout> tables = stages::release12Layouts(error);
    std::vector<tabled::DerivedText> defs;
    if (tables.empty() || !stages::makeSchoolDefinitions(tables, defs, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fs::path folder = fs::path(argv[1]) / "school_definitions";
    if (!tabled::writeDefinitionFolder(folder, defs)) return 1;
    std::printf("%zu school definitions written\n", defs.size());
    return 0;
}
