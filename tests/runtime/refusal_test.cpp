// Every kind of refusal a destination gives, wherever it falls in a block and its commit interval,
// costs the refused row alone: afterwards the destination holds every other row of the source, the
// counters say exactly what it holds, and each refused row is listed with why, naming its column and
// value where the pipeline refuses it, its key where the destination does in words of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine_targets.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/writer.h"
#include "school_rows.h"

using rt::Value;
using namespace rt::pipe;

namespace {

using namespace school_rows;

// What a target does with a refused kind of value.
enum class Outcome { Kept, RefusedHere, RefusedThere };

struct Kind {
    const char* what;
    void (*spoil)(Row& r, int i); // makes row i a row of this kind
    bool definitionKnowsInteger;  // the definition declares m as integer (else as numeric(12,0))
    // What becomes of such a row on a SQLite destination and on PostgreSQL.
    Outcome onFile, onServer;
    const char* reasonHolds; // a part of the reason, in lower case
    bool needsFileSource = false; // only a SQLite source can hold such a value
};

const Kind kKinds[] = {
    {"a text not valid UTF-8", [](Row& r, int) { r.name = "Bad\xE9\xE8 name", r.rawName = true; }, true,
     Outcome::Kept, Outcome::RefusedHere, "the value of schname holds bytes that are not utf-8 (0xe9 0xe8 0x20 at byte 4)",
     true},
    {"a CHECK", [](Row& r, int i) { r.n = 5000 + i; }, true, Outcome::RefusedThere, Outcome::RefusedThere, "check"},
    {"a null where the column takes none", [](Row& r, int) { r.name.reset(); }, true, Outcome::RefusedThere,
     Outcome::RefusedThere, "null"},
    {"a number beyond the column's integer type", [](Row& r, int) { r.m = 3000000000LL; }, true, Outcome::Kept,
     Outcome::RefusedHere, "the value of m (3000000000) is beyond the range of its column integer"},
    {"a number only the server finds out of range", [](Row& r, int) { r.m = 3000000000LL; }, false, Outcome::Kept,
     Outcome::RefusedThere, "out of range"},
    // The full width and five letters more: 40 characters in 120 bytes, the width counted in characters.
    {"a text too long", [](Row& r, int i) { r.name = fullWidthName(i) + "\u0915\u093e\u092e\u0915\u093e"; },
     true, Outcome::RefusedHere, Outcome::RefusedHere,
     "the value of schname (40 characters) is longer than 35 characters"},
    {"a key twice in one block", [](Row& r, int i) { r.key = i - 1, r.name = "Again"; }, true, Outcome::Kept,
     Outcome::Kept, ""},
};

struct Placement {
    const char* what;
    std::vector<int> rows; // of 250, each the row spoilt
    int commit;
};

const Placement kPlacements[] = {
    {"the first row of a block", {100}, 100},
    {"a middle row", {150}, 100},
    {"the last row of a block", {199}, 100},
    {"two in one block", {120, 180}, 100},
    {"across a commit interval", {99, 100}, 100},
    {"in a run committed only at its end", {1, 125, 249}, 0},
    {"among many small intervals", {45, 46, 130}, 10},
};

class RefusalTest : public DirectedTest {
protected:
    void SetUp() override {
        DirectedTest::SetUp();
        if (!ready()) return;
        testdb::exec(*src, kSourceTable);
        testdb::exec(*dst, kDestinationTable);
    }

