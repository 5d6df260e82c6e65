#pragma once
// The newer tables and columns of the intermediate database, brought up on a connected xport_db.
// Every statement runs with EXECUTE IMMEDIATE; one that fails (the table or column is there
// already) is passed over, and a table whose CREATE fails gets no synonym, so any file can be
// brought up any number of times. Nothing is shown, logged or committed beyond what DDL commits
// itself. GUI thread only, like the transaction.
#include <functional>

#include "runtime/transaction.h"

namespace console {

// wf_create_tables_new: Korel_Population_All and the caste columns of Korel_Repeaters912.
void createTablesNew(rt::Transaction& xport_db);
// wf_create_tables_2010: five tables of the 2010 format and the new or retyped columns of five
// others. afterGroup runs after each of the ten groups (the console redraws its message list).
void createTables2010(rt::Transaction& xport_db, const std::function<void()>& afterGroup = {});
// Both, in the order the table-driven export runs them.
void createTables(rt::Transaction& xport_db);

} // namespace console
