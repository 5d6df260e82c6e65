#pragma once
// What t4rx-village-gen writes, made from the village tables' layout (village_tables.txt) and the
// pipeline library's export definitions of the code tables:
//  - the village definitions of the fixed-stage transfers, for the five village tables:
//    "_todb_m" and "_todb" copy the year's rows (AC_YEAR = :TYear) of a district (the first four
//    characters of VILCD like Nvl( :TDistCd, '%' )) from the state's server into the intermediate
//    database, "_fromdb_m" and "_fromdb" bring them back. The fixed-stage transfers start them with
//    the year alone, so the district is null and every district is copied; the table-driven
//    transfers start the "_m" ones with the year, the district and the caste id (not read);
//  - the seven code-table definitions "_codes_fromdb" of the import with code tables: the library's
//    export of the table reversed, every code of a district whatever its year (the condition on
//    INITYEAR left out), as the stage counts them;
//  - village_tables.sql, the five tables' DDL, which SQLite and PostgreSQL both take.
// Every definition writes by key, 100 rows a commit, 100 errors allowed. Pure functions, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schema/layout.h"
#include "transfers/tabled/derive.h"

namespace village {

// The layout built into the program (village_tables.txt); empty when it does not read.
const std::vector<schema::TableLayout>& villageTables();

// The definitions (lower-case names). Returns false with error naming the definition or the code
// table whose export definition is missing.
bool makeDefinitions(const std::vector<schema::TableLayout>& tables,
                     const std::vector<std::pair<std::string_view, std::string_view>>& exportTexts,
                     std::vector<tabled::DerivedText>& out, std::string& error);

// The five tables' DDL; a table already there is left as it is.
std::string makeTablesSql(const std::vector<schema::TableLayout>& tables);

} // namespace village
