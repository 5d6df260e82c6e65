// Every stored export definition through the engine: a synthetic state (SQLite or PostgreSQL) into
// intermediate tables laid out as the definitions' DESTINATION sections say.
#include <gtest/gtest.h>

#include <map>

#include "pipelines/definitions.h"
#include "runtime/pipeline/engine.h"
#include "schema/statedata.h"
#include "support/testdb.h"

using rt::Value;
using namespace rt::pipe;

namespace {

// Writes one column list from the definition's columns and gathers the key names on the same pass
// for the closing clause. A key column A CHAR(2) and a nullable B INT give "(A CHAR(2) NOT NULL, B
// INT, PRIMARY KEY (A))". Each column ends with a comma because that clause always follows, so a
// definition needs at least one key column.
std::string createFor(const Definition& d) {
    std::string sql = "CREATE TABLE " + d.destinationTable + " (", keys;
    for (const Column& c : d.destination) {
        sql += c.name + " " + c.dbtype + (c.nullsAllowed ? "" : " NOT NULL") + ", ";
        if (c.key) keys += (keys.empty() ? "" : ", ") + c.name;
    }
    return sql + "PRIMARY KEY (" + keys + "))";
}

// Holds no state of its own: the parameter picks the state database, and each test resets and
// connects it itself.
class StoredDefinitionsTest : public ::testing::TestWithParam<testdb::StateDatabase> {};

TEST_P(StoredDefinitionsTest, EachCopiesItsRowsWithoutError) {
    testdb::reset(GetParam());
    // A skip raised inside a helper only leaves the helper, so the test has to look for it and
    // return before it connects.
    if (IsSkipped()) return;
    testdb::resetIntermediate();
    rt::Transaction state, inter;
    testdb::connectState(state, GetParam());
    ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
    testdb::connectIntermediate(inter);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    std::string error;
    statedata::Options options;
    options.schools = 30;
    statedata::Summary summary;
    ASSERT_TRUE(statedata::createStateTables(state, error)) << error;
    ASSERT_TRUE(statedata::fillState(state, options, &summary, error)) << error;
    ASSERT_GE(summary.districts.size(), 2u);
    // One state serves all definitions; the trace names the definition in any failure below.
    for (auto [name, text] : pp2k::definitionTexts()) {
        SCOPED_TRACE(std::string(name));
        Definition d;
        ASSERT_TRUE(parseDefinition(name, text, d, error)) << error;
        // Two definitions with the same destination would otherwise collide on the CREATE. The
        // SQLCode checked below is the one the CREATE leaves.
        inter.executeImmediate("DROP TABLE IF EXISTS " + d.destinationTable);
        inter.executeImmediate(createFor(d));
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        d.name = std::string(name);
        // The first run leaves the district null and takes every district, the second names one.
        // The table is not rebuilt in between, so the second run starts on rows the first has
        // written under the same primary key and still may not report an error.
        for (const std::vector<Value>& args : {std::vector<Value>{Value("2009-10"), Value(), Value()},
                                               std::vector<Value>{Value("2009-10"), Value(summary.districts[0]), Value(2)}}) {
            // A new pipeline and error buffer for each run keep the counters and messages of one
            // run out of the next.
            Pipeline p;
            ErrorRows errors;
            EXPECT_EQ(p.run(d, state, inter, errors, args), kOk) << p.lastError;
            EXPECT_EQ(p.RowsInError, 0) << (errors.size() ? errors.rows[0].reason : "");
            EXPECT_EQ(p.RowsRead, p.RowsWritten);
            // Without this, a run that selects nothing would pass the comparison above as 0 = 0.
            EXPECT_GT(p.RowsRead, 0) << "every table of the synthetic state has rows in each district";
        }
    }
}

// The rows a stored definition selects at the edges of its family's filter: a code introduced after
// the year, a district given or not, supplementary variables switched off (VISIBLE_YN 2) and
// the district population table's 11-character codes.
TEST_P(StoredDefinitionsTest, EachFamilySelectsTheRowsOfItsFilter) {
    testdb::reset(GetParam());
    if (IsSkipped()) return;
    testdb::resetIntermediate();
    rt::Transaction state, inter;
    testdb::connectState(state, GetParam());
    ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
    testdb::connectIntermediate(inter);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    std::string error;
    statedata::Options options;
    options.schools = 30;
    options.years = {"2009-10"};
    statedata::Summary summary;
    ASSERT_TRUE(statedata::createStateTables(state, error)) << error;
    ASSERT_TRUE(statedata::fillState(state, options, &summary, error)) << error;
    // The second district is read next, so a shorter list has to end the test here.
    ASSERT_GE(summary.districts.size(), 2u);
    const std::string dist = summary.districts[1];
    // One block of the district is introduced after the year. Variables 1 and 3 are switched on.
    testdb::exec(state, "UPDATE KOREL_BLOCK SET INITYEAR = '2010-11' WHERE BLKCD = (SELECT MIN(BLKCD) FROM "
                        "KOREL_BLOCK WHERE BLKCD LIKE '" + dist + "%');\n");
    // Returns -1 when the select yields no row, which matches neither a real count nor the
    // expected 0. It uses EXPECT because ASSERT needs a function that returns void.
    auto count = [](rt::Transaction& t, const std::string& sql) {
        std::vector<Value> into;
        t.selectInto(sql, {}, into);
        EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText << "\n" << sql;
        return into.empty() ? -1L : static_cast<long>(into[0].number());
    };
    // Years compare as text: '2010-11' sorts after '2009-10' at the third digit. Exactly one block
    // must be late, the one just updated, so the filter has a known row to leave out.
    ASSERT_EQ(count(state, "SELECT COUNT(*) FROM KOREL_BLOCK WHERE INITYEAR > '2009-10'"), 1);
    // Entries of switched-off variables must exist, or the check that none were copied would prove
    // nothing.
    ASSERT_GT(count(state, "SELECT COUNT(*) FROM KOREL_SUPPVARENTRY WHERE VARID NOT IN (1, 3)"), 0);
    // The two queries work as a pair: the first catches missing or surplus rows, the second
    // catches wrong rows that happen to add up to the right number.
    struct Case {
        const char* name;
        bool oneDistrict;
        std::string expected;    // counted on the state
        std::string notExpected; // counted on the intermediate database: must be 0
    } cases[] = {
        {"p_zup_block_codes_todb_m_2k6", false, "SELECT COUNT(*) FROM KOREL_BLOCK WHERE INITYEAR <= '2009-10'",
         "SELECT COUNT(*) FROM korel_block WHERE inityear > '2009-10'"},
        {"p_zup_block_codes_todb_m_2k6", true,
         "SELECT COUNT(*) FROM KOREL_BLOCK WHERE INITYEAR <= '2009-10' AND BLKCD LIKE '" + dist + "%'",
         "SELECT COUNT(*) FROM korel_block WHERE inityear > '2009-10' OR blkcd NOT LIKE '" + dist + "%'"},
        {"p_zup_suppvarentry_data_todb_2010", false,
         "SELECT COUNT(*) FROM KOREL_SUPPVARENTRY WHERE AC_YEAR = '2009-10' AND VARID IN (SELECT VARID FROM "
         "KOREL_SUPPVAR WHERE AC_YEAR = '2009-10' AND VISIBLE_YN = 1)",
         "SELECT COUNT(*) FROM korel_suppvarentry WHERE varid NOT IN (1, 3)"},
        {"p_zup_suppvar_data_todb_2010", true, "SELECT COUNT(*) FROM KOREL_SUPPVAR WHERE AC_YEAR = '2009-10'",
         "SELECT COUNT(*) FROM korel_suppvar WHERE ac_year <> '2009-10'"},
        {"p_zup_population_2k6_data_todb_m_2k6", true,
         "SELECT COUNT(*) FROM KOREL_POPULATION_2K6 WHERE AC_YEAR = '2009-10' AND DISTCD LIKE '" + dist + "%'",
         "SELECT COUNT(*) FROM korel_population_2k6 WHERE distcd NOT LIKE '" + dist + "%'"},
    };
    std::map<std::string, std::string> texts;
    // The names are copied into strings so that a case can look its text up; at() throws on an
    // unknown name, so a misspelt case fails instead of parsing an empty text.
    for (auto [name, text] : pp2k::definitionTexts()) texts[std::string(name)] = std::string(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.oneDistrict ? " of one district" : " of all districts"));
        Definition d;
        ASSERT_TRUE(parseDefinition(c.name, texts.at(c.name), d, error)) << error;
        inter.executeImmediate("DROP TABLE IF EXISTS " + d.destinationTable);
        inter.executeImmediate(createFor(d));
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        Pipeline p;
        ErrorRows errors;
        // A null district stands for all districts, matching the cases whose expected query has no
        // BLKCD condition.
        ASSERT_EQ(p.run(d, state, inter, errors, {Value("2009-10"), c.oneDistrict ? Value(dist) : Value(), Value()}),
                  kOk) << p.lastError;
        // Counted over the connection that made the UPDATE, so the late block is seen with its new
        // year.
        long expected = count(state, c.expected);
        EXPECT_GT(expected, 0);
        EXPECT_EQ(p.RowsWritten, expected);
        // RowsWritten is the pipeline's own tally; this compares it with the table, which was
        // created anew for the case and holds the rows of this run alone.
        EXPECT_EQ(count(inter, "SELECT COUNT(*) FROM " + d.destinationTable), expected);
        EXPECT_EQ(count(inter, c.notExpected), 0);
    }
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, StoredDefinitionsTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
