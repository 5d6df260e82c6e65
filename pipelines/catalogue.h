#pragma once
// The catalogue of the stored export definitions (pipelines/catalogue.txt) and how each definition
// is made from it and from the table layout. Used by the generator that writes the definition files.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/pipeline/definition.h"
#include "schema/layout.h"

namespace pp2k {

struct ExtraCondition {
    std::string exp1, op, exp2;
    // A nested selection in place of exp2: its table and column, and its own conditions.
    std::string nestTable, nestColumn;
    std::vector<ExtraCondition> nestWhere;
};

struct CatalogueEntry {
    std::string name;
    std::string table;     // lower case
    std::string profile;
    std::string family;    // district, lookup, yearly, state
    std::string distcol;   // upper case; empty for lookup and state
    bool shortForm = false;
    size_t columns = 0;    // 0: all the table's columns
    std::map<std::string, std::string> types; // column -> type in this definition
    std::string computedColumn, computedExpression;
    bool sourceKey = true;
    bool lowerSourceNames = false;
    bool endBlank = true;
    std::vector<rt::pipe::Argument> extraArgs;
    std::vector<ExtraCondition> extraWhere;
    int line = 0;          // where the entry begins in catalogue.txt
};

// Reads catalogue.txt. On failure returns false with error naming the line.
bool parseCatalogue(std::string_view text, std::vector<CatalogueEntry>& out, std::string& error);

// Makes the definition of one entry. On failure (unknown table or column) returns false with error.
bool buildDefinition(const CatalogueEntry& e, const std::vector<schema::TableLayout>& tables,
                     rt::pipe::Definition& out, std::string& error);

} // namespace pp2k
