// t4rx-derive-imports OUT_FOLDER: writes the definitions that the table-driven transfers start and
// neither library holds, made from the pipeline library's export definitions, into
// OUT_FOLDER/export_definitions and OUT_FOLDER/import_definitions (one .pbp file each).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "derive.h"
#include "pipelines/definitions.h"

namespace fs = std::filesystem;

static bool writeAll(const fs::path& folder, const std::vector<tabled::DerivedText>& texts) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pbp") fs::remove(entry.path());
    for (const tabled::DerivedText& t : texts) {
        std::ofstream f(folder / (t.name + ".pbp"), std::ios::binary);
        f << t.text;
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", (folder / (t.name + ".pbp")).c_str());
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
        return 2;
    }
    tabled::Derived d;
    std::string error;
    if (!tabled::deriveDefinitions(pp2k::definitionTexts(), d, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fs::path out = argv[1];
    if (!writeAll(out / "export_definitions", d.exports) || !writeAll(out / "import_definitions", d.imports))
        return 1;
    std::printf("%zu export and %zu import definitions written; no export counterpart for %zu import names\n",
                d.exports.size(), d.imports.size(), d.withoutCounterpart.size());
    return 0;
}
