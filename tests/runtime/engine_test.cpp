// The pipeline engine against real databases: the state (SQLite or PostgreSQL) and the intermediate
// SQLite database, in both directions (export: state to intermediate; import: intermediate to state).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "runtime/core/library.h"
#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/writer.h"
#include "engine_targets.h"
#include "support/faults.h"
#include "support/testdb.h"

using rt::Value;
using namespace rt::pipe;

namespace {

// One column of a test table: lower-case name, text width or numeric precision, key, nulls.
struct Spec {
    // The pointer is borrowed, not copied, so the characters must outlive the Spec. String
    // literals do; a name built at run time has to be kept somewhere first, as the wide-table test
    // does with its static list.
    const char* name;
    // True makes a VARCHAR column of `size` characters, false a number of `size` digits with no
    // decimals. Other types, such as dates and areas, have no Spec and are added to a definition
    // by hand.
    bool text;
    int size;
    bool key;
    // False has two effects that belong together: createTable writes NOT NULL, and makeDefinition
    // gives the destination column an initial value to use in place of a null.
    bool nulls;
};

// The school table of the tests: key schcd, ac_year; a name and a count.
const std::vector<Spec> kSchool = {
    {"schcd", true, 11, true, false},
    {"ac_year", true, 7, true, false},
    {"schname", true, 35, false, false},
    {"n", false, 4, false, false},
};

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A definition copying table `src` into table `dst`; the side spelled in upper case gets upper-case
// column names, as the definitions write the state's side.
Definition makeDefinition(const std::string& src, const std::string& dst, const std::vector<Spec>& cols) {
    Definition d;
    // The name is built from the destination: KOREL_SCHOOL and korel_school both give
    // p_zup_korel_school_data_test, so it is the same in both directions.
    d.name = "p_zup_" + rt::lowerName(dst) + "_data_test";
    d.sourceConnect = "Oracle86";
    d.destinationConnect = "T4rxport";
    d.keyname = dst;
    d.sourceTable = src;
    d.destinationTable = dst;
    // A name counts as upper case when converting it changes nothing. The side is judged by its
    // table name alone, so the spelling the caller chooses for the table also decides how that
    // side's columns are spelled.
    bool srcUpper = src == upper(src), dstUpper = dst == upper(dst);
    // The retrieval is in lower case whichever side is the source. Both servers match unquoted
    // names without regard to case, so it still finds a table created as KOREL_SCHOOL.
    d.retrieval.table = rt::lowerName(src);
    for (const Spec& s : cols) {
        std::string size = std::to_string(s.size);
        // The source side is declared with CHAR and NUMBER and the destination side with varchar
        // and numeric, in both directions. For the count n this gives NUMBER(4,0) against
        // numeric(4,0).
        Column a{s.text ? "char" : "decimal", srcUpper ? upper(s.name) : s.name,
                 s.text ? "CHAR(" + size + ")" : "NUMBER(" + size + ",0)", s.key, s.nulls, {}, {}};
        // The type text matters to the tests as well: the reason for a refused number quotes the
        // destination's declaration, for example "its column numeric(4,0)".
        Column b{s.text ? "varchar" : "decimal", dstUpper ? upper(s.name) : s.name,
                 s.text ? "varchar(" + size + ")" : "numeric(" + size + ",0)", s.key, s.nulls, {}, {}};
        // A column that takes nulls gets no initial value, so a null passes through as null. One
        // that takes none gets spaces or 0, and the test of nulls expects these to arrive as " "
        // and "0".
        if (!s.nulls) b.initialValue = s.text ? "spaces" : "0";
        // Source columns, destination columns and retrieval columns are matched by position, so
        // the three lists must grow in step. A test that adds a column by hand has to append to
        // each of them.
        d.source.push_back(a);
        d.destination.push_back(b);
        d.retrieval.columns.push_back(rt::lowerName(src) + "." + s.name);
    }
    return d;
}

// The year condition and the district condition, as the yearly definitions write them.
void byYearAndDistrict(Definition& d) {
    // The prefix is a quoted upper-case table name, "KOREL_SCHOOL". for instance, even when the
    // source is the lower-case intermediate table. The conditions are therefore written the same
    // way in both directions.
    std::string t = "\"" + upper(d.sourceTable) + "\".";
    // A null district turns the second condition into like '%', which keeps each school code,
    // while 2801 without a wildcard must equal the first four characters. The "and" belongs to the
    // first condition and joins it to the next; the last one has an empty joiner, which a caller
    // must set before adding a third.
    d.retrieval.where = {{t + "\"AC_YEAR\"", "=", ":TYear", nullptr, "and"},
                         {"SUBSTR(" + t + "\"SCHCD\",1,4)", "like", "Nvl( :TDistCd, '%' )", nullptr, ""}};
    // Values given to a run are matched to these arguments in this order: year first, then
    // district. The conditions then refer to them by name.
    d.arguments = {{"TYear", "String"}, {"TDistCd", "String"}};
    d.retrieval.args = {{"TYear", "string"}, {"TDistCd", "string"}};
}

// `extra` goes between the columns and the primary key, so it must end with a comma and a space,
// as "CHECK (n < 1000), " does. At least one Spec has to be a key, or the key list would be empty
// and the statement invalid.
std::string createTable(const std::string& name, const std::vector<Spec>& cols, const std::string& extra = "") {
    std::string sql = "CREATE TABLE " + name + " (", keys;
    for (const Spec& s : cols) {
        sql += std::string(s.name) + (s.text ? " VARCHAR(" : " NUMERIC(") + std::to_string(s.size) +
               (s.text ? ")" : ",0)") + (s.nulls ? "" : " NOT NULL") + ", ";
        // Key names are gathered while the columns are written, with a separator before each but
        // the first. The school table ends in PRIMARY KEY (schcd, ac_year).
        if (s.key) keys += (keys.empty() ? "" : ", ") + std::string(s.name);
    }
    return sql + extra + "PRIMARY KEY (" + keys + "));\n";
}

std::string schoolCode(int i) {
    char code[16];
    // The two digits after 28 alternate with i: 1 gives 28020000001 and 2 gives 28010000002. Even
    // numbers thus sort before odd ones, which the tests that read the destination ordered by
    // schcd must allow for. The code has 11 characters, the full width of the column.
    std::snprintf(code, sizeof code, "28%02d%07d", 1 + i % 2, i);
    return code;
}

std::string schoolRow(int i, const std::string& year, const char* name, int n) {
    // A null name or a negative count is written as NULL. The name goes between the quotes as it
    // stands, so a caller whose text contains a quote must double it first.
    return "INSERT INTO KOREL_SCHOOL VALUES ('" + schoolCode(i) + "', '" + year + "', " +
           (name ? "'" + std::string(name) + "'" : std::string("NULL")) + ", " +
           (n < 0 ? std::string("NULL") : std::to_string(n)) + ");\n";
}

long count(rt::Transaction& t, const std::string& table) {
    std::vector<Value> into;
    t.selectInto("SELECT COUNT(*) FROM " + table, {}, into);
    EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
    // The -1 for a missing result cannot be mistaken for an empty table, which gives 0.
    return into.empty() ? -1 : static_cast<long>(into[0].number());
}

// Records the events with the counters they see.
class Recorder : public Pipeline {
public:
    // One text per event in the order they came, such as "start 0/0/0" or "meter 7/6/1": rows
    // read, rows written and rows in error. The counters are read while the event runs, so each
    // entry shows what a handler would see at that moment.
    std::vector<std::string> events;

protected:
    void pipeStart() override { events.push_back("start " + counters()); }
    void pipeMeter() override { events.push_back("meter " + counters()); }

private:
    std::string counters() const {
        return std::to_string(RowsRead) + "/" + std::to_string(RowsWritten) + "/" + std::to_string(RowsInError);
    }
};

class EngineTest : public DirectedTest {
protected:
    void SetUp() override {
        DirectedTest::SetUp();
        if (!ready()) return;
        srcName = exporting ? "KOREL_SCHOOL" : "korel_school";
        dstName = exporting ? "korel_school" : "KOREL_SCHOOL";
        // The destination refuses counts of 1000 and more; the source takes any.
        testdb::exec(*src, createTable("KOREL_SCHOOL", {kSchool[0], kSchool[1], {"schname", true, 35, false, true},
                                                        {"n", false, 6, false, true}}));
        testdb::exec(*dst, createTable("KOREL_SCHOOL", kSchool, "CHECK (n < 1000), "));
        def = makeDefinition(srcName, dstName, kSchool);
        byYearAndDistrict(def);
    }

