#pragma once
// The newer tables and columns of the intermediate database, brought up on a connected xport_db.
// Every statement runs with EXECUTE IMMEDIATE; one whose change is there already (the table or
// column exists) is passed over, and a table whose CREATE fails gets no synonym, so any file can be
// brought up any number of times. A statement that fails for another reason is kept with the
// database's words for the caller to list; once the connection has a fault (lost, its file held by
// another program) the rest is not tried. Nothing is shown, logged or committed beyond what DDL
// commits itself. GUI thread only, like the transaction.
#include <functional>
#include <string>
#include <vector>

#include "runtime/data/transaction.h"

namespace console {

// A statement of the creation that failed, other than for its change being there already.
struct CreationFailure {
    std::string step;   // its first words, e.g. "Create Table Korel_Population_All", "Alter Table KOREL_MDM"
    std::string reason; // the database's words
    bool noTable = false; // an ALTER that found no such table to change (a file of release 1.2 has none)
};

// The lines that list a failed statement, as a run lists a failed table: "Error in creating tables : "
// + its step, then a tab and the database's words on one line.
std::vector<std::string> creationFailureLines(const CreationFailure& f);

// wf_create_tables_new: Korel_Population_All and the caste columns of Korel_Repeaters912.
void createTablesNew(rt::Transaction& xport_db, std::vector<CreationFailure>* failures = nullptr);
// wf_create_tables_2010: five tables of the 2010 format and the new or retyped columns of five
// others. afterGroup runs after each of the ten groups (the console redraws its message list).
void createTables2010(rt::Transaction& xport_db, const std::function<void()>& afterGroup = {},
                      std::vector<CreationFailure>* failures = nullptr);
// Both, in the order the table-driven export runs them; the failures of both.
std::vector<CreationFailure> createTables(rt::Transaction& xport_db);

} // namespace console
