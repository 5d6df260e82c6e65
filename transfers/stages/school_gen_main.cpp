// t4rx-school-gen FOLDER: writes the definitions of the fixed-stage school transfers into
// FOLDER/school_definitions (one .pbp file each), removing the files it no longer makes.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "make_school_definitions.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    std::vector<schema::TableLayout> tables = stages::schoolLayouts(error);
    std::vector<tabled::DerivedText> defs;
    if (tables.empty() || !stages::makeSchoolDefinitions(tables, defs, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fs::path folder = fs::path(argv[1]) / "school_definitions";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pbp") fs::remove(entry.path());
    for (const tabled::DerivedText& d : defs) {
        std::ofstream f(folder / (d.name + ".pbp"), std::ios::binary);
        f << d.text;
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", (folder / (d.name + ".pbp")).c_str());
            return 1;
        }
    }
    std::printf("%zu school definitions written\n", defs.size());
    return 0;
}
