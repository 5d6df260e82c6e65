#pragma once
// What t4rx-gen village writes, made from the village tables' layout (village_tables.txt):
//  - the village definitions of the fixed-stage transfers, for the five village tables:
//    "_todb_m" and "_todb" copy the year's rows (AC_YEAR = :TYear) of a district (the first four
//    characters of VILCD like Nvl( :TDistCd, '%' )) from the state's server into the intermediate
//    database, "_fromdb_m" and "_fromdb" bring them back. The fixed-stage transfers start them with
//    the year alone, so the district is null and every district is copied; the table-driven
//    transfers start the "_m" ones with the year, the district and the caste id (not read);
//  - village_tables.sql, the five tables' DDL, which SQLite and PostgreSQL both take.
// Every definition writes by key, 100 rows a commit, 100 errors allowed. The seven code-table
// definitions "_codes_fromdb" that the import with code tables starts are the school definitions of
// release 1.2 (transfers/stages/school_definitions.h). Pure functions, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schema/layout.h"
#include "transfers/tabled/derive.h"

namespace village {

// The layout built into the program (village_tables.txt); empty when it does not read.
const std::vector<schema::TableLayout>& villageTables();

// The definitions (lower-case names). Returns false with error naming the definition.
bool makeDefinitions(const std::vector<schema::TableLayout>& tables, std::vector<tabled::DerivedText>& out,
                     std::string& error);

// The five tables' DDL; a table already there is left as it is.
std::string makeTablesSql(const std::vector<schema::TableLayout>& tables);

} // namespace village
