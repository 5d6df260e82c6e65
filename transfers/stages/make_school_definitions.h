#pragma once
// What t4rx-school-gen writes into school_definitions/: the definitions of school_definitions.h,
// made from the table layouts (schema/tables.txt, and school_layouts.txt for the release 1.2 tables
// that the exported tables do not hold). Pure functions, any thread.
#include <string>
#include <vector>

#include "schema/layout.h"
#include "transfers/tabled/derive.h"

namespace stages {

// The layouts built into the program: the exported tables' and the release 1.2 tables'; empty when
// they do not read (error says why).
std::vector<schema::TableLayout> schoolLayouts(std::string& error);

// The definitions, lower-case names, CR LF texts. Returns false with error naming the table
// without a layout.
bool makeSchoolDefinitions(const std::vector<schema::TableLayout>& tables, std::vector<tabled::DerivedText>& out,
                           std::string& error);

} // namespace stages
