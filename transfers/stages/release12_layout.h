#pragma once
// The release 1.2 layout of the 26 school tables that the fixed-stage transfers copy: what a
// release 1.2 intermediate file holds, and what their definitions read and write. The tables the
// exported tables hold too are the leading columns of their exported layout (schema/tables.txt)
// up to the column release12_tables.txt names; the others are laid out whole in school_layouts.txt.
// The three texts are built into the program. Pure functions, any thread.
#include <string>
#include <string_view>
#include <vector>

#include "schema/layout.h"

namespace stages {

// The 26 layouts in stage order (kSchoolTables). Empty, with error saying why, when a text does not
// read or names a table or column the layouts lack.
std::vector<schema::TableLayout> release12Layouts(std::string& error);

// The same made from the given texts: the exported tables, the last column of each of those a
// release 1.2 file holds (release12_tables.txt), and the tables laid out whole.
std::vector<schema::TableLayout> release12Layouts(std::string_view exported, std::string_view lastColumns,
                                                  std::string_view whole, std::string& error);

} // namespace stages
