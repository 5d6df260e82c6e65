// The definitions the village transfers start: made from the village tables' layout and committed,
// served by t4rximport, one for every name a stage starts, each copying the table its stage counts
// with the year as its one argument.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "runtime/core/builtins.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "transfers/village/make_definitions.h"
#include "transfers/village/village_definitions.h"
#include "support/village_tables.h"
#include "transfers/village/village_transfers.h"
#include "village_fixture.h"

namespace {

// The table a stage counts: the word after "From ".
std::string tableOf(const stages::Stage& s) {
    size_t at = s.count.find(" From ") + 6;
    return s.count.substr(at, s.count.find(' ', at) - at);
}

TEST(VillageDefinitions, CommittedFilesAreWhatTheLayoutMakes) {
    ASSERT_EQ(vfx::tables().size(), 5u) << "village_tables.txt reads";
    std::vector<tabled::DerivedText> made;
    std::string error;
    ASSERT_TRUE(village::makeDefinitions(vfx::tables(), made, error)) << error;
    std::map<std::string, std::string> want, have;
    for (const auto& d : made) want.emplace(d.name, d.text);
    for (const auto& [n, t] : village::definitionTexts()) have.emplace(n, t);
    const char* hint = "out of date: cmake --build <build> --target t4rx-regen-village";
    EXPECT_EQ(have, want) << hint;
    EXPECT_EQ(std::string(village::villageTablesSql()), village::makeTablesSql(vfx::tables())) << hint;
}

TEST(VillageDefinitions, EveryStageStartsADefinitionThatCopiesTheTableItCounts) {
    vfx::putLibraries();
    const auto& list = rt::LibraryList::instance();
    std::set<std::string> started;
    for (const stages::Transfer* t : {&village::exportTransfer(), &village::uploadTransfer(),
                                      &village::importTransfer(), &village::importWithCodesTransfer()}) {
        for (const stages::Stage& s : t->stages) {
            SCOPED_TRACE(s.pipeline);
            started.insert(rt::lowerName(s.pipeline));
            const std::string* text = list.findDefinition(s.pipeline);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(list.libraries().back()->definition(s.pipeline), text) << "served by t4rximport";
            rt::pipe::Definition d;
            std::string error;
            ASSERT_TRUE(rt::pipe::parseDefinition(s.pipeline, *text, d, error)) << error;

            // From the state's server into the intermediate database or back, table to same table.
            std::string table = tableOf(s);
            const std::string& state = t->toIntermediate ? d.sourceTable : d.destinationTable;
            const std::string& file = t->toIntermediate ? d.destinationTable : d.sourceTable;
            EXPECT_EQ(state, rt::upper(table));
            EXPECT_EQ(file, rt::lower(table));
            EXPECT_EQ(d.retrieval.table, rt::lower(table));
            EXPECT_EQ(d.type, "update") << "a row already there is overwritten, not doubled";

            // The rows of the year of a district, or every code of a district whatever its year, as
            // the stage counts them; the stages give the year alone, so every district.
            ASSERT_EQ(d.arguments.size(), 2u);
            EXPECT_EQ(d.arguments[0].name, "TYear");
            EXPECT_EQ(d.arguments[0].type, "String");
            EXPECT_EQ(d.arguments[1].name, "TDistCd");
            bool code = s.count.find("Ac_Year") == std::string::npos;
            ASSERT_EQ(d.retrieval.where.size(), code ? 1u : 2u);
            if (!code) {
                const rt::pipe::Condition& year = d.retrieval.where[0];
                EXPECT_EQ(year.exp1, "\"" + rt::upper(table) + "\".\"AC_YEAR\"");
                EXPECT_EQ(year.op, "=");
                EXPECT_EQ(year.exp2, ":TYear");
            }
            const rt::pipe::Condition& district = d.retrieval.where.back();
            EXPECT_EQ(district.exp1.substr(0, 8), "SUBSTR(\"");
            if (!code) {
                EXPECT_EQ(district.exp1, "SUBSTR(\"" + rt::upper(table) + "\".\"VILCD\",1,4)");
            }
            EXPECT_EQ(district.exp2, "Nvl( :TDistCd, '%' )");
            std::vector<std::string> key;
            for (const auto& c : d.destination)
                if (c.key) key.push_back(rt::lower(c.name));
            if (code) {
                EXPECT_FALSE(key.empty());
            } else {
                EXPECT_EQ(key, (std::vector<std::string>{"vilcd", "ac_year"}));
            }
        }
    }
    // Beside its own, the import with code tables starts the seven code-table definitions of the
    // school transfers of release 1.2.
    std::set<std::string> own, codes;
    for (const auto& [n, t] : village::definitionTexts()) own.insert(std::string(n));
    for (const std::string& n : started)
        if (!own.count(n)) codes.insert(n);
    EXPECT_EQ(started.size(), own.size() + 7) << "a definition for each name and no other";
    for (const std::string& n : codes) EXPECT_TRUE(n.ends_with("_codes_fromdb")) << n;
    rt::LibraryList::instance().clear();
}

} // namespace
