// The two reaches of a PostgreSQL server give the program the same: every value of a table of the
// kinds a state holds (hostile texts, numbers at their limits, dates and times, nulls) delivered
// into each kind of buffer byte for byte as the ODBC driver's fetch delivers it, by a statement and
// by the pipeline's read (libpq's COPY, the driver's cursor); every kind of parameter reaching the
// server as the same value, by a statement and by the pipeline's read (written into COPY's query);
// the same SQLSTATE and words for a refused statement. The ODBC way is the reference: it is the
// way every site reached its server before.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cstring>
#include <limits>

#include "runtime/data/libpq_values.h"
#include "runtime/data/transaction.h"
#include "runtime/db/request_pipe.h"
#include "runtime/db/statement.h"
#include "support/testdb.h"

namespace {

using rt::Value;

// What one fetch of one column delivered: the buffer's bytes (as far as the value's length or the
// buffer's end), its indicator, the row's status.
struct Delivered {
    std::string bytes;
    SQLLEN ind = 0;
    SQLUSMALLINT status = SQL_ROW_SUCCESS;
    bool fetched = false;
    std::string failure;
    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Delivered& d) {
    os << "ind " << d.ind << " status " << d.status << (d.fetched ? "" : " not fetched") << " bytes";
    for (unsigned char c : d.bytes) os << ' ' << static_cast<int>(c);
    return os << (d.failure.empty() ? "" : " failure " + d.failure);
}

struct Buffer {
    SQLSMALLINT cType;
    SQLLEN width;
    const char* name;
};

const Buffer kBuffers[] = {
    {SQL_C_CHAR, 4001, "text"},
    {SQL_C_CHAR, 6, "text cut at 5 bytes"},
    {SQL_C_SBIGINT, sizeof(long long), "whole number"},
    {SQL_C_DOUBLE, sizeof(double), "real"},
    {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), "time stamp"},
};

// Values as a state holds them, each an expression of the server's.
const char* const kValues[] = {
    "'plain'::varchar(35)", "'it''s \\ a \"quote\"'::text", "E'tab\\there, line\\nend\\r'::text",
    "'विद्यालय विद्यालय'::varchar(35)", "'x'::char(5)", "''::text", "NULL::text",
    "repeat('ab', 3000)",
    "'\\N'::text", "'a\\tb\\\\N'::text",
    // numbers
    "0::numeric(4,0)", "1.5::numeric(7,2)", "-0.5::numeric", "12.340::numeric(7,3)", "1e20::numeric",
    "(10::numeric ^ 39)", "'NaN'::numeric", "32767::int2", "-2147483648::int4", "9223372036854775807::int8",
    "0.1::float8", "1e-310::float8", "-0::float8", "'NaN'::float8", "'-Infinity'::float8", "1.5::float4",
    "'12abc'::text", "' 42 '::text",
    // dates and times
    "'2009-10-01'::date", "'2009-02-28 10:00:59.123456'::timestamp", "'2009-10-01 10:00:59.5'::timestamp(1)",
    "'2009-10-01 10:00:00'::timestamp(0)", "'2009-10-01 10:00:59.25+05:30'::timestamptz", "'0044-03-15 BC'::date",
    "'10:11:12.5'::time", "'2009-13-45'::text", "'2009-10-01'::text",
    // the rest
    "true", "false", "'\\x41ff'::bytea", "1::oid",
};

// Today at midnight, as a time stamp's bytes.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SQL_TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(local.tm_year + 1900);
    t.month = static_cast<SQLUSMALLINT>(local.tm_mon + 1);
    t.day = static_cast<SQLUSMALLINT>(local.tm_mday);
    return std::string(reinterpret_cast<char*>(&t), sizeof t);
}

class Reaches : public ::testing::Test {
protected:
    void SetUp() override {
        testdb::reset(testdb::postgresState());
        if (IsSkipped()) return;
        testdb::connectState(viaLibpq, testdb::postgresState());
        ASSERT_EQ(viaLibpq.SQLCode, 0) << viaLibpq.SQLErrText;
        testdb::connectState(viaOdbc, testdb::postgresOdbcState());
        ASSERT_EQ(viaOdbc.SQLCode, 0) << viaOdbc.SQLErrText;
    }

