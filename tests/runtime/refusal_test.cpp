// Every kind of refusal a destination gives, wherever it falls in a block and its commit interval,
// costs the refused row alone: afterwards the destination holds every other row of the source, the
// counters say exactly what it holds, and each refused row is listed with why, naming its column and
// value where the pipeline refuses it, its key where the destination does in words of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine_targets.h"
#include "runtime/library.h"
#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/writer.h"

using rt::Value;
using namespace rt::pipe;

namespace {

// A source row: its key is schcd (the row's number unless `sameKeyAs` says otherwise) and the year.
struct Row {
    int key;
    std::optional<std::string> name; // nullopt: NULL
    long long n, m;
    bool rawName = false; // name is bytes written as a blob cast to text (not valid UTF-8)
};

std::string code(int i) {
    char c[16];
    std::snprintf(c, sizeof c, "2801%07d", i);
    return c;
}

// A good row's name at the destination column's full width: 32 of the letters \u0915 \u093e \u092e in
// turn, then the row's number in three Devanagari digits. 35 characters, 105 bytes of UTF-8: within
// the source's VARCHAR(100), which counts characters.
std::string fullWidthName(int i) {
    static const char* const letters[] = {"\u0915", "\u093e", "\u092e"};
    static const char* const digits[] = {"\u0966", "\u0967", "\u0968", "\u0969", "\u096a",
                                         "\u096b", "\u096c", "\u096d", "\u096e", "\u096f"};
    std::string name;
    for (int k = 0; k < 32; ++k) name += letters[k % 3];
    for (int d : {i / 100 % 10, i / 10 % 10, i % 10}) name += digits[d];
    return name;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02X", c), out += b;
    return out;
}

// One statement inserting every row: a state's server takes it in one request.
std::string insertAll(const std::vector<Row>& rows) {
    std::string sql = "INSERT INTO KOREL_SCHOOL (schcd, ac_year, schname, n, m) VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        std::string name = !r.name ? "NULL" : r.rawName ? "CAST(X'" + hex(*r.name) + "' AS TEXT)" : "'" + *r.name + "'";
        sql += (i ? ", " : "") + std::string("('") + code(r.key) + "', '2009-10', " + name + ", " + std::to_string(r.n) +
               ", " + std::to_string(r.m) + ")";
    }
    return sql + ";\n";
}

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
};

constexpr int kRows = 250;

class RefusalTest : public DirectedTest {
protected:
    void SetUp() override {
        DirectedTest::SetUp();
        if (!ready()) return;
        testdb::exec(*src, "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                           "schname VARCHAR(100), n NUMERIC(12,0), m NUMERIC(12,0));\n");
        testdb::exec(*dst, "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
                           "schname VARCHAR(35) NOT NULL, n NUMERIC(6,0), m INTEGER, CHECK (n < 1000), "
                           "PRIMARY KEY (schcd, ac_year));\n");
    }

    // The definition of the copy, as the stored ones are written: the state's side in upper case.
    Definition definition(bool integerM, int commit) const {
        Definition d;
        d.name = "p_zup_school_data_refusals";
        d.keyname = d.sourceTable = exporting ? "KOREL_SCHOOL" : "korel_school";
        d.destinationTable = exporting ? "korel_school" : "KOREL_SCHOOL";
        d.retrieval.table = "korel_school";
        struct C {
            const char* name;
            const char* type;
            std::string sourceType, destinationType;
            bool key;
        } cols[] = {
            {"schcd", "char", "CHAR(11)", "varchar(11)", true},
            {"ac_year", "char", "CHAR(7)", "varchar(7)", true},
            {"schname", "char", "VARCHAR2(100)", "varchar(35)", false},
            {"n", "decimal", "NUMBER(12,0)", "numeric(6,0)", false},
            {"m", "decimal", "NUMBER(12,0)", integerM ? "integer" : "numeric(12,0)", false},
        };
        for (const C& c : cols) {
            d.source.push_back({c.type, c.name, c.sourceType, c.key, true, {}, {}});
            d.destination.push_back({c.type, c.name, c.destinationType, c.key, true, {}, {}});
            d.retrieval.columns.push_back(std::string("korel_school.") + c.name);
        }
        d.commit = commit;
        d.errors = 100;
        return d;
    }
};

TEST_P(RefusalTest, EachRefusalCostsItsRowAloneAndTheCountsAreWhatTheDestinationHolds) {
    bool fileSource = !exporting || GetParam().state.label == "sqlite";
    bool serverDestination = !exporting && GetParam().state.label == "postgres";
    for (const Kind& kind : kKinds) {
        if (kind.needsFileSource && !fileSource) continue;
        Outcome outcome = serverDestination ? kind.onServer : kind.onFile;
        for (const Placement& at : kPlacements) {
            SCOPED_TRACE(std::string(kind.what) + ", " + at.what);
            testdb::exec(*src, "DELETE FROM KOREL_SCHOOL;\n");
            testdb::exec(*dst, "DELETE FROM KOREL_SCHOOL;\n");
            std::vector<Row> rows;
            for (int i = 0; i < kRows; ++i) rows.push_back({i, fullWidthName(i), i % 900, i});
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

INSTANTIATE_TEST_SUITE_P(Targets, RefusalTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return label(info.param); });

// A byte the client's encoding does not have (0x81 in WIN1252), which the pipeline cannot know is
// refused: the server refuses the value that holds it, the driver's savepoint before the statement
// stands, and the row costs itself alone, named by its key with the server's words, whether its
// block is an interval of its own or a part of one commit at the end. What the destination does when
// a refusal takes back its transaction is in writer_test.
TEST(RefusalOfARequest, AByteTheClientsEncodingLacksCostsItsRowAlone) {
    testdb::StateTarget win = testdb::postgresState();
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

} // namespace
