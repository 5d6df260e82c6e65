/*
 * Derives definition names from the table list and strips the INITYEAR condition from code-table
 * definitions.
 */
#include "school_tables.h"

#include <algorithm>

#include "runtime/core/builtins.h"

namespace stages {

std::string schoolPipeline(const SchoolTable& t, std::string_view family) {
    std::string_view word = t.table.substr(std::string_view("Korel_").size());
    return "p_zup_" + rt::lower(word) + (t.codes ? "_codes" : "_data") + std::string(family);
}

void copyEveryYear(rt::pipe::Definition& d) {
    auto& where = d.retrieval.where;
    std::erase_if(where, [](const rt::pipe::Condition& c) {
        return rt::upper(c.exp1).find("\"INITYEAR\"") != std::string::npos;
    });
    // The condition now last may have joined to a removed one; its connective would have nothing
    // after it.
    if (!where.empty()) where.back().logic.clear();
}

} // namespace stages
