// The definitions of the fixed-stage school transfers: made from the layouts, committed, and what
// each stage's count speaks of.
#include <gtest/gtest.h>

#include <map>

#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "transfers/stages/make_school_definitions.h"
#include "transfers/stages/release12_layout.h"
#include "transfers/stages/school_definitions.h"
#include "transfers/stages/school_tables.h"

namespace {

TEST(SchoolDefinitions, CommittedFilesAreWhatTheLayoutsMake) {
    std::string error;
    std::vector<schema::TableLayout> tables = stages::release12Layouts(error);
    ASSERT_FALSE(tables.empty()) << error;
    std::vector<tabled::DerivedText> made;
    ASSERT_TRUE(stages::makeSchoolDefinitions(tables, made, error)) << error;
    std::map<std::string, std::string> want, have;
    for (const auto& d : made) want.emplace(d.name, d.text);
    for (const auto& [n, t] : stages::schoolDefinitionTexts()) have.emplace(n, t);
    EXPECT_EQ(have, want) << "out of date: cmake --build <build> --target t4rx-regen-school";
    EXPECT_EQ(made.size(), 26u * 4);
}

TEST(SchoolDefinitions, EachCopiesWhatItsStageCountsWithTheYearAlone) {
    std::map<std::string, std::string, std::less<>> texts;
    for (const auto& [n, x] : stages::schoolDefinitionTexts()) texts.emplace(n, x);
    for (const stages::SchoolTable& t : stages::kSchoolTables) {
        for (const char* family : {"_todb_m", "_todb", "_fromdb_m", "_fromdb"}) {
            std::string name = stages::schoolPipeline(t, family);
            SCOPED_TRACE(name);
            bool isExport = std::string(family).starts_with("_todb");
            auto text = texts.find(name);
            ASSERT_NE(text, texts.end());
            rt::pipe::Definition d;
            std::string error;
            ASSERT_TRUE(rt::pipe::parseDefinition(name, text->second, d, error)) << error;
            EXPECT_EQ(rt::lowerName(isExport ? d.sourceTable : d.destinationTable), rt::lowerName(t.table));
            EXPECT_EQ(rt::lowerName(isExport ? d.destinationTable : d.sourceTable), rt::lowerName(t.table));
            // The year first; tables coded by school or place also by district, which the
            // fixed-stage transfers leave null (every district) and the table-driven ones give.
            // The yearly tables' rows of the year; every code of the code tables, whatever its
            // year, as the stages count them.
            ASSERT_GE(d.arguments.size(), 1u);
            EXPECT_EQ(d.arguments[0].name, "TYear");
            EXPECT_EQ(d.arguments[0].type, "String");
            ASSERT_EQ(d.retrieval.where.size(), d.arguments.size() - (t.codes ? 1 : 0));
            for (const auto& w : d.retrieval.where) EXPECT_EQ(w.exp1.find("INITYEAR"), std::string::npos);
            if (!t.codes) {
                EXPECT_NE(d.retrieval.where[0].exp1.find("AC_YEAR"), std::string::npos);
            }
            if (d.arguments.size() == 2) {
                EXPECT_EQ(d.arguments[1].name, "TDistCd");
                EXPECT_EQ(d.retrieval.where.back().exp2, "Nvl( :TDistCd, '%' )");
            }
            EXPECT_EQ(d.arguments.size(), t.codes || t.table != "Korel_Cycle" ? 2u : 1u);
            EXPECT_EQ(d.type, "update");
        }
    }
}

} // namespace
