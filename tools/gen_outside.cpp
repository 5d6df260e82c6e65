// t4rx-gen outside FOLDER: writes the definitions that the table-driven transfers start and neither
// library holds, made from the pipeline library's export definitions, into FOLDER/export_definitions
// and FOLDER/import_definitions (one .pbp file each).
#include <cstdio>
#include <filesystem>

#include "gen.h"
#include "pipelines/definitions.h"
#include "transfers/tabled/definition_folder.h"

namespace fs = std::filesystem;

int gen::outsideDefinitions(const Args& args) {
    if (args.size() != 1) return usage("outside FOLDER");
    tabled::Derived d;
    std::string error;
    if (!tabled::deriveDefinitions(pp2k::definitionTexts(), d, error)) {
        std::fprintf(stderr, "t4rx-gen: %s\n", error.c_str());
        return 1;
    }
    fs::path out = args[0];
    if (!tabled::writeDefinitionFolder(out / "export_definitions", d.exports) ||
        !tabled::writeDefinitionFolder(out / "import_definitions", d.imports))
        return 1;
    std::printf("%zu export and %zu import definitions written; no export counterpart for %zu import names\n",
                d.exports.size(), d.imports.size(), d.withoutCounterpart.size());
    return 0;
}
