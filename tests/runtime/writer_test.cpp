// The writer on a scripted database: every way a destination refuses rows, fails as a whole or
// takes back its transaction, each block way of the dialects, and what the writer counts and
// commits. The real databases' suites (engine_test, refusal_test) run the same paths on the
// drivers this machine has.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "runtime/pipeline/engine.h"
#include "runtime/pipeline/writer.h"
#include "runtime/data/transaction.h"
#include "scripted_connection.h"

using namespace rt::pipe;

namespace {

// A source that delivers the given texts, one column each, in one fetch; the cells given as (row,
// column) in nulls are null.
class TextSource : public rt::Statement {
public:
    explicit TextSource(std::vector<std::vector<std::string>> rows, std::set<std::pair<size_t, size_t>> nulls = {})
        : rows_(std::move(rows)), nulls_(std::move(nulls)) {}
    rt::odbc::Diag bindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT, void*, SQLLEN,
                                 SQLLEN*) override {
        return {};
    }
    int parameterCount() override { return 0; }
    rt::odbc::Diag execute(size_t, size_t*) override { return {}; }
    long rowCount() override { return 0; }
    int resultColumns() override { return static_cast<int>(cols_.size()); }
    rt::odbc::Diag bindColumn(SQLUSMALLINT n, SQLSMALLINT, void* data, SQLLEN width, SQLLEN* ind) override {
        if (cols_.size() < n) cols_.resize(n);
        cols_[n - 1] = {static_cast<char*>(data), width, ind};
        return {};
    }
    rt::odbc::Diag setRowArray(size_t, SQLULEN* fetched, SQLUSMALLINT* status) override {
        fetched_ = fetched;
        status_ = status;
        return {};
    }
    rt::odbc::Diag fetch() override {
        for (size_t r = 0; r < rows_.size(); ++r) {
            for (size_t c = 0; c < cols_.size(); ++c) {
                const std::string& v = rows_[r][c];
                std::memcpy(cols_[c].data + r * static_cast<size_t>(cols_[c].width), v.c_str(), v.size() + 1);
                cols_[c].ind[r] = nulls_.count({r, c}) ? SQL_NULL_DATA : static_cast<SQLLEN>(v.size());
            }
            status_[r] = SQL_ROW_SUCCESS;
        }
        *fetched_ = rows_.size();
        return {};
    }
    rt::odbc::Diag readRow(std::vector<rt::Value>&) override { return {}; }
    void closeCursor() override {}

private:
    struct Col {
        char* data;
        SQLLEN width;
        SQLLEN* ind;
    };
    std::vector<std::vector<std::string>> rows_;
    std::set<std::pair<size_t, size_t>> nulls_;
    std::vector<Col> cols_;
    SQLULEN* fetched_ = nullptr;
    SQLUSMALLINT* status_ = nullptr;
};

// korel_x (code key, name): the code of the source's CHAR(n) into the destination's varchar(n).
Definition definition(int width = 10) {
    Definition d;
    d.name = "p_zup_x";
    d.sourceTable = d.destinationTable = d.keyname = "korel_x";
    std::string w = std::to_string(width);
    d.source = {{"char", "code", "CHAR(10)", true, false, {}, {}}, {"char", "name", "CHAR(" + w + ")", false, true, {}, {}}};
    d.destination = {{"varchar", "code", "varchar(10)", true, false, {}, {}},
                     {"varchar", "name", "varchar(" + w + ")", false, true, {}, {}}};
    return d;
}

std::string key(size_t i) { return "K" + std::to_string(i); }

std::vector<std::vector<std::string>> rowsOf(size_t n) {
    std::vector<std::vector<std::string>> out;
    for (size_t i = 0; i < n; ++i) out.push_back({key(i), "name " + std::to_string(i)});
    return out;
}

