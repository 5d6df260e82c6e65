#include "definition.h"

namespace rt::pipe {

bool parseDefinition(std::string_view name, std::string_view, Definition&, std::string& error) {
    error = std::string(name) + ", line 1: the definition reader is not built yet";
    return false;
}

std::string writeDefinition(const Definition&) { return {}; }

} // namespace rt::pipe
