#pragma once
// The emptying of the intermediate database: a fixed list of 47 korel_ tables (code tables,
// yearly tables, village tables), for all districts and years at once. GUI thread only.
#include <string>
#include <vector>

#include "refresh_port.h"
#include "runtime/transaction.h"

namespace refresh {

// The suffixes after "Korel_", in the order the tables are emptied.
const std::vector<std::string>& truncateSuffixes();

// Runs the emptying: one "Truncate Table Korel_<suffix>" per table, status texts, error lines, the
// one commit and its closing line in the port.
void truncateTables(rt::Transaction& t, RefreshPort& port);

} // namespace refresh
