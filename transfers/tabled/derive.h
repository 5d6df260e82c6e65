#pragma once
// The definitions the table-driven transfers start and neither library holds, made from the stored
// export definitions:
//  - three export names of the 2006 format that the export's table spells otherwise than the
//    library (building status, boundary wall, disability of classes 9 to 12): copies of the
//    library's definitions of those tables under the names the export starts;
//  - one import definition per import entry whose export entry of the same caption has a
//    definition: the same tables, columns, key and year/district filter with source and
//    destination exchanged, written by key into the state's server.
// Pure functions, any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/pipeline/definition.h"

namespace tabled {

struct DerivedText {
    std::string name; // lower case, as the library stores it
    std::string text; // the definition's text, CR LF lines
};

struct Derived {
    std::vector<DerivedText> exports;
    std::vector<DerivedText> imports;
    std::vector<std::string> withoutCounterpart; // import names whose export entry copies nothing
};

// The import definition that brings back what `exported` copies.
rt::pipe::Definition reverseDefinition(const rt::pipe::Definition& exported, std::string_view name);

// From the export definitions (name, text). Returns false with error naming the definition when one
// cannot be read.
bool deriveDefinitions(const std::vector<std::pair<std::string_view, std::string_view>>& exportTexts,
                       Derived& out, std::string& error);

} // namespace tabled
