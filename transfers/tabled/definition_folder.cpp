/*
 * Removes a folder's old .pbp files before writing the new texts, so a write that fails midway
 * leaves only part of the new set.
 */
#include "definition_folder.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace tabled {

bool writeDefinitionFolder(const fs::path& folder, const std::vector<DerivedText>& texts) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pbp") fs::remove(entry.path());
    for (const DerivedText& t : texts) {
        // Binary mode keeps the texts' CR LF line ends as they are.
        std::ofstream f(folder / (t.name + ".pbp"), std::ios::binary);
        f << t.text;
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", (folder / (t.name + ".pbp")).c_str());
            return false;
        }
    }
    return true;
}

} // namespace tabled
