/*
 * Builds the tail of an upsert with a leading space, ready to append to an INSERT; "excluded"
 * names the row that the INSERT proposed.
 */
#include "runtime/dialects/on_conflict.h"

namespace rt {

std::string onConflictClause(const std::vector<std::string>& keys, const std::vector<std::string>& others) {
    std::string out = " ON CONFLICT (";
    for (size_t i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + keys[i];
    out += ") DO ";
    if (others.empty()) return out + "NOTHING";
    out += "UPDATE SET ";
    for (size_t i = 0; i < others.size(); ++i) out += (i ? ", " : "") + others[i] + " = excluded." + others[i];
    return out;
}

} // namespace rt
