// t4rx-derive-imports OUT_FOLDER: writes the definitions that the table-driven transfers start and
// neither library holds, made from the pipeline library's export definitions, into
// OUT_FOLDER/export_definitions and OUT_FOLDER/import_definitions (one .pbp file each).
#include <cstdio>
#include <filesystem>

#include "definition_folder.h"
#include "pipelines/definitions.h"

namespace fs = std::filesystem;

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
    if (!tabled::writeDefinitionFolder(out / "export_definitions", d.exports) ||
        !tabled::writeDefinitionFolder(out / "import_definitions", d.imports))
        return 1;
    std::printf("%zu export and %zu import definitions written; no export counterpart for %zu import names\n",
                d.exports.size(), d.imports.size(), d.withoutCounterpart.size());
    return 0;
}
