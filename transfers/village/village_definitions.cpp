/*
 * Copies each built-in definition text onto the library under its name.
 */
#include "village_definitions.h"

#include <string>

namespace village {

void registerDefinitions(rt::Library& lib) {
    for (const auto& [name, text] : definitionTexts()) lib.addDefinition(name, std::string(text));
}

} // namespace village