// A writer on a scripted destination of the dialect, its rows fetched from a source of n rows.
struct Bench {
    Bench(const rt::Dialect& dialect, scripted::Script s, size_t n = 8) : script(std::move(s)) {
        std::vector<std::string> keys;
        for (size_t i = 0; i < n; ++i) keys.push_back(key(i));
        dst.connectTo(std::make_unique<scripted::Connection>(dialect, script, db, keys), "SCRIPTED");
        rows.build(def, n, rulesOf(dialect, false));
        TextSource source(rowsOf(n));
        EXPECT_TRUE(rows.bindForFetch(source).ok());
        source.fetch();
        rows.take(source);
        writer = std::make_unique<Writer>(dst, def, rows);
        std::string why;
        EXPECT_EQ(writer->open(why), kOk) << why;
    }
    Writer::Result write(size_t first, size_t count, bool whole = false) {
        Writer::Result r = writer->write(first, count, onRefused(), message, whole);
        written = writer->kept() + writer->pending();
        return r;
    }
    Writer::OnRefused onRefused() {
        return [&](size_t r, const std::string&) {
            refused.push_back(r);
            return true;
        };
    }
    std::set<std::string> keptAllBut(std::set<size_t> gone, size_t n = 8) const {
        std::set<std::string> out;
        for (size_t i = 0; i < n; ++i)
            if (!gone.count(i)) out.insert(key(i));
        return out;
    }

    scripted::Script script;
    scripted::Database db;
    Definition def = definition();
    RowSet rows;
    rt::Transaction dst;
    std::unique_ptr<Writer> writer;
    size_t written = 0;
    std::vector<size_t> refused;
    std::string message;
};

TEST(Writer, EachWayOfRefusingARowCostsThatRowAlone) {
    using scripted::Driver;
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        Driver driver;
        std::set<std::string> refusedKeys;
        std::vector<size_t> refused;
    } cases[] = {
        {"the driver marks the refused row", rt::genericDialect(), Driver::MarksOne, {"K3"}, {3}},
        {"the driver marks two rows of one array", rt::genericDialect(), Driver::MarksOne, {"K1", "K6"}, {1, 6}},
        {"the driver marks every row of the batch that failed", rt::genericDialect(), Driver::MarksBatch, {"K5"}, {5}},
        {"the driver marks none and stops at the refused row", rt::genericDialect(), Driver::StopsEarly,
         {"K2", "K6"}, {2, 6}},
        {"the driver names no row", rt::genericDialect(), Driver::NamesNone, {"K1"}, {1}},
        {"the last row refused, named by no driver", rt::genericDialect(), Driver::NamesNone, {"K7"}, {7}},
        {"SQLite's upsert stops at the refused row", rt::sqliteDialect(), Driver::StopsAndMarks, {"K0", "K7"}, {0, 7}},
        {"the driver stops at the refused row and marks it", rt::genericDialect(), Driver::StopsAndMarks,
         {"K3", "K7"}, {3, 7}},
        {"PostgreSQL's one statement names no row", rt::postgresDialect(), Driver::MarksOne, {"K2", "K5"}, {2, 5}},
    };
    for (const Case& c : cases) {
        scripted::Script s;
        s.driver = c.driver;
        s.refused = c.refusedKeys;
        Bench b(c.dialect, s);
        EXPECT_EQ(b.write(0, 8), Writer::Result::Done) << c.label << ": " << b.message;
        EXPECT_EQ(b.refused, c.refused) << c.label;
        EXPECT_EQ(b.written, 8 - c.refused.size()) << c.label;
        EXPECT_EQ(b.db.kept, b.keptAllBut({c.refused.begin(), c.refused.end()})) << c.label;
        EXPECT_EQ(b.writer->note(), "") << c.label;
    }
}

