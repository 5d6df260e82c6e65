#pragma once
// The five village tables (transfers/village/village_tables.sql), for the village tests' state and
// intermediate databases.
#include <string>
#include <string_view>

#include "runtime/data/transaction.h"

namespace village {

// Creates the tables that t lacks, committed as they are made. Returns false with error holding the
// statement's beginning and the database's own message. t must be connected; one thread per transaction.
bool createVillageTables(rt::Transaction& t, std::string& error);

// The script it runs (village_tables.sql as built in).
std::string_view villageTablesSql();

} // namespace village
