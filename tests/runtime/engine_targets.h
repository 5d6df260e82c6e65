#pragma once
// The ways the engine writes, as the engine's tests run them: each state database (the server on both
// of its reaches) in both directions (export: state to the intermediate file; import: the file to
// the state), and the state's server written as one of no known dialect (a site's Oracle server):
// by MERGE; and a query read back as text.
#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dialects/dialect.h"
#include "runtime/data/transaction.h"
#include "support/testdb.h"

enum class Direction { Export, Import };

struct Case {
    testdb::StateDatabase state;
    Direction direction;
    bool generic = false;
};

inline std::string label(const Case& c) {
    return c.state.label + (c.direction == Direction::Export ? "_export" : "_import") + (c.generic ? "_generic" : "");
}

inline void PrintTo(const Case& c, std::ostream* os) { *os << label(c); }

inline std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& s : testdb::stateDatabases()) {
        for (Direction d : {Direction::Export, Direction::Import}) out.push_back({s, d});
        if (testdb::isPostgres(s)) out.push_back({s, Direction::Import, true});
    }
    return out;
}

// Where each side of a case is a SQLite file (the intermediate one, or a SQLite state) and where the
// state's server.
inline bool sqliteSource(const Case& c) {
    return c.direction == Direction::Import || c.state.dsn == testdb::sqliteState().dsn;
}
inline bool sqliteDestination(const Case& c) {
    return c.direction == Direction::Export || c.state.dsn == testdb::sqliteState().dsn;
}

// The cases a test that concerns one kind of source or destination applies to.
inline std::vector<Case> casesWhere(bool (*applies)(const Case&)) {
    std::vector<Case> all = cases(), out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), applies);
    return out;
}

// Reads a whole query as text rows, NULL as "NULL".
inline std::vector<std::vector<std::string>> query(rt::Transaction& t, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    rt::Cursor c(t, sql);
    c.open();
    EXPECT_EQ(t.SQLCode, 0) << sql << ": " << t.SQLErrText;
    for (std::vector<rt::Value> row;;) {
        c.fetch(row);
        if (t.SQLCode != 0) break;
        std::vector<std::string> r;
        for (const rt::Value& v : row) r.push_back(v.isNull() ? "NULL" : v.text());
        out.push_back(r);
    }
    return out;
}

// The state and the intermediate file connected anew, the source and destination by the case's
// direction; a case written as another server gets that dialect on its destination. SetUp of a
// derived fixture calls this first and returns when it skipped or failed.
class DirectedTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        testdb::reset(GetParam().state);
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        testdb::connectState(state, GetParam().state);
        ASSERT_EQ(state.SQLCode, 0) << state.SQLErrText;
        testdb::connectIntermediate(inter);
        ASSERT_EQ(inter.SQLCode, 0) << inter.SQLErrText;
        exporting = GetParam().direction == Direction::Export;
        src = exporting ? &state : &inter;
        dst = exporting ? &inter : &state;
        // A site's Oracle server as the writer meets it, on the PostgreSQL server here.
        static const rt::AnotherServersWrites anotherServer(rt::postgresDialect());
        if (GetParam().generic) dst->useDialect(anotherServer);
    }
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    rt::Transaction state, inter;
    rt::Transaction *src = nullptr, *dst = nullptr;
    bool exporting = true;
};
