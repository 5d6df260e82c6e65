#pragma once
// The stored export definitions of the pipeline library, embedded in the program.
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/library.h"

namespace pp2k {

// Every stored definition: its name and its text (CR LF lines), in name order.
std::vector<std::pair<std::string_view, std::string_view>> definitionTexts();

// Puts every stored definition on lib under its name.
void registerDefinitions(rt::Library& lib);

} // namespace pp2k
