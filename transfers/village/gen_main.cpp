// t4rx-village-gen FOLDER: writes what make_definitions.h describes into FOLDER (this source folder):
// FOLDER/definitions/*.pbp, one file per definition, and FOLDER/village_tables.sql.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "make_definitions.h"
#include "transfers/tabled/definition_folder.h"

namespace fs = std::filesystem;

// Binary mode keeps the line feeds as they are on Windows too. A file that did not open leaves the
// stream failed, so the one test after the write catches that case as well.
static bool writeFile(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    if (!f) std::fprintf(stderr, "cannot write %s\n", p.c_str());
    return static_cast<bool>(f);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    if (village::villageTables().empty()) {
        std::fprintf(stderr, "village_tables.txt does not read\n");
        return 1;
    }
    std::vector<tabled::DerivedText> defs;
    std::string error;
    // Definitions are built in memory before the first file is written, so a failure here leaves
    // FOLDER as it was.
    if (!village::makeDefinitions(village::villageTables(), defs, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fs::path folder = fs::path(argv[1]) / "definitions";
    if (!tabled::writeDefinitionFolder(folder, defs)) return 1;
    // Runs after the definition files are out: a failure here exits with 1 but leaves those in
    // place.
    if (!writeFile(fs::path(argv[1]) / "village_tables.sql", village::makeTablesSql(village::villageTables())))
        return 1;
    std::printf("%zu definitions and village_tables.sql written\n", defs.size());
    return 0;
}
