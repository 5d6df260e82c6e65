#pragma once
// A server of no known dialect, and the base of Oracle's: the system's statements with the forms
// another server may lack written in the standard's words (COALESCE, LIMIT), names as written, the
// standard's MERGE of one row as a parameter array, and its failures read by ODBC's SQLSTATEs.
#include "runtime/dialects/dialect.h"

namespace rt {

class GenericDialect : public Dialect {
public:
    const char* name() const override { return "another server"; }
    std::string rewrite(std::string_view sql) const override;
    std::string quoteIdentifier(std::string_view name) const override { return std::string(name); }
    BlockWay blockWay() const override { return BlockWay::MergeArray; }
    std::string mergeRow(std::string_view table, const std::vector<std::string>& columns, const std::vector<bool>& key,
                         std::vector<size_t>& params) const override;
    Fault classify(std::string_view state, long native, std::string_view words) const override;
};

} // namespace rt