    void fill(const std::string& rows) { testdb::exec(*src, rows); }
    std::vector<std::vector<std::string>> destinationRows() {
        // Unquoted names let the one query work on either side, whichever case the table was
        // created with. The order makes row positions predictable.
        return query(*dst, "SELECT schcd, ac_year, schname, n FROM KOREL_SCHOOL ORDER BY schcd");
    }

    std::string srcName, dstName;
    Definition def;
    ErrorRows errors;
};

TEST_P(EngineTest, CopyingByKeyTwiceLeavesOneRowPerKeyWithTheNewerValues) {
    fill(schoolRow(1, "2009-10", "A", 1) + schoolRow(2, "2009-10", "B", 2) + schoolRow(3, "2010-11", "C", 3));
    Pipeline p;
    // The null district means all districts, so the year alone selects: schools 1 and 2 are read,
    // and school 3 of the next year is not.
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsRead, 2);
    EXPECT_EQ(p.RowsWritten, 2);
    // The condition is on the old count: the row with n = 2 becomes B2 with 20, while its key
    // stays. The second run must then replace that row rather than add one.
    testdb::exec(*src, "UPDATE KOREL_SCHOOL SET schname = 'B2', n = 20 WHERE n = 2");
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    // The count is 2 and not 4, because each run of the same Pipeline starts its counters again. A
    // row that replaces an existing one counts as written even when, as for school 1, nothing in
    // it changed.
    EXPECT_EQ(p.RowsWritten, 2);
    EXPECT_EQ(p.RowsInError, 0);
    auto rows = destinationRows();
    ASSERT_EQ(rows.size(), 2u);
    // School 2 comes first because its code starts with 2801 and that of school 1 with 2802.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"28010000002", "2009-10", "B2", "20"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"28020000001", "2009-10", "A", "1"}));
}

TEST_P(EngineTest, AKeyReadTwiceInOneBlockKeepsTheLaterRow) {
    // The source is made again without a primary key, since with one it could not hold school 1
    // twice. The three rows fit in one block, so the repeated key meets itself before anything is
    // committed.
    testdb::exec(*src, "DROP TABLE KOREL_SCHOOL;\nCREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, "
                       "ac_year VARCHAR(7) NOT NULL, schname VARCHAR(35), n NUMERIC(6,0));\n");
    fill(schoolRow(1, "2009-10", "A", 1) + schoolRow(2, "2009-10", "B", 2) + schoolRow(1, "2009-10", "A2", 3));
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsRead, 3);
    EXPECT_EQ(p.RowsInError, 0);
    auto rows = destinationRows();
    ASSERT_EQ(rows.size(), 2u);
    // The later row wins as a whole: both A2 and the count 3 come from it. Later means later as
    // read, and the test counts on the source returning its rows in the order they were inserted.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"28020000001", "2009-10", "A2", "3"}));
}

// n copies of a character (given as UTF-8).
std::string times(int n, const std::string& c) {
    std::string s;
    for (int i = 0; i < n; ++i) s += c;
    return s;
}

// Devanagari letters and vowel signs, each one character of three bytes.
const std::string kKa = "\u0915", kAa = "\u093e", kMa = "\u092e";
// A character of four bytes (outside the Basic Multilingual Plane).
const std::string kClef = "\U0001D11E";

// A 35-character column, as the school's name is: every destination counts its width in characters,
// whatever the bytes of their encoding; a value is refused only when it truly does not fit, and then
// with its length, in the same unit, in the reason.
TEST_P(EngineTest, TextIsMeasuredInCharactersAgainstTheWidthOfItsColumn) {
    struct WidthCase {
        const char* label;
        std::string value;
        const char* refusal; // the reason's end, or nullptr when the value arrives exactly
        std::string shown;   // the value the error rows show
    };
    const std::string name35 = times(11, kKa + kAa + kMa) + kKa + kAa; // 35 characters, 105 bytes
    const std::vector<WidthCase> cases = {
        {"35 ASCII", times(35, "a"), nullptr, {}},
        {"36 ASCII", times(36, "b"), "(36 characters) is longer than 35 characters", times(36, "b")},
        {"35 Devanagari", name35, nullptr, {}},
        {"36 Devanagari", name35 + kMa, "(36 characters) is longer than 35 characters", name35 + kMa},
        {"4 bytes at the last position", times(34, "c") + kClef, nullptr, {}},
        {"4 bytes past the last position", times(35, "d") + kClef, "(36 characters) is longer than 35 characters",
         times(35, "d") + kClef},
        // Longer than any 35 characters can be: read as far as its buffer goes, shown whole characters.
        {"past the buffer", times(50, kClef), "(more than 35 characters) is longer than 35 characters",
         times(35, kClef)},
        {"quotes", "O'Brien \"Sr.\" " + times(21, "e"), nullptr, {}},
        // What an array or a string constant of the server's marks out, inside a text.
        {"marks", "{a,\"b\"} \\ \\\" ?, $1 'x'' -- " + kKa + times(7, "g"), nullptr, {}},
        {"the word NULL", "NULL", nullptr, {}},
    };
    // The source takes any length; the definition declares the width of the real tables.
    testdb::exec(*src, "DROP TABLE KOREL_SCHOOL;\nCREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, "
                       "ac_year VARCHAR(7) NOT NULL, schname VARCHAR(300), n NUMERIC(6,0));\n");
    std::string rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string quoted;
        for (char c : cases[i].value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        rows += schoolRow(static_cast<int>(i + 1), "2009-10", quoted.c_str(), static_cast<int>(i));
    }
    fill(rows);
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    auto written = destinationRows();
    std::map<std::string, std::string> arrived; // by school code
    for (const auto& r : written) arrived[r[0]] = r[2];
    std::map<std::string, std::pair<std::string, std::string>> refused; // value shown, reason
    for (size_t e = 0; e < errors.size(); ++e) refused[errors.rows[e].values[0]] = {errors.rows[e].values[2], errors.rows[e].reason};
    size_t expectRefused = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const WidthCase& c = cases[i];
        SCOPED_TRACE(c.label);
        std::string code = schoolCode(static_cast<int>(i + 1));
        if (!c.refusal) {
            ASSERT_TRUE(arrived.count(code)) << "the value is written";
            EXPECT_EQ(arrived[code], c.value) << "byte for byte";
            EXPECT_FALSE(refused.count(code));
            continue;
        }
        ++expectRefused;
        EXPECT_FALSE(arrived.count(code)) << "not cut to fit";
        ASSERT_TRUE(refused.count(code));
        EXPECT_EQ(refused[code].first, c.shown);
        EXPECT_EQ(refused[code].second, "the value of " + def.destination[2].name + " " + c.refusal);
    }
    EXPECT_EQ(p.RowsInError, static_cast<long>(expectRefused));
    EXPECT_EQ(p.RowsWritten, static_cast<long>(cases.size() - expectRefused));
}