// A row the destination takes none for without an error (a trigger or rule of its own skipped it),
// and a row a constraint refuses only at the commit, each cost that row alone: the one named by the
// count of its own parameter set, or by halves where the count covers the whole statement; the
// constraint checked at each statement where the dialect can, else each row committed alone.
TEST(Writer, ARowSkippedOrRefusedAtTheCommitCostsThatRowAlone) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        std::set<std::string> skipped, deferred;
        bool countsSets;
        std::vector<size_t> refused;
        const char* reason; // of each refused row
    } cases[] = {
        {"SQLite skips a row", rt::sqliteDialect(), {"K3"}, {}, false, {3}, kSkipped},
        {"PostgreSQL's one statement skips two, naming none", rt::postgresDialect(), {"K2", "K5"}, {}, false, {2, 5},
         kSkipped},
        {"a merge whose driver counts each set", rt::genericDialect(), {"K4"}, {}, true, {4}, kSkipped},
        {"a merge counted as a whole", rt::genericDialect(), {"K0", "K7"}, {}, false, {0, 7}, kSkipped},
        {"PostgreSQL checks at each statement after the commit", rt::postgresDialect(), {}, {"K3"}, false, {3},
         "check constraint violated"},
        {"SQLite commits each row alone", rt::sqliteDialect(), {}, {"K6"}, false, {6}, "FOREIGN KEY constraint failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scripted::Script s;
        s.skipped = c.skipped;
        s.deferred = c.deferred;
        s.countsSets = c.countsSets;
        Bench b(c.dialect, s);
        std::vector<std::string> reasons;
        auto refuse = [&](size_t r, const std::string& reason) {
            b.refused.push_back(r);
            reasons.push_back(reason);
            return true;
        };
        ASSERT_EQ(b.writer->write(0, 8, refuse, b.message), Writer::Result::Done) << b.message;
        ASSERT_EQ(b.writer->commit(true, refuse, b.message), Writer::Result::Done) << b.message;
        EXPECT_EQ(b.refused, c.refused);
        for (const std::string& r : reasons) EXPECT_EQ(r, c.reason);
        std::set<size_t> gone(c.refused.begin(), c.refused.end());
        EXPECT_EQ(b.db.kept, b.keptAllBut(gone));
        EXPECT_EQ(b.writer->kept(), 8 - gone.size()) << "counted is what the destination holds";
        EXPECT_EQ(b.writer->pending(), 0u);
    }
}

// A row the driver names in the array's status costs the arrays around it and no more, array after
// array: a mark an earlier array left where the driver writes none (after the row it stopped at) is
// never taken for the next array's.
TEST(Writer, ARowTheDriverNamesCostsTheArraysAroundItAlone) {
    scripted::Script s;
    s.driver = scripted::Driver::StopsAndMarks;
    s.refused = {"K6", "K9"};
    Bench b(rt::genericDialect(), s, 16);
    ASSERT_EQ(b.write(0, 8), Writer::Result::Done) << b.message;
    ASSERT_EQ(b.write(8, 8), Writer::Result::Done) << b.message;
    EXPECT_EQ(b.refused, (std::vector<size_t>{6, 9}));
    EXPECT_EQ(b.db.kept, b.keptAllBut({6, 9}, 16));
    EXPECT_EQ(b.db.executes, 6) << "each array: the refused one, the rows before the named row, those after it";
}

// What the writer asks a table at its start: one probe where the statement is prepared at once,
// none where the first block shows it (PostgreSQL); a table of no rows is asked at its end.
TEST(Writer, ATablesStartSendsAsFewProbesAsItCan) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        size_t atOpen, atEnd;
    } cases[] = {
        {"SQLite's upsert", rt::sqliteDialect(), 1, 1},
        {"another server's merge", rt::genericDialect(), 1, 1},
        {"PostgreSQL's one statement", rt::postgresDialect(), 0, 1},
    };
    for (const Case& c : cases) {
        Bench b(c.dialect, {});
        EXPECT_EQ(b.db.direct.size(), c.atOpen) << c.label;
        EXPECT_EQ(b.writer->confirm(b.message), kOk) << c.label << ": " << b.message;
        EXPECT_EQ(b.db.direct.size(), c.atEnd) << c.label;
    }
}

// The error allowance holds while a block is halved: the refusal past it stops the writing at once,
// and no row after it is sent.
TEST(Writer, TheRefusalPastTheAllowanceStopsTheHalvingAtOnce) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        scripted::Driver driver;
    } cases[] = {
        {"PostgreSQL's one statement", rt::postgresDialect(), scripted::Driver::MarksOne},
        {"a merge whose driver names no row", rt::genericDialect(), scripted::Driver::NamesNone},
    };
    for (const Case& c : cases) {
        scripted::Script s;
        s.driver = c.driver;
        s.refused = {"K1", "K5"};
        Bench b(c.dialect, s);
        size_t allowed = 1;
        auto refuse = [&](size_t r, const std::string&) {
            b.refused.push_back(r);
            return b.refused.size() <= allowed;
        };
        EXPECT_EQ(b.writer->write(0, 8, refuse, b.message), Writer::Result::Stopped) << c.label;
        EXPECT_EQ(b.refused, (std::vector<size_t>{1, 5})) << c.label;
        EXPECT_EQ(b.db.kept.count("K6") + b.db.kept.count("K7"), 0u) << c.label << ": nothing after the stop is sent";
    }
}

