/*
 * Copies each embedded definition text onto a library under its name.
 */
#include "definitions.h"

#include <string>

namespace pp2k {

void registerDefinitions(rt::Library& lib) {
    for (const auto& [name, text] : definitionTexts()) lib.addDefinition(name, std::string(text));
}

} // namespace pp2k