// One holder serves a whole transfer run: a start adds its refused rows, each with its table and the
// table's columns, to the rows an earlier start left there.
TEST_P(EngineTest, AStartAddsItsRefusedRowsToThoseHeldWithTheirTable) {
    errors.rows.push_back({"korel_earlier",
                           std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"x"}),
                           {"earlier"},
                           "an earlier table's reason"});
    fill(schoolRow(1, "2009-10", "A", 1) + schoolRow(2, "2009-10", "B", 5001) + schoolRow(3, "2009-10", "C", 5002));
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsInError, 2);
    ASSERT_EQ(errors.size(), 3u);
    std::vector<std::string> tables;
    for (const RefusedRow& r : errors.rows) tables.push_back(r.table);
    EXPECT_EQ(tables, (std::vector<std::string>{"korel_earlier", dstName, dstName}));
    EXPECT_EQ(errors.rows[0].reason, "an earlier table's reason");
    EXPECT_EQ(errors.rows[0].values, std::vector<std::string>{"earlier"});
    EXPECT_EQ(*errors.rows[0].columns, std::vector<std::string>{"x"});
    std::vector<std::string> names;
    for (const Column& c : def.destination) names.push_back(c.name);
    ASSERT_EQ(names.size(), 4u);
    ASSERT_TRUE(errors.rows[1].columns && errors.rows[2].columns);
    EXPECT_EQ(*errors.rows[1].columns, names);
    EXPECT_EQ(*errors.rows[2].columns, names);
    EXPECT_EQ(std::stoi(errors.rows[2].values[3]), 5002);
}

// The cases read from a SQLite file: every import, and the export of a SQLite state.
class EngineFromFileTest : public EngineTest {};

// A NUL inside a text: SQLite keeps it, so the value arrives whole; PostgreSQL cannot store one in
// any text, so the row is refused with the reason. Only a SQLite source can hold such a value.
TEST_P(EngineFromFileTest, ANulByteArrivesWholeOrTheRowIsRefused) {
    testdb::exec(*src, "INSERT INTO KOREL_SCHOOL VALUES ('" + schoolCode(1) +
                           "', '2009-10', 'nul' || char(0) || 'byte', 1);\n" + schoolRow(2, "2009-10", "plain", 2));
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    const std::string nul("nul\0byte", 8);
    auto rows = destinationRows();
    if (testdb::isPostgres(*dst)) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.rows[0].values[2], nul);
        EXPECT_EQ(errors.rows[0].reason, "the value of " + def.destination[2].name +
                                         " holds a NUL character, which the destination cannot store");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][2], "plain");
        return;
    }
    EXPECT_EQ(errors.size(), 0u);
    ASSERT_EQ(rows.size(), 2u);
    auto held = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == schoolCode(1); });
    ASSERT_NE(held, rows.end());
    EXPECT_EQ((*held)[2], nul) << "every byte";
}

TEST_P(EngineTest, NullIntoAColumnThatTakesNoneGetsItsInitialValue) {
    // The null name and the count of -1 are both written as NULL, which the source's columns
    // accept and the destination's do not.
    fill(schoolRow(1, "2009-10", nullptr, -1));
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    auto rows = destinationRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], " ");
    EXPECT_EQ(rows[0][3], "0");
}

TEST_P(EngineTest, RefusedRowsAreCountedAndListedAndTheRestIsWrittenOnce) {
    struct Bad {
        const char* what;
        int rows;
        std::vector<int> bad; // rows (0-based) the destination refuses
        int commit;
        int allowance;
        int code;
        long written; // rows in the destination afterwards
        long inError;
    } table[] = {
        {"a few among many, across commit intervals", 250, {0, 99, 100, 150, 249}, 100, 100, kOk, 245, 5},
        {"a whole block refused", 40, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 100, 100, kOk, 30, 10},
        {"exactly the allowance", 20, {3, 4}, 5, 2, kOk, 18, 2},
        // Stops at the third bad row (row 9). Each block of three rows read is committed at its end,
        // so the seven good rows before it stay (a block that held a refused row commits fewer).
        {"past the allowance", 20, {3, 7, 9, 12}, 3, 2, kTooManyErrors, 7, 3},
    };
    for (const Bad& c : table) {
        SCOPED_TRACE(c.what);
        testdb::exec(*src, "DELETE FROM KOREL_SCHOOL");
        testdb::exec(*dst, "DELETE FROM KOREL_SCHOOL");
        std::string rows;
        for (int i = 0; i < c.rows; ++i) {
            bool bad = std::find(c.bad.begin(), c.bad.end(), i) != c.bad.end();
            char code[16];
            std::snprintf(code, sizeof code, "2801%07d", i);
            rows += "INSERT INTO KOREL_SCHOOL VALUES ('" + std::string(code) + "', '2009-10', 'S', " +
                    std::to_string(bad ? 5000 + i : i) + ");\n";
        }
        fill(rows);
        Definition d = def;
        d.commit = c.commit;
        d.errors = c.allowance;
        errors.clear(); // a start adds its refused rows to those already held
        Pipeline p;
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), c.code) << p.lastError;
        EXPECT_EQ(p.RowsWritten, c.written);
        EXPECT_EQ(p.RowsInError, c.inError);
        EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), c.written) << "each written row is in the destination once";
        EXPECT_FALSE(dst->autocommit()) << "the scripts' work after a run is committed as they say";
        ASSERT_EQ(errors.size(), static_cast<size_t>(c.inError));

        for (size_t i = 0; i < errors.size(); ++i) {
            ASSERT_TRUE(errors.rows[i].columns);
            EXPECT_EQ(errors.rows[i].columns->size(), 4u);
            EXPECT_EQ(std::stoi(errors.rows[i].values[3]), 5000 + c.bad[i]) << "refused rows in order, with their values";
            std::string reason = rt::lowerName(errors.rows[i].reason);
            EXPECT_NE(reason.find("check"), std::string::npos) << errors.rows[i].reason;
        }
        auto kept = query(*dst, "SELECT n FROM KOREL_SCHOOL WHERE n >= 1000");
        EXPECT_TRUE(kept.empty());
        if (c.code != kOk) {
            EXPECT_NE(p.lastError.find(d.name), std::string::npos) << p.lastError;
            EXPECT_NE(p.lastError.find("row 10"), std::string::npos) << p.lastError;
        }
    }
}

TEST_P(EngineTest, EventsComeStartFirstThenMetersEndingWithTheFinalCounters) {
    std::string rows;
    // Row 4 is refused and the other six are written, so the last meter must read 7/6/1. With a
    // commit interval of 3 the run also crosses a commit before its end.
    for (int i = 0; i < 7; ++i) rows += schoolRow(i, "2009-10", "S", i == 4 ? 5000 : i);
    fill(rows);
    def.commit = 3;
    Recorder p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    ASSERT_GE(p.events.size(), 3u);
    EXPECT_EQ(p.events.front(), "start 0/0/0");
    EXPECT_EQ(p.events.back(), "meter 7/6/1");
    // rfind with position 0 can match only at the beginning of the text, so this counts the events
    // that begin with "start".
    EXPECT_EQ(std::count_if(p.events.begin(), p.events.end(), [](auto& e) { return e.rfind("start", 0) == 0; }), 1);
}

