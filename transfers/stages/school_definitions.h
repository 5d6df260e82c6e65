#pragma once
// The definitions of the fixed-stage school transfers that neither library holds, one per school
// table and family: "_todb_m" and "_todb" copy from the state's server into the intermediate
// database, "_fromdb_m" and "_fromdb" the other way. Each declares the year alone (TYear, a string),
// so that the table-driven transfers, which also give the district and the caste id, start the
// "_m" names too (the surplus values are not read). The yearly tables copy the rows of the year
// (AC_YEAR = :TYear) of every district, the code tables the codes of the year (INITYEAR <= :TYear).
// Every definition writes by key, 100 rows a commit, 100 errors allowed.
// The seven "_codes_fromdb" names are the village import's (transfers/village), which starts them
// too; they are not made here. Pure functions, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/library.h"
#include "schema/layout.h"

namespace stages {

// The committed definition files (school_definitions/*.pbp), by lower-case name.
std::vector<std::pair<std::string_view, std::string_view>> schoolDefinitionTexts();

// Puts them on lib; a name lib holds already is replaced (the table-driven transfers' import of
// the enrolment of classes 1 to 8 declares the district too, which the fixed-stage import does not
// give).
void registerSchoolDefinitions(rt::Library& lib);

} // namespace stages