    Definition definition(bool integerM, int commit) const {
        return school_rows::definition(exporting, integerM, commit);
    }
};

TEST_P(RefusalTest, EachRefusalCostsItsRowAloneAndTheCountsAreWhatTheDestinationHolds) {
    bool fileSource = !exporting || !testdb::isPostgres(GetParam().state);
    bool serverDestination = !exporting && testdb::isPostgres(GetParam().state);
    for (const Kind& kind : kKinds) {
        if (kind.needsFileSource && !fileSource) continue;
        Outcome outcome = serverDestination ? kind.onServer : kind.onFile;
        for (const Placement& at : kPlacements) {
            SCOPED_TRACE(std::string(kind.what) + ", " + at.what);
            testdb::exec(*src, "DELETE FROM KOREL_SCHOOL;\n");
            testdb::exec(*dst, "DELETE FROM KOREL_SCHOOL;\n");
            std::vector<Row> rows = goodRows();
            for (int i : at.rows) kind.spoil(rows[static_cast<size_t>(i)], i);
            testdb::exec(*src, insertAll(rows));

            // What the destination must hold: every row not refused, the later of two with one key.
            std::map<std::string, std::vector<std::string>> expected;
            std::vector<const Row*> refused;
            for (size_t i = 0; i < rows.size(); ++i) {
                const Row& r = rows[i];
                bool spoilt = std::count(at.rows.begin(), at.rows.end(), static_cast<int>(i)) > 0;
                if (spoilt && outcome != Outcome::Kept) {
                    refused.push_back(&r);
                    continue;
                }
                expected[code(r.key)] = {code(r.key), r.name.value_or("NULL"), std::to_string(r.n), std::to_string(r.m)};
            }

            ErrorRows errors;
            Pipeline p;
            ASSERT_EQ(p.run(definition(kind.definitionKnowsInteger, at.commit), *src, *dst, errors,
                            {Value("2009-10"), Value()}),
                      kOk)
                << p.lastError;
            std::vector<std::vector<std::string>> want;
            for (const auto& [key, row] : expected) want.push_back(row);
            EXPECT_EQ(query(*dst, "SELECT schcd, schname, n, m FROM KOREL_SCHOOL ORDER BY schcd"), want)
                << "the destination holds every row but the refused";
            EXPECT_EQ(p.RowsRead, kRows);
            EXPECT_EQ(p.RowsWritten, kRows - static_cast<long>(refused.size()));
            EXPECT_EQ(p.RowsInError, static_cast<long>(refused.size()));
            ASSERT_EQ(errors.size(), refused.size());
            for (size_t e = 0; e < refused.size(); ++e) {
                EXPECT_EQ(errors.rows[e].values[0], code(refused[e]->key)) << "refused rows in order, with their values";
                std::string reason = rt::lowerName(errors.rows[e].reason);
                EXPECT_NE(reason.find(kind.reasonHolds), std::string::npos) << errors.rows[e].reason;
                if (outcome == Outcome::RefusedThere) {
                    EXPECT_NE(reason.find("(the row with schcd " + code(refused[e]->key) + ", ac_year 2009-10)"),
                              std::string::npos)
                        << "the destination's own words name no row: " << errors.rows[e].reason;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusalTest, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return label(p.param); });

// A byte the client's encoding does not have (0x81 in WIN1252), which the pipeline cannot know is
// refused: the server refuses the value that holds it, the driver's savepoint before the statement
// stands, and the row costs itself alone, named by its key with the server's words, whether its
// block is an interval of its own or a part of one commit at the end, on each of the server's
// reaches. What the destination does when a refusal takes back its transaction is in writer_test.
class RefusalOfARequest : public ::testing::TestWithParam<testdb::StateDatabase> {};

TEST_P(RefusalOfARequest, AByteTheClientsEncodingLacksCostsItsRowAlone) {
    testdb::StateDatabase win = GetParam();
    testdb::reset(win);
    if (::testing::Test::IsSkipped()) return;
    win.dsn = "STATE_PG_WIN1252";
    testdb::resetIntermediate();
    rt::Transaction state, inter;
    testdb::connectState(state, win);
    ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
    testdb::connectIntermediate(inter);
    ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    ASSERT_FALSE(state.refusesInvalidUtf8()) << "the client speaks WIN1252";
    testdb::exec(inter, "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                        "schname VARCHAR(100), n NUMERIC(12,0), m NUMERIC(12,0));\n");
    testdb::exec(state, "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                        "schname VARCHAR(35) NOT NULL, n NUMERIC(6,0), m INTEGER, PRIMARY KEY (schcd, ac_year));\n");
    struct {
        const char* what;
        int commit, bad;
    } table[] = {{"a commit every 100 rows", 100, 150}, {"one commit at the end", 0, 125}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        testdb::exec(inter, "DELETE FROM KOREL_SCHOOL;\n");
        testdb::exec(state, "DELETE FROM KOREL_SCHOOL;\n");
        std::vector<Row> rows;
        for (int i = 0; i < kRows; ++i) rows.push_back({i, "School " + std::to_string(i), i, i});
        rows[static_cast<size_t>(c.bad)].name = "Odd \x81 byte", rows[static_cast<size_t>(c.bad)].rawName = true;
        testdb::exec(inter, insertAll(rows));
        Definition d;
        d.name = "p_zup_school_data_refusals";
        d.keyname = d.sourceTable = "korel_school";
        d.destinationTable = "KOREL_SCHOOL";
        d.retrieval.table = "korel_school";
        for (const char* col : {"schcd", "ac_year", "schname", "n", "m"}) {
            bool key = std::string(col) == "schcd" || std::string(col) == "ac_year";
            bool text = key || std::string(col) == "schname";
            d.source.push_back({text ? "char" : "decimal", col, text ? "VARCHAR2(100)" : "NUMBER(12,0)", key, true, {}, {}});
            d.destination.push_back({text ? "char" : "decimal", col, text ? "varchar(100)" : "numeric(12,0)", key, true, {}, {}});
            d.retrieval.columns.push_back(std::string("korel_school.") + col);
        }
        d.commit = c.commit;
        d.errors = 100;
        ErrorRows errors;
        Pipeline p;
        ASSERT_EQ(p.run(d, inter, state, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
        std::vector<Value> held;
        state.selectInto("SELECT COUNT(*) FROM KOREL_SCHOOL WHERE schname LIKE 'School %'", {}, held);
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        EXPECT_EQ(static_cast<long>(held[0].number()), kRows - 1) << "every other row is held";
        EXPECT_EQ(p.RowsWritten, kRows - 1) << "counted are the rows the server holds";
        EXPECT_EQ(p.RowsInError, 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.rows[0].values[0], code(c.bad));
        const std::string& reason = errors.rows[0].reason;
        EXPECT_NE(reason.find("WIN1252"), std::string::npos) << "with the server's words: " << reason;
        EXPECT_NE(reason.find("(the row with schcd " + code(c.bad) + ", ac_year 2009-10)"), std::string::npos)
            << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Reaches, RefusalOfARequest, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