// A server is read a thousand rows or so at a time (a whole number of blocks): each row arrives once
// however the blocks and the server's reads fall on the rows, run after run on the same connection,
// also after a run that stopped in the middle of its rows.
TEST_P(EngineTest, EveryRowArrivesOnceWhereverTheBlocksAndTheServerReadsEnd) {
    struct Size {
        const char* what;
        int rows;
        int commit;
        int allowance; // rows in error allowed; the run stops past it
    } table[] = {
        {"reads of 4000 rows, the last one full", 8000, 100, 0},
        {"reads of 3900 rows in blocks of 300, the last one short", 8000, 300, 0},
        {"the default block, one read and an empty one", 4000, 0, 0},
        {"blocks of the largest size", 8701, 1000, 0},
        {"a run stopped after its first read", 6500, 100, 0},
        {"a run after it", 6500, 100, 0},
    };
    for (const Size& c : table) {
        SCOPED_TRACE(c.what);
        testdb::exec(*src, "DELETE FROM KOREL_SCHOOL");
        testdb::exec(*dst, "DELETE FROM KOREL_SCHOOL");
        bool stops = std::string(c.what).find("stopped") != std::string::npos;
        // One row past the first read is refused by the destination when the run is to stop.
        std::string n = stops ? "CASE WHEN i = 5500 THEN 5000 ELSE i % 1000 END" : "i % 1000";
        std::string n_rows = std::to_string(c.rows);
        if (testdb::isPostgres(*src))
            fill("INSERT INTO KOREL_SCHOOL SELECT '2801' || lpad(i::text, 7, '0'), '2009-10', 'S', " + n +
                 " FROM generate_series(1, " + n_rows + ") i");
        else
            fill("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + n_rows +
                 ") INSERT INTO KOREL_SCHOOL SELECT printf('2801%07d', i), '2009-10', 'S', " + n + " FROM s");
        Definition d = def;
        d.commit = c.commit;
        d.errors = c.allowance;
        Pipeline p;
        int code = p.run(d, *src, *dst, errors, {Value("2009-10"), Value()});
        if (stops) {
            EXPECT_EQ(code, kTooManyErrors) << p.lastError;
            EXPECT_EQ(p.RowsRead, 5500);
            continue;
        }
        ASSERT_EQ(code, kOk) << p.lastError;
        EXPECT_EQ(p.RowsRead, c.rows);
        EXPECT_EQ(p.RowsWritten, c.rows);
        EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), c.rows);
        auto last = query(*dst, "SELECT MAX(schcd) FROM KOREL_SCHOOL");
        char code_text[16];
        std::snprintf(code_text, sizeof code_text, "2801%07d", c.rows);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0][0], code_text) << "the last row too";
    }
}

TEST_P(EngineTest, FailuresReturnTheirCodes) {
    fill(schoolRow(1, "2009-10", "A", 1));
    Pipeline p;
    {
        Definition d = def;
        // Only the table's name changes, spelled as this direction's destination would be, so that
        // the columns still match and the missing table is the one thing wrong.
        d.destinationTable = GetParam().direction == Direction::Export ? "korel_missing" : "KOREL_MISSING";
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kTableDoesNotExist);
        EXPECT_NE(rt::lowerName(p.lastError).find("korel_missing"), std::string::npos) << p.lastError;
    }
    {
        Definition d = def;
        d.destination[3].name = "nosuch";
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kColumnMismatch);
        d = def;
        // Dropping one retrieved column leaves three for the four of the definition. The same code
        // covers this mismatch and a destination column that is not in the table.
        d.retrieval.columns.pop_back();
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kColumnMismatch) << p.lastError;
    }
    {
        Definition d = def;
        // Rows are matched by key, so a definition that marks no key column is refused as a whole.
        for (Column& c : d.destination) c.key = false;
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kKeyRequired);
    }
    {
        Definition d = def;
        d.retrieval.table = "korel_nosuch";
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kSourceSqlError);
        EXPECT_NE(p.lastError.find(d.name), std::string::npos) << p.lastError;
    }
    p.DataObject = "p_zup_nosuch_data_todb_m_2k6";
    // Start looks the definition up by name, unlike run, which is handed one. A name found nowhere
    // fails the opening, and the message repeats it.
    EXPECT_EQ(p.Start(*src, *dst, errors, {Value("2009-10"), Value()}), kPipeOpenFailed);
    EXPECT_NE(p.lastError.find("p_zup_nosuch_data_todb_m_2k6"), std::string::npos) << p.lastError;
    rt::Transaction closed;
    // A Transaction that was never connected is refused on either side, before the other
    // connection is used for any writing: the count below is still 0.
    EXPECT_EQ(p.run(def, closed, *dst, errors, {Value("2009-10"), Value()}), kMissingConnection);
    EXPECT_EQ(p.run(def, *src, closed, errors, {Value("2009-10"), Value()}), kMissingConnection);
    EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), 0);
    // The destination is still usable after the failed runs.
    EXPECT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), 1);
    // The district not given is null, as if given as null: every district of the year.
    long allDistricts = p.RowsRead;
    // One value is given for two arguments. Leaving out the district must select the same rows as
    // passing a null, so the number read is compared with that of the run before.
    EXPECT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10")}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsRead, allDistricts);
}

// A server is asked of the table only when the first statement fails; whatever the rows, a
// table or column the destination lacks fails the start as before, and no row is listed as refused.
TEST_P(EngineTest, WhatTheDestinationLacksFailsTheStartWhateverTheRows) {
    struct StartCase {
        const char* what;
        std::string rows;
        bool missingTable; // else a column is missing
        int code;
    };
    // Wider than the definition's 35 characters: refused on the pipeline's side, before any statement.
    const std::string tooLong = schoolRow(1, "2009-10", times(36, "b").c_str(), 1);
    // With the commit interval of 100 set below, 250 rows make three blocks, the last of them half
    // full.
    const std::string many = [] {
        std::string r;
        for (int i = 0; i < 250; ++i) r += schoolRow(i, "2009-10", "S", i);
        return r;
    }();
    const std::vector<StartCase> table = {
        {"no rows, no table", "", true, kTableDoesNotExist},
        {"rows of several blocks, no table", many, true, kTableDoesNotExist},
        {"a refused row first, no table", tooLong + schoolRow(2, "2009-10", "S", 2), true, kTableDoesNotExist},
        {"no rows, a column missing", "", false, kColumnMismatch},
        {"rows, a column missing", many, false, kColumnMismatch},
        {"only a refused row, a column missing", tooLong, false, kColumnMismatch},
    };
    // The source is widened to 300 characters so that it can hold the name the definition refuses.
    // The definition itself keeps 35.
    testdb::exec(*src, "DROP TABLE KOREL_SCHOOL;\nCREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, "
                       "ac_year VARCHAR(7) NOT NULL, schname VARCHAR(300), n NUMERIC(6,0));\n");
    for (const StartCase& c : table) {
        SCOPED_TRACE(c.what);
        testdb::exec(*src, "DELETE FROM KOREL_SCHOOL");
        if (!c.rows.empty()) fill(c.rows);
        Definition d = def;
        d.commit = 100;
        // A missing column is made by renaming the last one in the definition, and a missing table
        // by naming another. The real destination table is left as it is, so its count must stay 0
        // in each case.
        if (c.missingTable) d.destinationTable = GetParam().direction == Direction::Export ? "korel_missing" : "KOREL_MISSING";
        else d.destination[3].name = "nosuch";
        errors.clear();
        Pipeline p;
        EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), c.code) << p.lastError;
        EXPECT_NE(rt::lowerName(p.lastError).find(c.missingTable ? "korel_missing" : "nosuch"), std::string::npos)
            << p.lastError;
        EXPECT_EQ(p.RowsWritten, 0);
        EXPECT_EQ(errors.size(), 0u) << "no row is refused by a table that is not there";
        EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), 0);
    }
    // The destination goes on as before: the same rows arrive where the table is.
    Pipeline p;
    // The source still holds the rows of the last case, which is the one name that is too long.
    // The run therefore ends well, with that row refused and nothing written. A failed start would
    // have given another code and no error row.
    EXPECT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsInError, 1);
    EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), 0);
}

