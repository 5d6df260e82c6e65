#pragma once
// The emptying of the intermediate database: a fixed list of 47 korel_ tables (code tables,
// yearly tables, village tables), for all districts and years at once. GUI thread only.
#include <string>
#include <vector>

#include "refresh_port.h"
#include "runtime/data/transaction.h"
#include "statement_run.h"

namespace refresh {

// The suffixes after "Korel_", in the order the tables are emptied.
const std::vector<std::string>& truncateSuffixes();

// Runs the emptying: one "Truncate Table Korel_<suffix>" per table, status texts, error lines, the
// one commit and its closing line in the port. A table that cannot be emptied (one the file lacks
// among them) leaves the others emptied; the closing line then says how many could not be ("1
// table could not be emptied."), and how many a fault of the file left untried ("3 tables were not
// tried."), then the fault.
Outcome truncateTables(rt::Transaction& t, RefreshPort& port);

} // namespace refresh