TEST(Writer, AFailureThatIsNoRowsFailsTheBlockAsAWhole) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        scripted::Script script;
        const char* words;
    } cases[] = {
        {"a lost connection, MERGE array", rt::genericDialect(), {{}, {}, 4, true, false, "08S01", false},
         "the database is gone"},
        {"a lost connection, one statement", rt::postgresDialect(), {{}, {}, 4, true, false, "08S01", false},
         "the database is gone"},
        {"a read-only file", rt::sqliteDialect(), {{}, {}, 4, true, false, "HY000", false, 8}, "the database is gone"},
        // A parameter that cannot be bound is no refused row: it is not halved down to single rows.
        {"a bind failure, MERGE array", rt::genericDialect(), {{"K2"}, {}, 4, true, true, "", false},
         "Invalid SQL data type"},
        {"a bind failure, upsert", rt::sqliteDialect(), {{"K2"}, {}, 4, true, true, "", false}, "Invalid SQL data type"},
    };
    for (const Case& c : cases) {
        Bench b(c.dialect, c.script);
        EXPECT_EQ(b.write(0, 8), Writer::Result::Failed) << c.label;
        EXPECT_NE(b.message.find(c.words), std::string::npos) << c.label << ": " << b.message;
        EXPECT_TRUE(b.refused.empty()) << c.label;
        EXPECT_EQ(b.written, 0u) << c.label;
    }
}

TEST(Writer, ADriverWithoutArraysGetsTheMergeRowByRowAndItsNoteSaysSo) {
    scripted::Script s;
    s.arrays = false;
    s.refused = {"K4"};
    Bench b(rt::genericDialect(), s);
    EXPECT_EQ(b.writer->note(),
              "The driver of SCRIPTED takes no arrays of parameters: korel_x is written one row at a time.");
    EXPECT_EQ(b.write(0, 8), Writer::Result::Done) << b.message;
    EXPECT_EQ(b.refused, std::vector<size_t>{4});
    EXPECT_EQ(b.written, 7u);
    EXPECT_EQ(b.db.kept, b.keptAllBut({4}));
}