    // A parameter bound as the program binds one: its buffer's bytes and indicator.
    struct Param {
        SQLSMALLINT cType, sqlType;
        std::string bytes;
        SQLLEN ind;
    };
    // A value as the transaction binds a host value: a whole number, a real, a text.
    static Param param(const Value& v) {
        if (v.isNull()) return {SQL_C_CHAR, SQL_VARCHAR, "", SQL_NULL_DATA};
        if (v.isIntegral()) {
            long long n = static_cast<long long>(v.number());
            return {SQL_C_SBIGINT, SQL_BIGINT, std::string(reinterpret_cast<char*>(&n), sizeof n), sizeof n};
        }
        if (v.isNumber()) {
            double d = v.number();
            return {SQL_C_DOUBLE, SQL_DOUBLE, std::string(reinterpret_cast<char*>(&d), sizeof d), sizeof d};
        }
        return {SQL_C_CHAR, SQL_VARCHAR, v.text(), static_cast<SQLLEN>(v.text().size())};
    }

    // The one row of sql (its host variables bound from in) fetched into buffer b, through a
    // statement or through the pipeline's read.
    static Delivered fetch(rt::Transaction& t, const std::string& sql, const Buffer& b, bool read,
                           std::vector<Param> in = {}) {
        Delivered d;
        rt::Outcome failure;
        std::vector<std::string> hosts;
        std::unique_ptr<rt::Statement> st = read ? t.prepareRead(sql, hosts, 10, failure) : t.prepare(sql, failure);
        if (!st) return {{}, 0, 0, false, failure.words};
        for (size_t k = 0; k < in.size(); ++k) {
            Param& p = in[k];
            st->bindParameter(static_cast<SQLUSMALLINT>(k + 1), p.cType, p.sqlType,
                              std::max<size_t>(1, p.bytes.size()), p.sqlType == SQL_NUMERIC ? 2 : 0, p.bytes.data(),
                              static_cast<SQLLEN>(p.bytes.size()), &p.ind);
        }
        std::vector<char> data(static_cast<size_t>(b.width) * 2, '\x7f');
        SQLLEN ind[2] = {0, 0};
        SQLULEN fetched = 0;
        SQLUSMALLINT status[2] = {0, 0};
        st->setRowArray(2, &fetched, status);
        st->bindColumn(1, b.cType, data.data(), b.width, ind);
        rt::Waiting waiting(t);
        if (rt::odbc::Diag e = st->execute(); !e.ok()) return {{}, 0, 0, false, t.outcomeOf(e).words};
        rt::odbc::Diag f = st->fetch();
        d.fetched = f.ok() && !f.noData() && fetched == 1;
        if (!f.ok()) d.failure = t.outcomeOf(f).words;
        d.ind = ind[0];
        d.status = status[0];
        const size_t width = static_cast<size_t>(b.width);
        size_t shown = b.cType != SQL_C_CHAR ? width : ind[0] < 0 ? 0 : std::min(static_cast<size_t>(ind[0]), width);
        if (ind[0] != SQL_NULL_DATA && d.status != SQL_ROW_ERROR) d.bytes.assign(data.data(), shown);
        st->closeCursor();
        return d;
    }

    rt::Transaction viaLibpq, viaOdbc;
};

TEST_F(Reaches, EveryValueIsDeliveredIntoEachBufferAsTheDriverDeliversIt) {
    for (bool read : {false, true})
        for (const char* value : kValues)
            for (const Buffer& b : kBuffers) {
                // The pipeline reads only what a definition binds: texts, whole numbers as text, reals, dates.
                if (read && b.cType == SQL_C_SBIGINT) continue;
                SCOPED_TRACE(std::string(read ? "the pipeline's read" : "a statement") + " of " + value + " into " +
                             b.name);
                const std::string sql = std::string("SELECT ") + value;
                Delivered want = fetch(viaOdbc, sql, b, read), got = fetch(viaLibpq, sql, b, read);
                if (!want.failure.empty()) {
                    EXPECT_FALSE(got.failure.empty()) << got;
                    continue;
                }
                // A text that is no date the driver gives as today's: refused here, never made up.
                if (b.cType == SQL_C_TYPE_TIMESTAMP && want.bytes == today()) {
                    EXPECT_EQ(got.status, SQL_ROW_ERROR) << got;
                    continue;
                }
                EXPECT_EQ(got, want);
            }
}

// The server's own text of the value it was given, where it stands in a context that tells its
// type (where none does, the driver's prepared query writes each value into the query as a
// literal, its statement of DML leaves the server to find none: a text of no context has none).
const char* const kGiven = "SELECT CAST(:v AS text) || ' ' || CAST(:v AS text)";

