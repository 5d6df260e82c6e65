// A server that stalls after it was sent a block with its commit may commit it later: the rows are
// not counted as written, nor taken as lost; the pipeline says which rows may be there.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "runtime/pipeline/engine.h"
#include "support/faults.h"
#include "support/testdb.h"

using rt::Value;
using namespace rt::pipe;

namespace {

// Freezes the destination's server once `blocks` blocks have been written.
class FreezingPipeline : public Pipeline {
public:
    FreezingPipeline(int backend, int blocks) : backend_(backend), blocks_(blocks) {}
    std::unique_ptr<faults::Freeze> freeze;

protected:
    void pipeMeter() override {
        if (--blocks_ == 0) freeze = std::make_unique<faults::Freeze>(backend_, std::chrono::seconds(3));
    }

private:
    int backend_, blocks_;
};

// The server on each of its reaches.
class CommitInDoubt : public ::testing::TestWithParam<testdb::StateDatabase> {};

TEST_P(CommitInDoubt, RowsSentWithTheirCommitWhenTheServerStalledAreToldApart) {
    faults::Limits limits(5, 1, 1); // a second without an answer is a stall
    testdb::reset(GetParam());
    if (::testing::Test::IsSkipped()) return;
    testdb::resetIntermediate();
    rt::Transaction state, inter;
    testdb::connectState(state, GetParam());
    ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
    testdb::connectIntermediate(inter);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    const std::string table = "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                              "n NUMERIC(6,0), PRIMARY KEY (schcd, ac_year));\n";
    testdb::exec(inter, table);
    testdb::exec(state, table);
    std::string rows = "INSERT INTO KOREL_SCHOOL VALUES ";
    for (int i = 0; i < 500; ++i) rows += (i ? ", " : "") + std::string("('S") + std::to_string(10000 + i) + "', '2009-10', " + std::to_string(i) + ")";
    testdb::exec(inter, rows + ";\n");

    Definition d;
    d.name = "p_zup_school_data_doubt";
    d.keyname = d.sourceTable = "korel_school";
    d.destinationTable = "KOREL_SCHOOL";
    d.retrieval.table = "korel_school";
    for (const char* col : {"schcd", "ac_year", "n"}) {
        bool key = std::string(col) != "n";
        d.source.push_back({key ? "char" : "decimal", col, key ? "CHAR(11)" : "NUMBER(6,0)", key, true, {}, {}});
        d.destination.push_back({key ? "char" : "decimal", col, key ? "varchar(11)" : "numeric(6,0)", key, true, {}, {}});
        d.retrieval.columns.push_back(std::string("korel_school.") + col);
    }
    d.commit = 100;
    d.errors = 10;

    FreezingPipeline p(faults::backendPid(state), 2);
    ErrorRows errors;
    EXPECT_EQ(p.run(d, inter, state, errors, {Value("2009-10"), Value()}), kDestinationSqlError);
    ASSERT_TRUE(p.freeze && p.freeze->frozen());
    p.freeze.reset(); // the server wakes and reads the block it was sent
    EXPECT_EQ(p.RowsWritten, 200) << "the intervals whose commit was answered";
    EXPECT_EQ(p.RowsInDoubt, 100);
    EXPECT_EQ(p.inDoubt, "The answer to the commit of rows 201 to 300 of KOREL_SCHOOL never came: those 100 rows "
                         "may or may not be in the destination.");

    rt::Transaction look;
    testdb::connectState(look, testdb::postgresState());
    long held = -1;
    for (int tries = 0; tries < 50 && held != 200 && held != 300; ++tries) {
        std::vector<Value> into;
        look.selectInto("SELECT COUNT(*) FROM KOREL_SCHOOL", {}, into);
        look.commit();
        held = into.empty() ? -1 : static_cast<long>(into[0].number());
        if (held != 300) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(held == 200 || held == 300) << held << " rows: the committed ones, with or without those in doubt";
}

INSTANTIATE_TEST_SUITE_P(Reaches, CommitInDoubt, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
