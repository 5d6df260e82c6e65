#pragma once
// The older layout's Vanu2k_ tables (vanu2k_tables.sql, built in), which the system itself never
// creates in the intermediate database: the refresh tests make them in their fixture's file.
#include <string>
#include <string_view>

#include "runtime/data/transaction.h"

namespace refresh {

// The DDL: one CREATE TABLE per line.
std::string_view vanu2kTablesScript();

// Creates the eighteen tables on a connected transaction (each CREATE commits as it runs).
// On failure returns false, error holding the statement and the database's own message.
bool createVanu2kTables(rt::Transaction& t, std::string& error);

} // namespace refresh
