// A state's database administrator gives its tables rules of their own: triggers, constraints,
// policies, a view's check option, constraints checked only at the commit, rows locked by another
// session. Whatever the rule does with a row (refuses it with an error of its own, skips it without a
// word, takes back the whole transaction, refuses it at the commit), wherever the row falls in a block
// and its commit interval, the destination afterwards holds every other row of the source, Written
// is what it holds, and each row it refused or skipped is listed with why and its key. A row locked by
// another session fails its table in the operator's words, within the lock timeout.
#include <gtest/gtest.h>

#include <map>

#include "engine_targets.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/engine.h"
#include "school_rows.h"

using rt::Value;
using namespace rt::pipe;
using namespace school_rows;

namespace {

// What a rule does with the rows it names.
enum class Effect {
    Refused, // refused with an error of the destination's own (at once or at the commit)
    Skipped, // not taken, without an error
    Locked,  // held by another session: the table fails
};

struct Rule {
    const char* what;
    // The destination's DDL with the rule, on a SQLite state and on PostgreSQL ("" where the rule
    // does not exist there). KEYS stands for the quoted codes of the rows the rule concerns; the
    // destination table is made first (kDestinationTable) unless the text makes its own.
    const char* onSqlite;
    const char* onPostgres;
    Effect effect;
    const char* reasonHolds; // a part of the reason, in lower case
    // The rule falls on rows whose name repeats the row's before them (a unique rule on names).
    bool sameNameAsBefore = false;
    // The copy signs on as a clerk of the state's, not as the owner of the tables (whom a policy
    // does not bind).
    bool asClerk = false;
};

const char* const kSkipped = "the destination took no row for it: a rule of its own skipped it";

// The state's parent table of every school but those of KEYS, and a foreign key to it checked at the commit.
#define PARENT_ROWS(select_codes) \
    "CREATE TABLE KOREL_SCHOOLS_KNOWN (schcd VARCHAR(11) PRIMARY KEY);\n" \
    "INSERT INTO KOREL_SCHOOLS_KNOWN " select_codes ";\n" \
    "DELETE FROM KOREL_SCHOOLS_KNOWN WHERE schcd IN (KEYS);\n"

const Rule kRules[] = {
    {"a trigger's own error",
     "CREATE TRIGGER refuse BEFORE INSERT ON KOREL_SCHOOL WHEN NEW.schcd IN (KEYS) "
     "BEGIN SELECT RAISE(ABORT, 'school closed by the state'); END;\n",
     "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.schcd IN (KEYS) THEN "
     "RAISE EXCEPTION 'school % closed by the state', NEW.schcd; END IF; RETURN NEW; END $$;\n"
     "CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON KOREL_SCHOOL FOR EACH ROW EXECUTE FUNCTION refuse();\n",
     Effect::Refused, "closed by the state"},
    {"a row-level security policy", "",
     "ALTER TABLE KOREL_SCHOOL ENABLE ROW LEVEL SECURITY;\nALTER TABLE KOREL_SCHOOL FORCE ROW LEVEL SECURITY;\n"
     "CREATE POLICY districts ON KOREL_SCHOOL USING (true) WITH CHECK (schcd NOT IN (KEYS));\n",
     Effect::Refused, "row-level security", false, true},
    {"a view's check option", "",
     "ALTER TABLE KOREL_SCHOOL RENAME TO KOREL_SCHOOL_ALL;\n"
     "CREATE VIEW KOREL_SCHOOL AS SELECT * FROM KOREL_SCHOOL_ALL WHERE schcd NOT IN (KEYS) WITH CHECK OPTION;\n",
     Effect::Refused, "check option"},
    {"a trigger that skips the row",
     "CREATE TRIGGER skip BEFORE INSERT ON KOREL_SCHOOL WHEN NEW.schcd IN (KEYS) BEGIN SELECT RAISE(IGNORE); END;\n",
     "CREATE FUNCTION skip() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.schcd IN (KEYS) THEN "
     "RETURN NULL; END IF; RETURN NEW; END $$;\n"
     "CREATE TRIGGER skip BEFORE INSERT OR UPDATE ON KOREL_SCHOOL FOR EACH ROW EXECUTE FUNCTION skip();\n",
     Effect::Skipped, kSkipped},
    {"a rule that does nothing instead", "",
     "CREATE RULE skip AS ON INSERT TO KOREL_SCHOOL WHERE NEW.schcd IN (KEYS) DO INSTEAD NOTHING;\n",
     Effect::Skipped, kSkipped},
    {"a unique name whose repetition is ignored",
     "DROP TABLE KOREL_SCHOOL;\n"
     "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
     "schname VARCHAR(35) NOT NULL UNIQUE ON CONFLICT IGNORE, n NUMERIC(6,0), m INTEGER, CHECK (n < 1000), "
     "PRIMARY KEY (schcd, ac_year));\n",
     "", Effect::Skipped, kSkipped, true},
    {"a trigger that takes back the transaction",
     "CREATE TRIGGER refuse BEFORE INSERT ON KOREL_SCHOOL WHEN NEW.schcd IN (KEYS) "
     "BEGIN SELECT RAISE(ROLLBACK, 'school closed by the state'); END;\n",
     "", Effect::Refused, "closed by the state"},
    {"a unique name whose repetition takes back the transaction",
     "DROP TABLE KOREL_SCHOOL;\n"
     "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL, "
     "schname VARCHAR(35) NOT NULL UNIQUE ON CONFLICT ROLLBACK, n NUMERIC(6,0), m INTEGER, CHECK (n < 1000), "
     "PRIMARY KEY (schcd, ac_year));\n",
     "", Effect::Refused, "unique", true},
    {"a foreign key checked at the commit",
     PARENT_ROWS("WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < 249) "
                 "SELECT '2801' || substr('0000000' || i, -7) FROM g")
     "DROP TABLE KOREL_SCHOOL;\n"
     "CREATE TABLE KOREL_SCHOOL (schcd VARCHAR(11) NOT NULL REFERENCES KOREL_SCHOOLS_KNOWN (schcd) "
     "DEFERRABLE INITIALLY DEFERRED, ac_year VARCHAR(7) NOT NULL, schname VARCHAR(35) NOT NULL, "
     "n NUMERIC(6,0), m INTEGER, CHECK (n < 1000), PRIMARY KEY (schcd, ac_year));\n",
     PARENT_ROWS("SELECT '2801' || lpad(g::text, 7, '0') FROM generate_series(0, 249) g")
     "ALTER TABLE KOREL_SCHOOL ADD FOREIGN KEY (schcd) REFERENCES KOREL_SCHOOLS_KNOWN (schcd) "
     "DEFERRABLE INITIALLY DEFERRED;\n",
     Effect::Refused, "foreign key"},
    {"a row locked by another session", "", "", Effect::Locked, "locked by another session"},
};

struct Placement {
    const char* what;
    std::vector<int> rows; // of kRows, each a row the rule concerns
    int commit;
};

const Placement kPlacements[] = {
    {"the first row of a block", {100}, 100},
    {"a middle row", {150}, 100},
    {"the last row of a block", {199}, 100},
    {"across a commit interval", {99, 100}, 100},
    {"in a run committed only at its end", {1, 125, 249}, 0},
    {"among many small intervals", {45, 46, 130}, 10},
};

// The rows one side holds and the other lacks, by key ("" when they hold the same).
std::string difference(const std::vector<std::vector<std::string>>& held,
                       const std::vector<std::vector<std::string>>& want) {
    std::map<std::string, std::vector<std::string>> a, b;
    for (const auto& r : held) a[r[0]] = r;
    for (const auto& r : want) b[r[0]] = r;
    std::string out;
    for (const auto& [k, r] : b)
        if (!a.count(k)) out += " missing " + k + ";";
        else if (a[k] != r) out += " other values in " + k + ";";
    for (const auto& [k, r] : a)
        if (!b.count(k)) out += " more " + k + ";";
    return out;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class DestinationRules : public DirectedTest {
protected:
    void SetUp() override {
        // A lock waited for fails after a second, well inside the stall watch.
        rt::ConnectionLimits limits = saved_ = rt::connectionLimits();
        limits.lockSeconds = 1;
        rt::setConnectionLimits(limits);
        DirectedTest::SetUp();
    }
    void TearDown() override {
        rt::setConnectionLimits(saved_);
        if (!onServer() || IsSkipped()) return;
        state.disconnect();
        testdb::connectState(state, GetParam().state);
        const std::string role = testdb::postgresDatabase() + "_clerk";
        state.executeImmediate("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '" + role +
                               "') THEN EXECUTE 'DROP OWNED BY " + role + "'; EXECUTE 'DROP ROLE " + role +
                               "'; END IF; END $$");
        state.commit();
    }

    bool onServer() const { return testdb::isPostgres(GetParam().state); }

    // The destination anew, with the rule on the rows given; false when the rule does not exist there.
    bool prepare(const Rule& rule, const std::vector<int>& rows) {
        const std::string text = onServer() ? rule.onPostgres : rule.onSqlite;
        if (text.empty() && rule.effect != Effect::Locked) return false;
        if (rule.effect == Effect::Locked && !onServer()) return false;
        locker.disconnect();
        state.disconnect();
        testdb::reset(GetParam().state);
        testdb::connectState(state, GetParam().state);
        EXPECT_EQ(state.SQLCode, 0) << state.SQLErrText;
        if (GetParam().generic) state.useDialect(anotherServer());
        std::string keys;
        for (int i : rows) keys += (keys.empty() ? "'" : ", '") + code(i) + "'";
        testdb::exec(state, kDestinationTable);
        testdb::exec(state, replaced(text, "KEYS", keys));
        if (rule.asClerk) {
            // A role of this test process's own: others run beside it on the same server.
            const std::string role = testdb::postgresDatabase() + "_clerk";
            testdb::exec(state, "DO $$ BEGIN CREATE ROLE " + role + " LOGIN PASSWORD 'clerk'; "
                                "EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n"
                                "GRANT USAGE ON SCHEMA public TO " + role + ";\n"
                                "GRANT ALL ON KOREL_SCHOOL TO " + role + ";\n");
            testdb::StateDatabase clerk = GetParam().state;
            clerk.user = role, clerk.password = "clerk";
            state.disconnect();
            testdb::connectState(state, clerk);
            EXPECT_EQ(state.SQLCode, 0) << state.SQLErrText;
            if (GetParam().generic) state.useDialect(anotherServer());
        }
        if (rule.effect == Effect::Locked) {
            // The rows are there before the run, and another session holds them in a transaction it
            // leaves open.
            std::vector<Row> held;
            for (int i : rows) held.push_back({i, "Held elsewhere", 1, 1});
            testdb::exec(state, insertAll(held));
            testdb::connectState(locker, GetParam().state);
            EXPECT_EQ(locker.SQLCode, 0) << locker.SQLErrText;
            locker.executeImmediate("UPDATE KOREL_SCHOOL SET n = 2 WHERE schcd IN (" + keys + ")");
            EXPECT_EQ(locker.SQLCode, 0) << locker.SQLErrText;
        }
        return true;
    }

    static const rt::Dialect& anotherServer() {
        static const rt::AnotherServersWrites d(rt::postgresDialect());
        return d;
    }

    rt::Transaction locker; // the other session
    rt::ConnectionLimits saved_;
};

TEST_P(DestinationRules, WhatTheDestinationHoldsIsWrittenAndEachRowItRefusedOrSkippedIsListed) {
    for (const Rule& rule : kRules) {
        for (const Placement& at : kPlacements) {
            if (!prepare(rule, at.rows)) break;
            SCOPED_TRACE(std::string(rule.what) + ", " + at.what);
            if (HasFatalFailure()) return;
            testdb::exec(inter, "DROP TABLE IF EXISTS KOREL_SCHOOL;\n");
            testdb::exec(inter, kSourceTable);
            std::vector<Row> rows = goodRows();
            if (rule.sameNameAsBefore)
                for (int i : at.rows) rows[static_cast<size_t>(i)].name = rows[static_cast<size_t>(i - 1)].name;
            testdb::exec(inter, insertAll(rows));

            ErrorRows errors;
            Pipeline p;
            int code = p.run(definition(false, true, at.commit), inter, state, errors, {Value("2009-10"), Value()});
            locker.rollback();

            // What the destination holds of the source's rows, with the source's values.
            std::vector<std::vector<std::string>> held;
            for (const auto& r : query(state, "SELECT schcd, schname, n, m FROM KOREL_SCHOOL ORDER BY schcd"))
                if (r[1] != "Held elsewhere") held.push_back(r);
            EXPECT_EQ(p.RowsWritten, static_cast<long>(held.size())) << "Written is what the destination holds";

            if (rule.effect == Effect::Locked) {
                EXPECT_EQ(code, kDestinationSqlError);
                EXPECT_NE(p.lastError.find(rule.reasonHolds), std::string::npos) << p.lastError;
                EXPECT_EQ(state.fault(), rt::Fault::None) << "the connection goes on for the next table";
                EXPECT_TRUE(errors.rows.empty());
                int first = at.rows.front();
                size_t committed = at.commit ? static_cast<size_t>(first / at.commit * at.commit) : 0;
                EXPECT_EQ(held.size(), committed) << "the intervals before the locked row's are kept";
                continue;
            }
            if (code != kOk) {
                ADD_FAILURE() << p.lastError;
                continue;
            }
            EXPECT_EQ(p.RowsRead, kRows);
            std::vector<std::vector<std::string>> want;
            for (int i = 0; i < kRows; ++i) {
                if (std::count(at.rows.begin(), at.rows.end(), i)) continue;
                const Row& r = rows[static_cast<size_t>(i)];
                want.push_back({school_rows::code(r.key), *r.name, std::to_string(r.n), std::to_string(r.m)});
            }
            EXPECT_EQ(difference(held, want), "") << "the destination holds every row but those of the rule";
            EXPECT_EQ(p.RowsInError, static_cast<long>(at.rows.size()));
            if (errors.size() != at.rows.size()) {
                ADD_FAILURE() << errors.size() << " rows listed for " << at.rows.size();
                continue;
            }
            for (size_t e = 0; e < at.rows.size(); ++e) {
                const std::string key = school_rows::code(at.rows[e]);
                EXPECT_EQ(errors.rows[e].values[0], key) << "listed in order, with their values";
                const std::string reason = rt::lowerName(errors.rows[e].reason);
                EXPECT_NE(reason.find(rule.reasonHolds), std::string::npos) << errors.rows[e].reason;
                EXPECT_NE(reason.find("(the row with schcd " + key + ", ac_year 2009-10)"), std::string::npos)
                    << errors.rows[e].reason;
            }
        }
    }
}

// A block the destination took fewer rows of than it was sent is written again to find the rows
// it skipped; a later row of the same key, in a later interval, is what stays.
TEST_P(DestinationRules, ABlockWrittenAgainLeavesTheLaterRowOfAKeyInPlace) {
    const Rule& skip = kRules[3];
    ASSERT_EQ(skip.effect, Effect::Skipped);
    ASSERT_TRUE(prepare(skip, {45}));
    if (HasFatalFailure()) return;
    testdb::exec(inter, "DROP TABLE IF EXISTS KOREL_SCHOOL;\n");
    testdb::exec(inter, kSourceTable);
    std::vector<Row> rows = goodRows();
    rows[80].key = 44, rows[80].name = "Later";
    testdb::exec(inter, insertAll(rows));

    ErrorRows errors;
    Pipeline p;
    ASSERT_EQ(p.run(definition(false, true, 10), inter, state, errors, {Value("2009-10"), Value()}), kOk)
        << p.lastError;
    std::vector<std::vector<std::string>> want;
    for (int i = 0; i < kRows; ++i) {
        if (i == 45 || i == 80) continue;
        const Row& r = rows[static_cast<size_t>(i == 44 ? 80 : i)];
        want.push_back({school_rows::code(r.key), *r.name, std::to_string(r.n), std::to_string(r.m)});
    }
    auto held = query(state, "SELECT schcd, schname, n, m FROM KOREL_SCHOOL ORDER BY schcd");
    EXPECT_EQ(difference(held, want), "") << "the later row of key 44 stands, the skipped row is not there";
    EXPECT_EQ(p.RowsWritten, kRows - 1) << "each row taken counts, the one a later row of its key replaced too";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.rows[0].values[0], school_rows::code(45));
    EXPECT_EQ(errors.rows[0].reason.rfind(kSkipped, 0), 0u) << errors.rows[0].reason;
}

std::vector<Case> intoTheState() {
    std::vector<Case> out;
    for (const Case& c : cases())
        if (c.direction == Direction::Import) out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Ways, DestinationRules, ::testing::ValuesIn(intoTheState()),
                         [](const auto& p) { return label(p.param); });

} // namespace
