// The definitions of the library t4rximport: made from the pipeline library's export definitions,
// committed, and together with that library enough for every name the transfers start but the
// release 1.2 ones.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "pipelines/definitions.h"
#include "runtime/core/library.h"
#include "support/stored_libraries.h"
#include "runtime/pipeline/definition.h"
#include "transfers/tabled/derive.h"
#include "transfers/tabled/outside_definitions.h"
#include "transfers/tabled/directions.h"


namespace {

std::map<std::string, std::string> asMap(const std::vector<std::pair<std::string_view, std::string_view>>& v) {
    std::map<std::string, std::string> m;
    for (const auto& [n, t] : v) m.emplace(n, t);
    return m;
}

std::map<std::string, std::string> asMap(const std::vector<tabled::DerivedText>& v) {
    std::map<std::string, std::string> m;
    for (const auto& d : v) m.emplace(d.name, d.text);
    return m;
}

TEST(OutsideDefinitions, CommittedFilesAreWhatTheExportDefinitionsMake) {
    tabled::Derived d;
    std::string error;
    ASSERT_TRUE(tabled::deriveDefinitions(pp2k::definitionTexts(), d, error)) << error;
    const char* hint = "out of date: cmake --build <build> --target t4rx-regen-outside";
    EXPECT_EQ(asMap(tabled::exportDefinitionTexts()), asMap(d.exports)) << hint;
    EXPECT_EQ(asMap(tabled::importDefinitionTexts()), asMap(d.imports)) << hint;
    for (const auto& [name, text] : tabled::importDefinitionTexts()) {
        rt::pipe::Definition def;
        EXPECT_TRUE(rt::pipe::parseDefinition(name, text, def, error)) << error;
    }
}

// With the two libraries and t4rximport on the list, a start fails for want of a definition only for
// the release 1.2 names, whose tables the 2006/2010 layouts do not have.
TEST(OutsideDefinitions, OnlyTheReleaseOneTwoNamesStayWithoutADefinition) {
    rt::LibraryList list;
    testlibs::appendStoredLibraries(list);
    ASSERT_EQ(list.libraries().back()->name(), "t4rximport");

    struct Case {
        const tabled::Direction& dir;
        std::set<int> missing; // entry numbers
    } cases[] = {
        // The school names of release 1.2 are the fixed-stage school transfers' (transfers/stages).
        {tabled::exportDirection(), {}},
        {tabled::importDirection(), {}},
    };
    for (const Case& c : cases) {
        std::set<int> missing;
        for (int i = 1; i <= tabled::kEntries; ++i) {
            std::string_view name = c.dir.entries[i - 1].name;
            if (!list.findDefinition(name)) {
                missing.insert(i);
            } else if (!c.dir.isExport) {
                EXPECT_EQ(list.libraries().back()->definition(name), list.findDefinition(name));
            }
        }
        EXPECT_EQ(missing, c.missing) << (c.dir.isExport ? "export" : "import");
        for (const tabled::Group& g : c.dir.groups) EXPECT_NE(list.findDefinition(g.definition), nullptr) << g.definition;
    }
}

// An import definition brings back what the export of the same caption copies: entry 31 of the
// import ("Population Data (Including Minority)") the table of the export's entry 30.
TEST(OutsideDefinitions, ImportDefinitionsReverseTheExportOfTheirCaption) {
    struct Case {
        const char* import;
        const char* exportDef;
    } cases[] = {
        {"p_zup_population_data_fromdb_m_2k6", "p_zup_population_2k6_data_todb_m_2k6"},
        {"p_zup_population_al2k6_data_fromdb_m_2k6", "p_zup_population_all_2k6_data_todb_m_2k6"},
        {"p_zup_enrolment_data_fromdb_m", "p_zup_enrolment_data_todb_m_2k6"},
        {"p_zup_city_codes_fromdb_m_2k6", "p_zup_city_data_todb_m_2k6"},
        {"p_zup_keyvar_data_fromdb_m_2k6", "p_zup_keyvar_data_todb_m_2k6"},
        {"p_zup_varsettings_data_fromdb_m_2k6", "p_zup_varsettings_data_todb_m_2k6"},
        {"p_zup_bldstatus_data_fromdb_m_2k6", "p_zup_bldstatus_codes_todb_m_2k6"},
        {"p_zup_enragebycaste_data_fromdb_2010", "p_zup_enragebycaste_data_todb_2010"},
    };
    auto exports = asMap(pp2k::definitionTexts());
    auto imports = asMap(tabled::importDefinitionTexts());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.import);
        ASSERT_TRUE(imports.count(c.import));
        rt::pipe::Definition im, ex;
        std::string error;
        ASSERT_TRUE(rt::pipe::parseDefinition(c.import, imports[c.import], im, error)) << error;
        ASSERT_TRUE(rt::pipe::parseDefinition(c.exportDef, exports[c.exportDef], ex, error)) << error;
        EXPECT_EQ(im.sourceTable, ex.destinationTable);
        EXPECT_EQ(rt::lowerName(im.destinationTable), rt::lowerName(ex.sourceTable));
        EXPECT_EQ(im.retrieval.table, ex.retrieval.table);
        ASSERT_EQ(im.destination.size(), ex.destination.size());
        for (size_t i = 0; i < im.destination.size(); ++i) {
            EXPECT_EQ(rt::lowerName(im.destination[i].name), ex.destination[i].name);
            EXPECT_EQ(im.destination[i].key, ex.destination[i].key) << "the intermediate table's key";
            EXPECT_EQ(im.source[i].name, ex.destination[i].name);
        }
        EXPECT_EQ(im.retrieval.columns.size(), im.source.size()) << "no computed column";
        EXPECT_FALSE(im.retrieval.compute);
        ASSERT_EQ(im.retrieval.where.size(), ex.retrieval.where.size());
        for (size_t i = 0; i < im.retrieval.where.size(); ++i)
            EXPECT_EQ(im.retrieval.where[i].exp2, ex.retrieval.where[i].exp2) << "the same year/district filter";
        ASSERT_EQ(im.arguments.size(), ex.arguments.size());
        EXPECT_EQ(im.type, "update");
    }
}

} // namespace