// A refusal that takes back the open transaction: its good rows are written again in a new one and
// the refusal costs its row alone; a destination that takes them back again fails the block, saying
// how many rows it took back, none of them counted.
TEST(Writer, ARefusalThatTookBackTheTransactionWritesItsRowsAgainOnce) {
    struct Case {
        const char* label;
        std::set<std::string> refusedKeys;
        int takesBackStatement;
        bool commitFirst;
        Writer::Result result;
        std::vector<size_t> refused;
        std::set<size_t> lost; // rows the destination does not hold afterwards
        size_t takenBack;
    } cases[] = {
        {"written again", {"K6"}, 0, false, Writer::Result::Done, {6}, {6}, 0},
        {"committed before the refusal", {"K6"}, 0, true, Writer::Result::Done, {6}, {6}, 0},
        // Rows 0 to 3 first: row 1 is refused (taking back row 0, which is written again), 0, 2 and 3
        // kept, in six statements. Rows 4 to 7 are refused for row 6 (statement 7), which takes back
        // 0, 2 and 3; they are written again as 0 (8) and 2 to 3 (9), and the second is taken back too.
        {"taken back again", {"K1", "K6"}, 9, false, Writer::Result::Failed, {1}, {0, 1, 2, 3, 4, 5, 6, 7}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scripted::Script s;
        s.refused = c.refusedKeys;
        s.takesBackWork = true;
        s.takesBackStatement = c.takesBackStatement;
        Bench b(rt::postgresDialect(), s);
        ASSERT_EQ(b.write(0, 4), Writer::Result::Done) << b.message;
        if (c.commitFirst) {
            ASSERT_EQ(b.writer->commit(false, b.onRefused(), b.message), Writer::Result::Done);
        }
        EXPECT_EQ(b.write(4, 4), c.result) << b.message;
        EXPECT_EQ(b.refused, c.refused);
        EXPECT_EQ(b.db.kept, b.keptAllBut(c.lost));
        EXPECT_EQ(b.writer->takenBack(), c.takenBack);
        if (c.result == Writer::Result::Done) {
            EXPECT_EQ(b.written, 8 - c.lost.size()) << "counted is what it holds";
        } else {
            EXPECT_EQ(b.writer->kept() + b.writer->pending(), 0u) << "nothing counted";
            EXPECT_EQ(b.message, "the destination took back the 3 rows written since the last commit when it "
                                 "refused a row: check constraint violated");
        }
    }
}

TEST(Writer, AWholeIntervalInOneStatementIsCommittedWithItOrLeftInDoubt) {
    {
        Bench b(rt::postgresDialect(), {});
        EXPECT_EQ(b.write(0, 8, true), Writer::Result::Done);
        EXPECT_EQ(b.writer->kept(), 8u) << "committed with the statement";
        EXPECT_TRUE(b.db.autocommit) << "the statement carries its commit";
        EXPECT_TRUE(b.db.uncommitted.empty());
        EXPECT_EQ(b.writer->sentInDoubt(), 0u);
        // Part of an interval: written in the pipeline's transaction.
        EXPECT_EQ(b.write(0, 3), Writer::Result::Done);
        EXPECT_EQ(b.writer->kept(), 8u);
        EXPECT_EQ(b.writer->pending(), 3u);
        EXPECT_FALSE(b.db.autocommit);
    }
    scripted::Script gone;
    gone.wholeFailure = "08S01";
    for (bool whole : {true, false}) {
        Bench b(rt::postgresDialect(), gone);
        EXPECT_EQ(b.write(0, 8, whole), Writer::Result::Failed);
        EXPECT_EQ(b.writer->kept(), 0u);
        EXPECT_EQ(b.writer->sentInDoubt(), whole ? 8u : 0u) << "only a statement that carried its commit is in doubt";
        EXPECT_EQ(b.dst.fault(), rt::Fault::ConnectionLost);
    }
    // Another way of writing never carries the commit.
    Bench b(rt::genericDialect(), {});
    EXPECT_EQ(b.write(0, 8, true), Writer::Result::Done);
    EXPECT_EQ(b.writer->kept(), 0u);
    EXPECT_EQ(b.writer->pending(), 8u) << "in the interval's transaction";
    EXPECT_FALSE(b.db.autocommit);
}

// The runtime's own calls give their failure back with its kind and the database's words; SQLCode
// and the rest stay as the scripts' last statement left them. The scripts' own calls of the same
// (COMMIT, the switch of autocommit mode) still set SQLCode and SQLErrText.
TEST(OwnCalls, AFailureComesBackAsTheResultAndTheScriptsOutcomeStays) {
    const std::string lost =
        "The connection to SCRIPTED was lost before the commit: what was written since the last commit is not kept.";
    struct Case {
        const char* call;
        const char* state; // SQLSTATE of the call's failure, "" for a connection gone
        rt::Fault kind;
        std::string words;
    } cases[] = {
        {"prepare", "42601", rt::Fault::Statement, "syntax error at or near \"MERGE\""},
        {"switchAutocommit", "HYC00", rt::Fault::Statement, "Optional feature not implemented"},
        {"commitWork", "40001", rt::Fault::Statement, "could not serialize access due to concurrent update"},
        {"commitWork, the connection gone", "", rt::Fault::ConnectionLost, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        scripted::Script script;
        std::string call = c.call;
        if (call == "prepare") script.prepareFailure = c.state;
        else if (call == "switchAutocommit") script.autocommitFailure = c.state;
        else if (*c.state) script.commitFailure = c.state;
        else script.gone = true;
        scripted::Database db;
        rt::Transaction t;
        std::vector<std::string> keys;
        t.connectTo(std::make_unique<scripted::Connection>(rt::postgresDialect(), script, db, keys), "SCRIPTED");
        t.setFailure("ORA-00942: table or view does not exist", "42S02", 942); // the script's last statement
        rt::Outcome o;
        if (call == "prepare") {
            EXPECT_EQ(t.prepare("INSERT INTO korel_x VALUES (?)", o), nullptr);
        } else if (call == "switchAutocommit") {
            o = t.switchAutocommit(true);
        } else {
            o = t.commitWork(false);
        }
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.words, c.words);
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLErrText, "ORA-00942: table or view does not exist");
        EXPECT_EQ(t.SQLState, "42S02");
        EXPECT_EQ(t.SQLDBCode, 942);
        EXPECT_EQ(t.fault(), c.kind == rt::Fault::ConnectionLost ? c.kind : rt::Fault::None)
            << "only a lost connection is a fault of the whole";
        if (call == "prepare") continue;
        // The scripts' COMMIT and autocommit switch say the same in their outcome.
        if (call == "switchAutocommit") {
            t.setAutocommit(true);
        } else {
            t.commit();
        }
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLErrText, c.words);
    }
}

