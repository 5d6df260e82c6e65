#include "school_tables.h"

#include "runtime/builtins.h"

namespace stages {

std::string schoolPipeline(const SchoolTable& t, std::string_view family) {
    std::string_view word = t.table.substr(std::string_view("Korel_").size());
    return "p_zup_" + rt::lower(word) + (t.codes ? "_codes" : "_data") + std::string(family);
}

} // namespace stages