TEST_P(EngineTest, WithoutAUniqueKeyEachRowIsUpdatedByKeyOrInserted) {
    // The new table has neither a primary key nor a unique index, so the server would accept the
    // same school twice. Finding the existing row by its key columns is then up to the pipeline.
    // The CHECK stays, to have a row refused on this path too.
    testdb::exec(*dst, "DROP TABLE KOREL_SCHOOL;\n" + std::string("CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, "
                       "ac_year VARCHAR(7) NOT NULL, schname VARCHAR(35) NOT NULL, n NUMERIC(4,0) NOT NULL, "
                       "CHECK (n < 1000));\n"));
    fill(schoolRow(1, "2009-10", "A", 1) + schoolRow(2, "2009-10", "B", 5000) + schoolRow(3, "2009-10", "C", 3));
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    testdb::exec(*src, "UPDATE KOREL_SCHOOL SET schname = 'C2' WHERE n = 3");
    // The second run has to update schools 1 and 3. If it inserted them again, the table would
    // hold four rows instead of two. The refused row is met again and counts once in this run.
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsWritten, 2);
    EXPECT_EQ(p.RowsInError, 1);
    auto rows = destinationRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "A");
    EXPECT_EQ(rows[1][2], "C2");
}

TEST_P(EngineTest, DatesAreCopiedAsDates) {
    testdb::exec(state, "CREATE TABLE KOREL_TEACHER (SCHCD CHAR(11) NOT NULL, DOB DATE, PRIMARY KEY (SCHCD));\n"
                        "INSERT INTO KOREL_TEACHER VALUES ('28010000001', NULL);\n");
    testdb::exec(inter, "CREATE TABLE korel_teacher (schcd varchar(11) NOT NULL, dob timestamp, PRIMARY KEY (schcd));\n"
                        "INSERT INTO korel_teacher VALUES ('28010000001', NULL);\n");
    testdb::exec(*src, "UPDATE KOREL_TEACHER SET DOB = '1980-05-17'");
    Definition d = makeDefinition(exporting ? "KOREL_TEACHER" : "korel_teacher", exporting ? "korel_teacher" : "KOREL_TEACHER",
                                  {{"schcd", true, 11, true, false}});
    d.source.push_back({"datetime", exporting ? "DOB" : "dob", exporting ? "DATE" : "timestamp", false, true, {}, {}});
    d.destination.push_back({"datetime", exporting ? "dob" : "DOB", exporting ? "timestamp" : "DATE", false, true, {}, {}});
    d.retrieval.columns.push_back(d.retrieval.table + ".dob");
    Pipeline p;
    ASSERT_EQ(p.run(d, *src, *dst, errors, {}), kOk) << p.lastError;
    auto rows = query(*dst, "SELECT dob FROM KOREL_TEACHER");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].substr(0, 10), "1980-05-17");
}

