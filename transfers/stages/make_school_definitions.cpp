#include "make_school_definitions.h"

#include "pipelines/catalogue.h"
#include "runtime/core/builtins.h"
#include "school_tables.h"

namespace stages {
namespace {

std::string districtColumn(const std::vector<schema::TableLayout>& tables, const std::string& table) {
    static const char* const codes[] = {"distcd", "blkcd", "vilcd", "clucd", "schcd", "schcode", "habcd", "pancd", "bvhcode"};
    for (const schema::TableLayout& l : tables) {
        if (l.name != table || l.key.empty()) continue;
        for (const char* c : codes)
            if (l.key.front() == c) return rt::upper(c);
    }
    return {};
}

} // namespace

bool makeSchoolDefinitions(const std::vector<schema::TableLayout>& tables, std::vector<tabled::DerivedText>& out,
                           std::string& error) {
    out.clear();
    for (const SchoolTable& t : kSchoolTables) {
        std::string table = rt::lower(t.table);
        pp2k::CatalogueEntry e;
        e.name = schoolPipeline(t, "_todb_m");
        e.table = table;
        e.profile = "Oracle86";
        // The fixed-stage transfers give the year alone (a district not given is null: every
        // district); the table-driven ones give the district too, so a district's export holds
        // only its own rows. The district is the first four characters of the table's first key
        // column where that is an administrative or school code.
        std::string distcol = districtColumn(tables, table);
        if (t.codes) {
            e.family = "district"; // made to copy every code below, as the stages count them
            e.distcol = distcol;
        } else if (!distcol.empty()) {
            e.family = "yearly";
            e.distcol = distcol;
        } else {
            e.family = "state"; // the rows of the year, of the whole state
        }
        rt::pipe::Definition exported;
        if (!pp2k::buildDefinition(e, tables, exported, error)) return false;
        if (t.codes) copyEveryYear(exported);
        const std::string text = rt::pipe::writeDefinition(exported);
        out.push_back({schoolPipeline(t, "_todb_m"), text});
        out.push_back({schoolPipeline(t, "_todb"), text});
        for (const std::string& name : {schoolPipeline(t, "_fromdb_m"), schoolPipeline(t, "_fromdb")})
            out.push_back({name, rt::pipe::writeDefinition(tabled::reverseDefinition(exported, name))});
    }
    return true;
}

} // namespace stages
