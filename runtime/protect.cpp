/*
 * Both functions ignore their argument and report failure: empty string, nullopt.
 */
#include "protect.h"

namespace rt {

std::string protectSecret(const std::string&) { return {}; }
std::optional<std::string> unprotectSecret(const std::string&) { return std::nullopt; }

} // namespace rt