// Numbers and dates as the program's own tables declare them: a count of NUMERIC(4,0), an area of
// NUMERIC(7,2) and a date. Each value arrives exactly as the source holds it, or its row is refused
// with the column and the value named (and shown in the error rows) as the source holds it. A
// SQLite source holds whatever was written; a PostgreSQL source holds any number in an unscaled
// NUMERIC, and neither words nor malformed dates.
TEST_P(EngineTest, EveryValueArrivesExactlyOrIsRefusedNamingItsColumnAndValue) {
    struct ValueCase {
        const char* label;
        size_t column;       // 3 the count, 4 the area, 5 the date
        const char* literal; // as written into the source
        bool sqliteOnly;     // a PostgreSQL source cannot hold it
        const char* arrives; // the value the destination holds, or nullptr when the row is refused
        const char* sqliteHolds; // the refused value as a SQLite source holds it
        const char* pgHolds;     // ... and a PostgreSQL source ("..." ends a value shown as far as read)
        const char* why;         // the reason's end
        const char* fileHolds = nullptr; // what a SQLite destination holds instead, when it differs
    };
    const std::string count = "its column numeric(4,0)", area = "its column numeric(7,2)";
    const std::string decimals = "has decimals, which " + count + " cannot hold";
    const std::string digits = "has more digits than " + count + " can hold";
    const std::string areaDigits = "has more digits than " + area + " can hold";
    const std::string areaDecimals = "has more decimals than " + area + " can hold";
    const std::string pg1e300 = "1" + std::string(46, '0'); // as far as an integer's text is read
    const std::vector<ValueCase> cases = {
        {"1.5", 3, "1.5", false, nullptr, "1.5", "1.5", decimals.c_str()},
        {"'1.7'", 3, "'1.7'", false, nullptr, "1.7", "1.7", decimals.c_str()},
        {"12.5", 3, "12.5", false, nullptr, "12.5", "12.5", decimals.c_str()},
        {"-0.5", 3, "-0.5", false, nullptr, "-0.5", "-0.5", decimals.c_str()},
        {"1.0000001", 3, "1.0000001", false, nullptr, "1.0000001", "1.0000001", decimals.c_str()},
        {"1e20", 3, "1e20", false, nullptr, "1.0e+20", "100000000000000000000", digits.c_str()},
        {"1e300", 3, "1e300", false, nullptr, "1.0e+300", nullptr, digits.c_str()},
        // A SQLite file keeps any whole number of 64 bits exactly, whatever its column declares.
        {"one past the digits", 3, "10000", false, nullptr, "10000", "10000", digits.c_str(), "10000"},
        {"'12abc'", 3, "'12abc'", true, nullptr, "12abc", nullptr, "is not a number"},
        {"''", 3, "''", true, nullptr, "", nullptr, "is not a number"},
        {"whole 2.0", 3, "2.0", false, "2", nullptr, nullptr, nullptr},
        {"all the digits", 3, "-9999", false, "-9999", nullptr, nullptr, nullptr},
        {"area 12.34", 4, "12.34", false, "12.34", nullptr, nullptr, nullptr},
        {"area 12.345", 4, "12.345", false, nullptr, "12.345", "12.345", areaDecimals.c_str()},
        {"area 123456.7", 4, "123456.7", false, nullptr, "123456.7", "123456.7", areaDigits.c_str()},
        {"area 1e300", 4, "1e300", false, nullptr, "1.0e+300", "100000000...", areaDigits.c_str()},
        {"2009-13-45", 5, "'2009-13-45'", true, nullptr, "2009-13-45", nullptr, "is not a date"},
        {"2009-02-29", 5, "'2009-02-29'", true, nullptr, "2009-02-29", nullptr, "is not a date"},
        {".9999999995 s", 5, "'2009-10-01 10:00:59.9999999995'", false, "2009-10-01 10:01:00", nullptr, nullptr,
         nullptr},
        {"into the next year", 5, "'2009-12-31 23:59:59.9999999995'", false, "2010-01-01 00:00:00", nullptr,
         nullptr, nullptr},
    };
    bool pgSource = testdb::isPostgres(*src);
    std::string any = pgSource ? "NUMERIC" : "NUMERIC(6,0)", anyArea = pgSource ? "NUMERIC" : "NUMERIC(7,2)";
    testdb::exec(*src, "DROP TABLE KOREL_SCHOOL;\nCREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, "
                       "ac_year VARCHAR(7) NOT NULL, schname VARCHAR(35), n " + any + ", area " + anyArea +
                       ", dob TIMESTAMP);\n");
    testdb::exec(*dst, "DROP TABLE KOREL_SCHOOL;\n" + createTable("KOREL_SCHOOL", kSchool, "area NUMERIC(7,2), dob TIMESTAMP, "));
    bool dstUpper = dstName == upper(dstName), srcUpper = srcName == upper(srcName);
    auto named = [](bool up, const char* n) { return up ? upper(n) : std::string(n); };
    def.source.push_back({"decimal", named(srcUpper, "area"), "NUMBER(7,2)", false, true, {}, {}});
    def.destination.push_back({"decimal", named(dstUpper, "area"), "numeric(7,2)", false, true, {}, {}});
    def.source.push_back({"datetime", named(srcUpper, "dob"), "DATE", false, true, {}, {}});
    def.destination.push_back({"datetime", named(dstUpper, "dob"), "timestamp", false, true, {}, {}});
    def.retrieval.columns.push_back(rt::lowerName(srcName) + ".area");
    def.retrieval.columns.push_back(rt::lowerName(srcName) + ".dob");
    std::string rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (pgSource && cases[i].sqliteOnly) continue;
        std::string values[3] = {"NULL", "NULL", "NULL"};
        values[cases[i].column - 3] = cases[i].literal;
        rows += "INSERT INTO KOREL_SCHOOL VALUES ('" + schoolCode(static_cast<int>(i + 1)) + "', '2009-10', 'S', " +
                values[0] + ", " + values[1] + ", " + values[2] + ");\n";
    }
    // Two values a SQLite source cannot deliver in one row: the first is named, both are shown.
    const std::string twice = schoolCode(99);
    if (!pgSource) rows += "INSERT INTO KOREL_SCHOOL VALUES ('" + twice + "', '2009-10', 'S', 1.5, NULL, '2009-13-45');\n";
    fill(rows);
    Pipeline p;
    ASSERT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    std::map<std::string, std::vector<std::string>> arrived; // by school code
    for (const auto& r : query(*dst, "SELECT schcd, schname, schname, n, area, dob FROM KOREL_SCHOOL")) arrived[r[0]] = r;
    std::map<std::string, size_t> refused; // by school code, the error row
    for (size_t e = 0; e < errors.size(); ++e) refused[errors.rows[e].values[0]] = e;
    long expectRefused = 0, expectWritten = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        ValueCase c = cases[i];
        if (pgSource && c.sqliteOnly) continue;
        if (c.fileHolds && !testdb::isPostgres(*dst)) c.arrives = c.fileHolds;
        SCOPED_TRACE(c.label);
        std::string code = schoolCode(static_cast<int>(i + 1));
        if (c.arrives) {
            ++expectWritten;
            ASSERT_TRUE(arrived.count(code)) << (refused.count(code) ? errors.rows[refused[code]].reason : "");
            std::string v = arrived[code][c.column];
            if (c.column == 5 && v.size() > 19 && v.find_first_not_of("0", 20) == std::string::npos) v.resize(19);
            EXPECT_EQ(v, c.arrives);
            continue;
        }
        ++expectRefused;
        EXPECT_FALSE(arrived.count(code)) << "arrived as " << arrived[code][c.column];
        ASSERT_TRUE(refused.count(code));
        std::string holds = pgSource ? (c.pgHolds ? c.pgHolds : pg1e300 + "...") : c.sqliteHolds;
        std::string shown = holds.size() > 3 && holds.ends_with("...") ? holds.substr(0, holds.size() - 3) : holds;
        EXPECT_EQ(errors.rows[refused[code]].reason, "the value of " + def.destination[c.column].name + " (" + holds + ") " + c.why);
        EXPECT_EQ(errors.rows[refused[code]].values[c.column], shown) << "the error rows show it as the source holds it";
    }
    if (!pgSource) {
        ++expectRefused;
        ASSERT_TRUE(refused.count(twice));
        EXPECT_EQ(errors.rows[refused[twice]].reason, "the value of " + def.destination[3].name + " (1.5) " + decimals);
        EXPECT_EQ(errors.rows[refused[twice]].values[3], "1.5");
        EXPECT_EQ(errors.rows[refused[twice]].values[5], "2009-13-45");
    }
    EXPECT_EQ(p.RowsInError, expectRefused);
    EXPECT_EQ(p.RowsWritten, expectWritten);
}

// The cases written into a SQLite file: every export, and the import into a SQLite state. A
// PostgreSQL table has no lock of the whole database: a statement waits for a locked table up to the
// statement timeout, as it waits for a stalled server (the fault tests show that).
class EngineIntoFileTest : public EngineTest {};

TEST_P(EngineIntoFileTest, ALockedDestinationFailsAsAWholeNotRowByRow) {
    fill(schoolRow(1, "2009-10", "A", 1) + schoolRow(2, "2009-10", "B", 2));
    rt::Transaction other; // holds the write lock of the destination's file
    if (GetParam().direction == Direction::Export) testdb::connectIntermediate(other);
    else testdb::connectState(other, GetParam().state);
    ASSERT_EQ(other.SQLCode, 0) << other.SQLErrText;
    other.execute("INSERT INTO KOREL_SCHOOL VALUES ('28990000001', '2009-10', 'X', 9)");
    ASSERT_EQ(other.SQLCode, 0) << other.SQLErrText;
    Pipeline p;
    EXPECT_EQ(p.run(def, *src, *dst, errors, {Value("2009-10"), Value()}), kDestinationSqlError);
    EXPECT_NE(p.lastError.find("locked"), std::string::npos) << p.lastError;
    EXPECT_EQ(p.RowsWritten, 0);
    EXPECT_EQ(p.RowsInError, 0);
}

TEST_P(EngineTest, StartFindsTheStoredDefinitionWhateverTheCase) {
    fill(schoolRow(1, "2009-10", "A", 1));
    auto lib = std::make_shared<rt::Library>("t4rxpp2k");
    lib->addDefinition(def.name, writeDefinition(def));
    // The library list is one object shared by the whole process. It is emptied before the test so
    // that no other library is searched, and again after the run so that later tests do not find
    // this definition.
    rt::LibraryList::instance().clear();
    rt::LibraryList::instance().append(lib);
    Recorder p;
    // The first ten characters are put in upper case, giving P_ZUP_KOREl_school_data_test, a
    // mixture that matches the stored name only when case is ignored.
    p.DataObject = upper(def.name.substr(0, 10)) + def.name.substr(10);
    // The definition takes two arguments and the third value is surplus. The definition also goes
    // through its written form here, since the library stores the text and Start has to read it
    // back.
    EXPECT_EQ(p.Start(*src, *dst, errors, {Value("2009-10"), Value(), Value(0)}), kOk) << p.lastError;
    rt::LibraryList::instance().clear();
    EXPECT_EQ(p.RowsWritten, 1);
    EXPECT_EQ(p.events.front(), "start 0/0/0");
    EXPECT_EQ(p.events.back(), "meter 1/1/0");
}

