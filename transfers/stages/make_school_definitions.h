#pragma once
// What t4rx-gen school writes into school_definitions/: the definitions of school_definitions.h,
// made from the release 1.2 layout of the school tables (release12_layout.h). Pure functions, any
// thread.
#include <string>
#include <vector>

#include "schema/layout.h"
#include "transfers/tabled/derive.h"

namespace stages {

// The definitions, lower-case names, CR LF texts. Returns false with error naming the table
// without a layout.
bool makeSchoolDefinitions(const std::vector<schema::TableLayout>& tables, std::vector<tabled::DerivedText>& out,
                           std::string& error);

} // namespace stages
