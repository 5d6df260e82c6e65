/*
 * Matches SQLSTATEs and message words so that database failures can be told apart.
 */
#include "runtime/db/fault.h"

#include "runtime/core/builtins.h"

namespace rt {

bool connectionException(std::string_view state) {
    return state.size() == 5 && state.substr(0, 2) == "08" && state != "08001" && state != "08004";
}

bool saysAny(std::string_view words, std::initializer_list<std::string_view> phrases) {
    const std::string w = lower(words);
    // An empty phrase matches any words, even empty ones.
    for (std::string_view p : phrases)
        if (w.find(lower(p)) != std::string::npos) return true;
    return false;
}

} // namespace rt
