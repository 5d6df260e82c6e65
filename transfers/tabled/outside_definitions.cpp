/*
 * Adds the export texts, then the import texts, to the library, each copied into its own string.
 */
#include "outside_definitions.h"

#include <string>

namespace tabled {

void registerOutsideDefinitions(rt::Library& lib) {
    for (const auto& [name, text] : exportDefinitionTexts()) lib.addDefinition(name, std::string(text));
    for (const auto& [name, text] : importDefinitionTexts()) lib.addDefinition(name, std::string(text));
}

} // namespace tabled
