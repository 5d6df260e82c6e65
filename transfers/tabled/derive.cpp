#include "derive.h"

#include <map>

#include "runtime/core/builtins.h"
#include "runtime/core/library.h"
#include "directions.h"

namespace tabled {
namespace {

using rt::pipe::Column;
using rt::pipe::Definition;

// The export's names that the library spells otherwise, and the stored definition of each table.
const std::pair<std::string_view, std::string_view> kExportSpellings[] = {
    {"p_zup_disability_Data_todb_m_2k6", "p_zup_disability912_data_todb_m_2k6"},
    {"p_zup_bldstatus_Data_todb_m_2k6", "p_zup_bldstatus_codes_todb_m_2k6"},
    {"p_zup_bndrywall_Data_todb_m_2k6", "p_zup_bndrywall_codes_todb_m_2k6"},
};

// "numeric(1,0)" -> "NUMBER(1,0)": the state server's name of a numeric type.
std::string stateNumber(const std::string& dbtype) {
    size_t open = dbtype.find('(');
    return open == std::string::npos ? std::string("NUMBER") : "NUMBER" + dbtype.substr(open);
}

} // namespace

Definition reverseDefinition(const Definition& e, std::string_view name) {
    Definition d;
    d.name = rt::lowerName(name);
    d.sourceConnect = e.destinationConnect;
    d.destinationConnect = e.sourceConnect;
    d.type = e.type;
    d.commit = e.commit;
    d.errors = e.errors;
    d.keyname = e.sourceTable;
    d.sourceTable = e.destinationTable;
    d.destinationTable = e.sourceTable;
    d.arguments = e.arguments;
    d.retrieval = e.retrieval;
    d.retrieval.columns.clear();
    // The key is the intermediate table's primary key, which every export destination marks (two
    // export sources mark none).
    for (size_t i = 0; i < e.source.size() && i < e.destination.size(); ++i) {
        const Column& from = e.destination[i]; // the intermediate database's column
        const Column& to = e.source[i];        // the state server's column
        Column s = from;
        s.initialValue.reset();
        s.defaultValue.reset();
        Column t = to;
        t.key = from.key;
        t.nullsAllowed = from.nullsAllowed;
        t.initialValue = from.initialValue;
        t.defaultValue.reset();
        if (to.type == "double") {
            // A value the export computes comes back into the column it was computed from.
            t.type = "decimal";
            t.name = rt::upper(from.name);
            t.dbtype = stateNumber(from.dbtype);
        }
        d.source.push_back(s);
        d.destination.push_back(t);
        d.retrieval.columns.push_back(d.retrieval.table + "." + rt::lower(s.name));
    }
    d.retrieval.compute.reset();
    return d;
}

bool deriveDefinitions(const std::vector<std::pair<std::string_view, std::string_view>>& exportTexts,
                       Derived& out, std::string& error) {
    out = {};
    std::map<std::string, Definition> exports; // by lower-case name
    for (const auto& [name, text] : exportTexts) {
        Definition d;
        if (!rt::pipe::parseDefinition(name, text, d, error)) return false;
        exports[rt::lowerName(name)] = std::move(d);
    }
    for (const auto& [name, stored] : kExportSpellings) {
        auto it = exports.find(rt::lowerName(stored));
        if (it == exports.end()) {
            error = "no export definition " + std::string(stored);
            return false;
        }
        Definition d = it->second;
        d.name = rt::lowerName(name);
        out.exports.push_back({d.name, rt::pipe::writeDefinition(d)});
        exports[d.name] = d;
    }

    auto add = [&](std::string_view exportName, std::string_view importName) {
        auto it = exports.find(rt::lowerName(exportName));
        if (it == exports.end()) {
            out.withoutCounterpart.push_back(rt::lowerName(importName));
            return;
        }
        Definition d = reverseDefinition(it->second, importName);
        out.imports.push_back({d.name, rt::pipe::writeDefinition(d)});
    };
    // An import entry brings back what the export entry of the same caption copies; the captions
    // differ in one letter's case and, for the population tables, in their order.
    const Direction& ex = exportDirection();
    const Direction& im = importDirection();
    for (const Entry& i : im.entries)
        for (const Entry& e : ex.entries)
            if (rt::iequals(i.caption, e.caption)) add(e.name, i.name);
    for (size_t g = 0; g < im.groups.size(); ++g) add(ex.groups[g].definition, im.groups[g].definition);
    return true;
}

} // namespace tabled
