// A server that stalls after it was sent a block with its commit may commit it later: the rows are
// not counted as written, nor taken as lost; the pipeline says which rows may be there. Through
// ODBC each interval waits for its commit's answer, so one interval is in doubt; through libpq the
// intervals after the first go ahead of their answers, and every one sent and not confirmed is.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "runtime/pipeline/engine.h"
#include "support/faults.h"
#include "support/testdb.h"

using rt::Value;
using namespace rt::pipe;

namespace {

// Freezes the destination's server once `blocks` blocks have been handed to the destination.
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

long scalar(rt::Transaction& t, const std::string& sql) {
    std::vector<Value> into;
    t.selectInto(sql, {}, into);
    t.commit();
    return into.empty() ? -1 : static_cast<long>(into[0].number());
}

TEST(CommitInDoubt, RowsSentWithTheirCommitWhenTheServerStalledAreToldApart) {
    struct Case {
        const char* what;
        const testdb::StateDatabase& target;
        int freezeAfter; // blocks handed over before the server is frozen; 0: it is busy instead
        long written, inDoubt;
        const char* doubt;
    } table[] = {
        {"ODBC: frozen once two intervals were written, the third sent", testdb::postgresOdbcState(), 2, 200, 100,
         "The answer to the commit of rows 201 to 300 of KOREL_SCHOOL never came: those 100 rows "
         "may or may not be in the destination."},
        {"libpq: frozen once the first interval was written, the other four sent ahead", testdb::postgresState(), 1,
         100, 400,
         "The answer to the commit of rows 101 to 500 of KOREL_SCHOOL never came: those 400 rows "
         "may or may not be in the destination."},
        // A trigger holds the server in the fourth interval's first row past the statement timeout.
        {"ODBC: busy in the fourth interval", testdb::postgresOdbcState(), 0, 300, 100,
         "The answer to the commit of rows 301 to 400 of KOREL_SCHOOL never came: those 100 rows "
         "may or may not be in the destination."},
        {"libpq: busy in the fourth interval, the fifth sent after it", testdb::postgresState(), 0, 300, 200,
         "The answer to the commit of rows 301 to 500 of KOREL_SCHOOL never came: those 200 rows "
         "may or may not be in the destination."},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        faults::Limits limits(5, 1, 1); // a second without an answer is a stall
        testdb::reset(c.target);
        if (::testing::Test::IsSkipped()) return;
        testdb::resetIntermediate();
        rt::Transaction state, inter;
        testdb::connectState(state, c.target);
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        testdb::connectIntermediate(inter);
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        const std::string table_ = "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                                   "n NUMERIC(6,0), PRIMARY KEY (schcd, ac_year));\n";
        testdb::exec(inter, table_);
        testdb::exec(state, table_);
        if (c.freezeAfter == 0)
            testdb::exec(state, "CREATE FUNCTION slow_row() RETURNS trigger AS $$ BEGIN "
                                "IF NEW.schcd = 'S10300' THEN PERFORM pg_sleep(3); END IF; RETURN NEW; END $$ "
                                "LANGUAGE plpgsql;\n"
                                "CREATE TRIGGER slow_row BEFORE INSERT ON KOREL_SCHOOL FOR EACH ROW "
                                "EXECUTE FUNCTION slow_row();\n");
        std::string rows = "INSERT INTO KOREL_SCHOOL VALUES ";
        for (int i = 0; i < 500; ++i)
            rows += (i ? ", " : "") + std::string("('S") + std::to_string(10000 + i) + "', '2009-10', " +
                    std::to_string(i) + ")";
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

        const int backend = faults::backendPid(state);
        FreezingPipeline p(backend, c.freezeAfter);
        ErrorRows errors;
        EXPECT_EQ(p.run(d, inter, state, errors, {Value("2009-10"), Value()}), kDestinationSqlError);
        if (c.freezeAfter > 0) {
            ASSERT_TRUE(p.freeze && p.freeze->frozen());
        }
        p.freeze.reset(); // the server wakes and reads what it was sent
        EXPECT_EQ(p.RowsWritten, c.written) << "the intervals whose commit was answered";
        EXPECT_EQ(p.RowsInDoubt, c.inDoubt);
        EXPECT_EQ(p.inDoubt, c.doubt);

        // Once the server has ended the session, it holds the committed intervals, each whole, and
        // any of those in doubt.
        rt::Transaction look;
        testdb::connectState(look, c.target);
        const std::string session = "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + std::to_string(backend);
        for (int tries = 0; tries < 100 && scalar(look, session) != 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long held = scalar(look, "SELECT COUNT(*) FROM KOREL_SCHOOL");
        EXPECT_TRUE(held >= c.written && held <= c.written + c.inDoubt && held % 100 == 0)
            << held << " rows: the committed ones, with or without whole intervals of those in doubt";
    }
}

} // namespace
