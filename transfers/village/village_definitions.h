#pragma once
// The definitions the village transfers and the import with code tables start, which neither
// library holds (definitions/, made by t4rx-gen village); the library t4rximport serves them.
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/library.h"

namespace village {

// (name, text) of each stored definition, names in lower case.
std::vector<std::pair<std::string_view, std::string_view>> definitionTexts();

// Puts them on lib under their names.
void registerDefinitions(rt::Library& lib);

} // namespace village
