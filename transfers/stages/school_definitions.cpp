/*
 * Puts the built-in definition texts on a library, each under its name.
 */
#include "school_definitions.h"

namespace stages {

void registerSchoolDefinitions(rt::Library& lib) {
    for (const auto& [name, text] : schoolDefinitionTexts()) lib.addDefinition(name, std::string(text));
}

} // namespace stages