// A real goes to the retrieval as the driver's statement gives it: cast to float8. (Its cursor read
// sends the real's 17 digits untyped, 0.10000000000000001 for 0.1, which a NUMERIC column would take
// for another number.)
TEST_F(Reaches, EveryParameterReachesTheServerAsTheSameValue) {
    const std::vector<Value> values = {
        Value("plain"), Value("it's \\ a \"quote\" -- ? :x"), Value("tab\there\nline"), Value("विद्यालय"),
        Value(""),
        Value(), Value(42), Value(-9007199254740993LL), Value(0.1), Value(-0.0), Value(1e-310), Value(1.5e300),
        Value(std::numeric_limits<double>::infinity()), Value(std::nan("")), Value("2009-10"),
    };
    std::vector<Param> params;
    for (const Value& v : values) params.push_back(param(v));
    // As the row set binds a date and a number carried as text, and a null of each kind.
    SQL_TIMESTAMP_STRUCT ts{2009, 10, 1, 10, 0, 59, 999999500};
    params.push_back({SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, std::string(reinterpret_cast<char*>(&ts), sizeof ts),
                      sizeof ts});
    params.push_back({SQL_C_CHAR, SQL_NUMERIC, "12.345", 6});
    params.push_back({SQL_C_CHAR, SQL_LONGVARCHAR, "{1,2}", 5});
    params.push_back({SQL_C_SBIGINT, SQL_BIGINT, std::string(8, '\0'), SQL_NULL_DATA});
    params.push_back({SQL_C_DOUBLE, SQL_DOUBLE, std::string(8, '\0'), SQL_NULL_DATA});
    params.push_back({SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, std::string(sizeof ts, '\0'), SQL_NULL_DATA});
    for (bool read : {false, true})
        for (const Param& p : params) {
            SCOPED_TRACE(std::string(read ? "the pipeline's read" : "a statement") + " of C type " +
                         std::to_string(p.cType) + " as SQL type " + std::to_string(p.sqlType) + ": " +
                         (p.cType == SQL_C_CHAR ? p.bytes : ""));
            const bool real = p.cType == SQL_C_DOUBLE;
            Delivered want = fetch(viaOdbc, kGiven, kBuffers[0], read && !real, {p, p});
            Delivered got = fetch(viaLibpq, kGiven, kBuffers[0], read, {p, p});
            EXPECT_TRUE(want.failure.empty()) << want.failure;
            EXPECT_EQ(got, want);
        }
}

// The driver ends its words with a line of its own; the rest is the server's, as the driver writes it.
TEST_F(Reaches, ARefusedStatementGivesTheSameStateAndWords) {
    testdb::exec(viaLibpq, "CREATE TABLE KOREL_T (A INT PRIMARY KEY, B VARCHAR(3) NOT NULL CHECK (B <> 'x'));\n"
                        "INSERT INTO KOREL_T VALUES (1, 'a');\n");
    const char* const statements[] = {
        "INSERT INTO KOREL_T VALUES (2, 'x')",    "INSERT INTO KOREL_T VALUES (2, NULL)",
        "INSERT INTO KOREL_T VALUES (2, 'abcd')", "INSERT INTO KOREL_T VALUES (1, 'a')",
        "UPDATE KOREL_T SET A = 1 / 0",           "UPDATE KOREL_NOSUCH SET A = 1",
        "UPDATE KOREL_T SET NOSUCH = 1",          "SELEKT 1",
    };
    const std::string trailer = ";\nError while "; // executing the query, preparing parameters
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        viaOdbc.execute(sql);
        ASSERT_EQ(viaOdbc.SQLCode, -1);
        const std::string state = viaOdbc.SQLState;
        std::string words = viaOdbc.SQLErrText;
        const rt::Fault kind = viaOdbc.lastFailure();
        viaOdbc.rollback();
        // Refused inside a transaction that has written: the refused statement alone is undone.
        viaLibpq.execute("INSERT INTO KOREL_T VALUES (7, 'w')");
        ASSERT_EQ(viaLibpq.SQLCode, 0) << viaLibpq.SQLErrText;
        viaLibpq.execute(sql);
        ASSERT_EQ(viaLibpq.SQLCode, -1);
        EXPECT_EQ(viaLibpq.SQLState, state);
        if (size_t cut = words.rfind(trailer); cut != std::string::npos) words.resize(cut);
        EXPECT_EQ(viaLibpq.SQLErrText, words);
        EXPECT_EQ(viaLibpq.lastFailure(), kind);
        std::vector<Value> into;
        viaLibpq.selectInto("SELECT COUNT(*) FROM KOREL_T WHERE A = 7", {}, into);
        ASSERT_EQ(viaLibpq.SQLCode, 0) << "the transaction goes on: " << viaLibpq.SQLErrText;
        EXPECT_EQ(into[0].number(), 1) << "what it wrote before is there";
        viaLibpq.rollback();
    }
}

} // namespace