// A block of rows whose values outnumber the parameters the PostgreSQL driver can have a server
// describe for one statement (7498: 4 bytes each in a reply the client library takes up to 30000
// bytes long), in a table as wide as the enrolment table: every row arrives once, with its values.
TEST_P(EngineTest, ABlockOfMoreValuesThanOneStatementMayBindArrivesWhole) {
    static std::vector<std::string> names;
    for (int c = static_cast<int>(names.size()) + 1; c <= 121; ++c) names.push_back("c" + std::to_string(c));
    std::vector<Spec> wide = {kSchool[0], kSchool[1]};
    for (const std::string& n : names) wide.push_back({n.c_str(), false, 4, false, false});
    testdb::exec(*src, "DROP TABLE KOREL_SCHOOL;\n" + createTable("KOREL_SCHOOL", wide));
    testdb::exec(*dst, "DROP TABLE KOREL_SCHOOL;\n" + createTable("KOREL_SCHOOL", wide));
    const int rows = 700;
    std::string values;
    for (int i = 0; i < rows; ++i) {
        values += "INSERT INTO KOREL_SCHOOL VALUES ('" + schoolCode(i) + "', '2009-10'";
        for (int c = 1; c <= 121; ++c) values += ", " + std::to_string((i + c) % 1000);
        values += ");\n";
    }
    fill(values);
    Definition d = makeDefinition(srcName, dstName, wide);
    byYearAndDistrict(d);
    d.commit = 500; // 500 rows of 123 values in one block: far past the limit of any one statement
    ASSERT_GT(500u * wide.size(), (30000u - 6) / 4);
    Pipeline p;
    ASSERT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(p.RowsWritten, rows);
    EXPECT_EQ(count(*dst, "KOREL_SCHOOL"), rows);
    auto sums = query(*dst, "SELECT COUNT(DISTINCT schcd), SUM(c1), SUM(c121) FROM KOREL_SCHOOL");
    long c1 = 0, c121 = 0;
    for (int i = 0; i < rows; ++i) c1 += (i + 1) % 1000, c121 += (i + 121) % 1000;
    EXPECT_EQ(sums[0], (std::vector<std::string>{std::to_string(rows), std::to_string(c1), std::to_string(c121)}));
}

// The cases written into the state's server: the imports into PostgreSQL.
class EngineIntoServerTest : public EngineTest {};

// The server's connection is lost in the middle of a block of 100 (its backend ends while it
// writes row 251): the rows committed before stay, none twice, the rest is rolled back, and the run says so.
// Run again, it completes the table without doubling a row.
TEST_P(EngineIntoServerTest, AConnectionLostInTheMiddleOfABlockLosesOnlyTheUncommittedRows) {
    testdb::exec(*dst, "CREATE FUNCTION korel_cut() RETURNS trigger AS $$ BEGIN "
                       "IF NEW.n = 250 THEN "
                       "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$ LANGUAGE plpgsql;\n"
                       "CREATE TRIGGER korel_cut BEFORE INSERT ON korel_school FOR EACH ROW EXECUTE FUNCTION korel_cut();\n");
    std::string rows;
    for (int i = 0; i < 400; ++i) rows += schoolRow(i, "2009-10", "S", i);
    fill(rows);
    Definition d = def;
    d.commit = 100;
    Pipeline p;
    EXPECT_EQ(p.run(d, *src, *dst, errors, {Value("2009-10"), Value()}), kDestinationSqlError);
    EXPECT_NE(p.lastError.find("writing KOREL_SCHOOL failed at rows 201 to 300"), std::string::npos) << p.lastError;
    EXPECT_EQ(p.RowsWritten, 200);
    EXPECT_EQ(dst->fault(), rt::Fault::ConnectionLost) << dst->SQLErrText;
    rt::Transaction again;
    testdb::connectState(again, GetParam().state);
    ASSERT_EQ(again.SQLCode, 0) << again.SQLErrText;
    EXPECT_EQ(count(again, "KOREL_SCHOOL"), 200);
    auto kept = query(again, "SELECT COUNT(*) FROM KOREL_SCHOOL WHERE n < 200");
    EXPECT_EQ(kept[0][0], "200") << "the two committed blocks, each row once";
    testdb::exec(again, "DROP TRIGGER korel_cut ON korel_school");
    ASSERT_EQ(p.run(d, *src, again, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    EXPECT_EQ(count(again, "KOREL_SCHOOL"), 400);
    auto distinct = query(again, "SELECT COUNT(DISTINCT schcd) FROM KOREL_SCHOOL");
    EXPECT_EQ(distinct[0][0], "400");
}

bool serverDestination(const Case& c) { return !sqliteDestination(c); }

INSTANTIATE_TEST_SUITE_P(Ways, EngineTest, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return label(p.param); });
INSTANTIATE_TEST_SUITE_P(Ways, EngineFromFileTest, ::testing::ValuesIn(casesWhere(sqliteSource)),
                         [](const auto& p) { return label(p.param); });
INSTANTIATE_TEST_SUITE_P(Ways, EngineIntoFileTest, ::testing::ValuesIn(casesWhere(sqliteDestination)),
                         [](const auto& p) { return label(p.param); });
INSTANTIATE_TEST_SUITE_P(Ways, EngineIntoServerTest, ::testing::ValuesIn(casesWhere(serverDestination)),
                         [](const auto& p) { return label(p.param); });

// The retrievals as the definitions write them, run on the state: every target selects the same rows.
class RetrievalTest : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        testdb::connectState(state, GetParam());
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        testdb::connectIntermediate(inter);
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
    }
    // This fixture copies in one direction only, from the state to the intermediate database, so
    // no source and destination pointers are needed.
    rt::Transaction state, inter;
    ErrorRows errors;
};