// The runtime's own statements reach the database as they are written: a cast's "::" and a name
// after a colon are no host variables, and nothing is rewritten; the scripts' statements are.
TEST(OwnCalls, AStatementOfTheRuntimesOwnIsPreparedAsWritten) {
    scripted::Script script;
    scripted::Database db;
    rt::Transaction t;
    std::vector<std::string> keys;
    t.connectTo(std::make_unique<scripted::Connection>(rt::postgresDialect(), script, db, keys), "SCRIPTED");
    const std::string own = "INSERT INTO t (a) SELECT unnest(?::int8[]) WHERE 'x' <> :TYear";
    rt::Outcome failure;
    ASSERT_TRUE(t.prepareAsWritten(own, failure)) << failure.words;
    ASSERT_TRUE(t.prepareAsWritten(own, failure, rt::Transaction::Sending::Whole)) << failure.words;
    ASSERT_TRUE(t.prepare("SELECT Nvl(a, 0) FROM t WHERE b = :TYear", failure)) << failure.words;
    EXPECT_EQ(db.prepared, (std::vector<std::string>{own, own, "SELECT COALESCE(a, 0) FROM t WHERE b = ?"}));
}

// The writer's prepared statement and its switch of autocommit mode refused: the block or the
// start fails with the database's words, and the scripts' outcome stays.
TEST(OwnCalls, TheWritersPrepareAndAutocommitFailWithTheDatabasesWords) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        bool prepareFails; // else the switch of autocommit mode fails
        std::string words;
    } cases[] = {
        {"the upsert of a SQLite file", rt::sqliteDialect(), true, "syntax error at or near \"MERGE\""},
        {"the merge of another server", rt::genericDialect(), true, "syntax error at or near \"MERGE\""},
        {"a whole interval of PostgreSQL in autocommit mode", rt::postgresDialect(), false,
         "Optional feature not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scripted::Script script;
        if (c.prepareFails) script.prepareFailure = "42000";
        else script.autocommitFailure = "HYC00";
        scripted::Database db;
        rt::Transaction dst;
        std::vector<std::string> keys{key(0)};
        dst.connectTo(std::make_unique<scripted::Connection>(c.dialect, script, db, keys), "SCRIPTED");
        Definition def = definition();
        RowSet rows;
        rows.build(def, 1, rulesOf(c.dialect, false));
        TextSource source(rowsOf(1));
        ASSERT_TRUE(rows.bindForFetch(source).ok());
        source.fetch();
        rows.take(source);
        dst.setOk(100); // the script's last statement found no row
        Writer writer(dst, def, rows);
        std::string message;
        if (!c.prepareFails) {
            ASSERT_EQ(writer.open(message), kOk) << message;
            auto refuse = [](size_t, const std::string&) { return true; };
            EXPECT_EQ(writer.write(0, 1, refuse, message, true), Writer::Result::Failed);
            EXPECT_EQ(writer.kept() + writer.pending(), 0u);
        } else {
            EXPECT_EQ(writer.open(message), kDestinationSqlError);
        }
        EXPECT_EQ(message, c.words);
        EXPECT_EQ(dst.SQLCode, 100);
        EXPECT_EQ(dst.SQLErrText, "");
    }
}

