#pragma once
// The stored definitions of the library t4rximport: three export names the export's table spells
// otherwise than the pipeline library, and the import definitions (export_definitions/ and
// import_definitions/, made by t4rx-gen outside).
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/library.h"

namespace tabled {

std::vector<std::pair<std::string_view, std::string_view>> exportDefinitionTexts();
std::vector<std::pair<std::string_view, std::string_view>> importDefinitionTexts();

// Puts both sets on lib under their names.
void registerOutsideDefinitions(rt::Library& lib);

} // namespace tabled