TEST_P(RetrievalTest, ArgumentsBindByNameSurplusIgnoredNullSelectsAll) {
    testdb::exec(state,
                 "CREATE TABLE KOREL_ENRAGEBYCASTE (SCHCD CHAR(11) NOT NULL, AC_YEAR CHAR(7) NOT NULL, "
                 "AGEID NUMERIC(2,0) NOT NULL, CASTEID NUMERIC(2,0) NOT NULL, C1B NUMERIC(3,0), "
                 "PRIMARY KEY (SCHCD, AC_YEAR, AGEID, CASTEID));\n"
                 "INSERT INTO KOREL_ENRAGEBYCASTE VALUES ('28010000001', '2009-10', 5, 0, 1);\n"
                 "INSERT INTO KOREL_ENRAGEBYCASTE VALUES ('28010000001', '2009-10', 5, 2, 2);\n"
                 "INSERT INTO KOREL_ENRAGEBYCASTE VALUES ('28020000001', '2009-10', 5, 0, 3);\n"
                 "INSERT INTO KOREL_ENRAGEBYCASTE VALUES ('28020000001', '2008-09', 5, 0, 4);\n");
    std::vector<Spec> cols = {{"schcd", true, 11, true, false}, {"ac_year", true, 7, true, false},
                              {"ageid", false, 2, true, false}, {"casteid", false, 2, true, false},
                              {"c1b", false, 3, false, true}};
    testdb::exec(inter, createTable("korel_enragebycaste", cols));
    Definition d = makeDefinition("KOREL_ENRAGEBYCASTE", "korel_enragebycaste", cols);
    byYearAndDistrict(d);
    // The district condition was the last one and had an empty joiner. It needs an "and" now that
    // the caste condition follows.
    d.retrieval.where.back().logic = "and";
    d.retrieval.where.push_back({"\"KOREL_ENRAGEBYCASTE\".\"CASTEID\"", "=", "Nvl( :TCasteId, '0' )", nullptr, ""});
    d.arguments = {{"TYear", "String"}, {"TDistCd", "String"}, {"TCasteId", "Number"}};
    d.retrieval.args = {{"TYear", "string"}, {"TDistCd", "string"}, {"TCasteId", "number"}};
    // The second definition has no caste argument, so the two values after the district in the
    // last call have nothing to bind to.
    Definition noCaste = makeDefinition("KOREL_ENRAGEBYCASTE", "korel_enragebycaste", cols);
    byYearAndDistrict(noCaste);
    struct Call {
        const char* what;
        const Definition* def;
        std::vector<Value> args;
        std::string expected; // c1b of the rows written, in key order
    } calls[] = {
        {"null district and caste: all districts, caste 0", &d, {Value("2009-10"), Value(), Value()}, "1,3"},
        {"one district, caste 2", &d, {Value("2009-10"), Value("2801"), Value(2)}, "2"},
        {"caste given as text", &d, {Value("2009-10"), Value(), Value("2")}, "2"},
        {"surplus value ignored", &noCaste, {Value("2009-10"), Value("2802"), Value(7), Value("x")}, "3"},
    };
    // c1b numbers the four source rows, so the expected text tells which were selected. Row 4 is
    // of another year and is expected nowhere. A null caste falls back to '0', which leaves rows 1
    // and 3 when the district is null as well.
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        testdb::exec(inter, "DELETE FROM korel_enragebycaste");
        Pipeline p;
        ASSERT_EQ(p.run(*c.def, state, inter, errors, c.args), kOk) << p.lastError;
        std::string got;
        for (const auto& r : query(inter, "SELECT c1b FROM korel_enragebycaste ORDER BY c1b"))
            got += (got.empty() ? "" : ",") + r[0];
        EXPECT_EQ(got, c.expected);
    }
}

TEST_P(RetrievalTest, NestedSelectionAndComputedColumnRunOnEveryState) {
    testdb::exec(state, "CREATE TABLE KOREL_SUPPVAR (VARID NUMERIC(3,0) NOT NULL, AC_YEAR CHAR(7) NOT NULL, "
                        "VISIBLE_YN NUMERIC(1,0), PRIMARY KEY (VARID, AC_YEAR));\n"
                        "CREATE TABLE KOREL_SUPPVARENTRY (SCHCD CHAR(11) NOT NULL, AC_YEAR CHAR(7) NOT NULL, "
                        "VARID NUMERIC(3,0) NOT NULL, SCHSTATUS NUMERIC(1,0), PRIMARY KEY (SCHCD, AC_YEAR, VARID));\n"
                        "INSERT INTO KOREL_SUPPVAR VALUES (1, '2009-10', 1);\n"
                        "INSERT INTO KOREL_SUPPVAR VALUES (2, '2009-10', 2);\n"
                        "INSERT INTO KOREL_SUPPVAR VALUES (3, '2009-10', NULL);\n"
                        "INSERT INTO KOREL_SUPPVARENTRY VALUES ('28010000001', '2009-10', 1, NULL);\n"
                        "INSERT INTO KOREL_SUPPVARENTRY VALUES ('28010000001', '2009-10', 2, 1);\n"
                        "INSERT INTO KOREL_SUPPVARENTRY VALUES ('28010000001', '2009-10', 3, 1);\n");
    std::vector<Spec> cols = {{"schcd", true, 11, true, false},
                              {"ac_year", true, 7, true, false},
                              {"varid", false, 3, true, false},
                              {"schstatus", false, 1, false, true}};
    testdb::exec(inter, createTable("korel_suppvarentry", cols));
    Definition d = makeDefinition("KOREL_SUPPVARENTRY", "korel_suppvarentry", cols);
    d.retrieval.columns.pop_back();
    d.retrieval.compute = "Nvl( SchStatus, 0 ) SchStatus";
    d.source.back().type = "double";
    d.source.back().dbtype = "FLOAT";
    byYearAndDistrict(d);
    auto nest = std::make_shared<Retrieval>();
    nest->table = "korel_suppvar";
    nest->columns = {"korel_suppvar.varid"};
    nest->where = {{"\"KOREL_SUPPVAR\".\"AC_YEAR\"", "=", ":TYear", nullptr, "and"},
                   {"Nvl( \"KOREL_SUPPVAR\".\"VISIBLE_YN\", 2 )", "=", "1", nullptr, ""}};
    d.retrieval.where.back().logic = "and";
    d.retrieval.where.push_back({"\"KOREL_SUPPVARENTRY\".\"VARID\"", "in", "", nest, ""});
    Pipeline p;
    ASSERT_EQ(p.run(d, state, inter, errors, {Value("2009-10"), Value()}), kOk) << p.lastError;
    auto rows = query(inter, "SELECT varid, schstatus FROM korel_suppvarentry");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "0"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, RetrievalTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace

// These checks compare text and need no database. Names, spacing and the case of the joiners must
// come out as they were put in.
TEST(SelectSql, BuildsOneSelectAsTheRetrievalIsWritten) {
    Retrieval r;
    r.table = "korel_block";
    r.columns = {"korel_block.blkcd", "korel_block.inityear"};
    // Without conditions no WHERE is written at all.
    EXPECT_EQ(selectSql(r), "SELECT korel_block.blkcd, korel_block.inityear FROM korel_block");
    // The joiner of each condition is written after it, so the empty one on the last leaves
    // nothing at the end of the statement.
    r.where = {{"\"KOREL_BLOCK\".\"INITYEAR\"", "<=", ":TYear", nullptr, "and"},
               {"SUBSTR(\"KOREL_BLOCK\".\"BLKCD\",1,4)", "like", "Nvl( :TDistCd, '%' )", nullptr, ""}};
    EXPECT_EQ(selectSql(r), "SELECT korel_block.blkcd, korel_block.inityear FROM korel_block WHERE "
                            "\"KOREL_BLOCK\".\"INITYEAR\" <= :TYear and SUBSTR(\"KOREL_BLOCK\".\"BLKCD\",1,4) like "
                            "Nvl( :TDistCd, '%' )");
    Retrieval k;
    k.table = "korel_keyvar";
    k.columns = {"korel_keyvar.schcd"};
    // The computed expression follows the plain columns after a comma, with its own alias, and is
    // not prefixed with the table's name.
    k.compute = "Nvl( SchStatus, 0 ) SchStatus";
    auto nest = std::make_shared<Retrieval>();
    nest->table = "korel_suppvar";
    nest->columns = {"korel_suppvar.varid"};
    k.where = {{"\"KOREL_KEYVAR\".\"VARID\"", "in", "", nest, ""}};
    EXPECT_EQ(selectSql(k), "SELECT korel_keyvar.schcd, Nvl( SchStatus, 0 ) SchStatus FROM korel_keyvar WHERE "
                            "\"KOREL_KEYVAR\".\"VARID\" in (SELECT korel_suppvar.varid FROM korel_suppvar)");
}