// An Oracle server counts a text's width in bytes, the others in characters.
TEST(RowSet, ATextIsMeasuredInTheDestinationsUnit) {
    struct Case {
        const char* label;
        const rt::Dialect& dialect;
        const char* value;
        std::string misfit;
    } cases[] = {
        {"Oracle, 3 characters of 6 bytes", rt::oracleDialect(), "\xc3\xa9\xc3\xa9\xc3\xa9",
         "the value of name (6 bytes) is longer than 4 bytes"},
        {"Oracle, 4 bytes", rt::oracleDialect(), "ab\xc3\xa9", ""},
        {"PostgreSQL, 3 characters of 6 bytes", rt::postgresDialect(), "\xc3\xa9\xc3\xa9\xc3\xa9", ""},
        {"SQLite, 5 characters", rt::sqliteDialect(), "abcde", "the value of name (5 characters) is longer than 4 characters"},
    };
    for (const Case& c : cases) {
        RowSet rows;
        rows.build(definition(4), 1, rulesOf(c.dialect, false));
        TextSource source(std::vector<std::vector<std::string>>{{"K0", c.value}});
        ASSERT_TRUE(rows.bindForFetch(source).ok());
        source.fetch();
        rows.take(source);
        EXPECT_EQ(rows.misfit(0), c.misfit) << c.label;
    }
}

// A definition made in code (not read, so not checked against its column) whose initial value is
// wider than the column's buffer: the value is cut at the buffer, never written past it, and the row
// it fills is refused as too long for its column.
TEST(RowSet, AnInitialValueWiderThanItsColumnStaysInsideItsBuffer) {
    Definition def = definition(4);
    def.destination[1].nullsAllowed = false;
    def.destination[1].initialValue = std::string(200, 'x');
    RowSet rows;
    rows.build(def, 2, rulesOf(rt::sqliteDialect(), false));
    TextSource source({{"K0", ""}, {"K1", "abc"}}, {{0, 1}}); // the first row's name is null
    ASSERT_TRUE(rows.bindForFetch(source).ok());
    source.fetch();
    rows.take(source);
    rows.applyInitialValues(2, def.destination);
    const std::string filled = rows.text(1, 0);
    EXPECT_EQ(filled, std::string(filled.size(), 'x'));
    EXPECT_EQ(filled.size(), static_cast<size_t>(rows.column(1).width - 1)) << "as much as the buffer holds";
    EXPECT_EQ(rows.text(1, 1), "abc") << "the next row is untouched";
    EXPECT_NE(rows.misfit(0).find("is longer than 4 characters"), std::string::npos) << rows.misfit(0);
}

// A PostgreSQL source streams through a cursor of its own inside a transaction; in autocommit mode
// there is none to hold it, and the retrieval is read as it is.
TEST(SourceRead, APostgresSourceInAutocommitModeReadsTheRetrievalItself) {
    for (bool autocommit : {false, true}) {
        scripted::Script s;
        scripted::Database db;
        rt::Transaction src;
        src.connectTo(std::make_unique<scripted::Connection>(rt::postgresDialect(), s, db, std::vector<std::string>{}),
                      "SCRIPTED");
        src.setAutocommit(autocommit);
        std::vector<std::string> names;
        rt::Outcome failure;
        auto st = src.prepareRead("SELECT a FROM t WHERE b = :TYear", names, 4000, failure);
        ASSERT_TRUE(st) << failure.words;
        EXPECT_EQ(names, std::vector<std::string>{"TYear"});
        ASSERT_FALSE(db.prepared.empty());
        if (autocommit) {
            EXPECT_EQ(db.prepared, std::vector<std::string>{"SELECT a FROM t WHERE b = ?"});
        } else {
            EXPECT_EQ(db.prepared.front().rfind("DECLARE t4rx_read_", 0), 0u) << db.prepared.front();
            EXPECT_NE(db.prepared.front().find(" NO SCROLL CURSOR FOR SELECT a FROM t WHERE b = ?"), std::string::npos);
            EXPECT_EQ(db.prepared.size(), 3u) << "the DECLARE, a FETCH and the CLOSE";
        }
    }
}

} // namespace