namespace {

// A "?" is a parameter only outside literals, quoted names and comments: a statement's other
// question marks reach the server as they are, and its parameters are numbered in order.
TEST(ParameterMarkers, OnlyThoseOutsideLiteralsNamesAndCommentsAreNumbered) {
    struct Case {
        const char* sql;
        const char* numbered;
    } cases[] = {
        {"SELECT ? FROM t WHERE a = ?", "SELECT $1 FROM t WHERE a = $2"},
        {"SELECT '?', 'it''s ?', ?", "SELECT '?', 'it''s ?', $1"},
        {"SELECT E'\\'?', ?", "SELECT E'\\'?', $1"},
        {"SELECT \"a?\"\"b\", ?", "SELECT \"a?\"\"b\", $1"},
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2"},
        {"SELECT /* ? /* nested ? */ ? */ ?", "SELECT /* ? /* nested ? */ ? */ $1"},
        {"SELECT $$?$$, $tag$ ? $tag$, ?", "SELECT $$?$$, $tag$ ? $tag$, $1"},
        {"SELECT a$b, ?", "SELECT a$b, $1"},
        {"SELECT 'unclosed ?", "SELECT 'unclosed ?"},
    };
    for (const auto& c : cases) {
        std::vector<size_t> at = rt::pgwire::placeholders(c.sql);
        EXPECT_EQ(rt::pgwire::numbered(c.sql, at), c.numbered) << c.sql;
    }
}

} // namespace

namespace {

// Commit intervals sent back to back as the pipeline's writer sends them, in one request, each its
// own BEGIN, run of a statement prepared once, and COMMIT: the answers come in order without a
// wait between, each interval before a refused one is committed, and from the refused one on the
// server skips everything until the request's end, its failed transaction left for a ROLLBACK.
TEST(LibpqRequests, IntervalsSentAheadAreCommittedUntilOneIsRefusedAndTheRestSkipped) {
    testdb::reset(testdb::postgresState());
    if (::testing::Test::IsSkipped()) return;
    rt::Transaction t;
    testdb::connectState(t, testdb::postgresState());
    testdb::exec(t, "CREATE TABLE KOREL_T (A INT PRIMARY KEY CHECK (A < 100));\n");
    rt::RequestPipe* pipe = t.requestPipe();
    ASSERT_TRUE(pipe) << "no transaction is open";
    pipe->sendPrepare("interval", "INSERT INTO korel_t SELECT unnest(CAST(? AS int[]))", 1);
    for (const char* values : {"{1,2}", "{3,500}", "{5,6}"}) {
        pipe->sendText("BEGIN");
        pipe->sendRun("interval", {values});
        pipe->sendText("COMMIT");
        pipe->flush();
    }
    EXPECT_EQ(pipe->unanswered(), 1u + 3 * 3) << "nothing was waited for";
    EXPECT_TRUE(pipe->receive().diag.ok()) << "the statement prepared";
    std::vector<std::string> answers;
    for (int k = 0; k < 9; ++k) {
        rt::RequestPipe::Answer a = pipe->receive();
        answers.push_back(a.skipped ? "skipped" : a.diag.ok() ? std::to_string(a.rows) : a.diag.firstState());
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"-1", "2", "-1", "-1", "23514", "skipped", "skipped", "skipped",
                                                 "skipped"}));
    pipe->sync();
    EXPECT_TRUE(pipe->receive().sync);
    EXPECT_TRUE(t.rollbackWork().ok()) << "the failed transaction ended";
    std::vector<Value> held;
    t.selectInto("SELECT string_agg(CAST(a AS text), ',' ORDER BY a) FROM KOREL_T", {}, held);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    EXPECT_EQ(held[0].text(), "1,2") << "the first interval alone is held";
}

} // namespace
