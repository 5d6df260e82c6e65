#pragma once
// The generator tools' last step: a folder of definition files, one <name>.pbp a definition.
#include <filesystem>
#include <vector>

#include "derive.h"

namespace tabled {

// Makes folder when missing, removes the .pbp files in it (so that a definition no longer made does
// not stay), then writes each text to folder/<name>.pbp as it is. False when a file cannot be
// written, its path said on stderr.
bool writeDefinitionFolder(const std::filesystem::path& folder, const std::vector<DerivedText>& texts);

} // namespace tabled
