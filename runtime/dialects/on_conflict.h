#pragma once
// The upsert clause SQLite and PostgreSQL share: INSERT ... ON CONFLICT (key) DO UPDATE. Pure.
#include <string>
#include <vector>

namespace rt {

// " ON CONFLICT (k1, k2) DO UPDATE SET c = excluded.c" (DO NOTHING when every column is a key).
std::string onConflictClause(const std::vector<std::string>& keys, const std::vector<std::string>& others);

} // namespace rt
