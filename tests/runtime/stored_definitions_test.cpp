// Every stored export definition through the engine: a synthetic state (SQLite or PostgreSQL) into
// intermediate tables laid out as the definitions' DESTINATION sections say.
#include <gtest/gtest.h>

#include "pipelines/definitions.h"
#include "runtime/pipeline/engine.h"
#include "schema/statedata.h"
#include "support/testdb.h"

using rt::Value;
using namespace rt::pipe;

namespace {

std::string createFor(const Definition& d) {
    std::string sql = "CREATE TABLE " + d.destinationTable + " (", keys;
    for (const Column& c : d.destination) {
        sql += c.name + " " + c.dbtype + (c.nullsAllowed ? "" : " NOT NULL") + ", ";
        if (c.key) keys += (keys.empty() ? "" : ", ") + c.name;
    }
    return sql + "PRIMARY KEY (" + keys + "))";
}

class StoredDefinitionsTest : public ::testing::TestWithParam<testdb::StateTarget> {};

TEST_P(StoredDefinitionsTest, EachCopiesItsRowsWithoutError) {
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
    statedata::Summary summary;
    ASSERT_TRUE(statedata::createStateTables(state, error)) << error;
    ASSERT_TRUE(statedata::fillState(state, options, &summary, error)) << error;
    ASSERT_GE(summary.districts.size(), 2u);
    for (auto [name, text] : pp2k::definitionTexts()) {
        SCOPED_TRACE(std::string(name));
        Definition d;
        ASSERT_TRUE(parseDefinition(name, text, d, error)) << error;
        inter.executeImmediate("DROP TABLE IF EXISTS " + d.destinationTable);
        inter.executeImmediate(createFor(d));
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        d.name = std::string(name);
        for (const std::vector<Value>& args : {std::vector<Value>{Value("2009-10"), Value(), Value()},
                                               std::vector<Value>{Value("2009-10"), Value(summary.districts[0]), Value(2)}}) {
            Pipeline p;
            ErrorRows errors;
            EXPECT_EQ(p.run(d, state, inter, errors, args), kOk) << p.lastError;
            EXPECT_EQ(p.RowsInError, 0) << (errors.size() ? errors.reasons[0] : "");
            EXPECT_EQ(p.RowsRead, p.RowsWritten);
            EXPECT_GT(p.RowsRead, 0) << "every table of the synthetic state has rows in each district";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, StoredDefinitionsTest, ::testing::ValuesIn(testdb::stateTargets()),
                         [](const auto& info) { return info.param.label; });

} // namespace
