#pragma once
// The definitions of the fixed-stage school transfers that neither library holds, one per school
// table and family: "_todb_m" and "_todb" copy from the state's server into the intermediate
// database, "_fromdb_m" and "_fromdb" the other way. Each declares the year first (TYear, a
// string); those of the tables coded by school or place also the district after it (TDistCd), so
// that the table-driven transfers, which start the "_m" names with the district too, copy only its
// rows, while the fixed-stage transfers, which give the year alone, copy every district. The yearly
// tables copy the rows of the year (AC_YEAR = :TYear), the code tables every code whatever year
// introduced it, as the stages count them. Every definition writes by key, 100 rows a commit, 100
// errors allowed.
// Each reads and writes the columns of the release 1.2 layout (release12_layout.h), which a file of
// either release holds. The seven "_codes_fromdb" names are started by the village import with
// codes too. Pure functions, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/library.h"

namespace stages {

// The committed definition files (school_definitions/*.pbp), by lower-case name.
std::vector<std::pair<std::string_view, std::string_view>> schoolDefinitionTexts();

// Puts them on lib; a name lib holds already is replaced (the table-driven transfers' import of
// the enrolment of classes 1 to 8 declares the district too, which the fixed-stage import does not
// give).
void registerSchoolDefinitions(rt::Library& lib);

} // namespace stages
