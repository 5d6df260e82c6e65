#pragma once
// Probes for the fixed-stage transfers against a recording console: each stage's table as a small
// table of (schcd, ac_year) rows, and under each stage's name a definition that copies the year's
// rows of it, so that counts, counters and totals are known; and the fixture that runs a transfer
// on the SQLite state with them. Shared by the school export and import tests.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "support/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "support/testdb.h"
#include "transfers/recording_console.h"
#include "transfers/stages/stage_transfer.h"

namespace probe {

// The table a stage counts: the word after "From ".
inline std::string tableOf(const stages::Stage& s) {
    size_t at = s.count.find(" From ") + 6;
    return s.count.substr(at, s.count.find(' ', at) - at);
}

// A definition under name that copies the rows of table whose ac_year is the year.
inline std::string definition(const std::string& name, const std::string& table, bool toIntermediate, int errors) {
    std::string lower = rt::lower(table), upper = rt::upper(table);
    rt::pipe::Definition d;
    d.name = name;
    d.sourceConnect = toIntermediate ? "Oracle86" : "T4rxport";
    d.destinationConnect = toIntermediate ? "T4rxport" : "Oracle86";
    d.errors = errors;
    d.sourceTable = toIntermediate ? upper : lower;
    d.destinationTable = d.keyname = toIntermediate ? lower : upper;
    d.source = {{"char", "SCHCD", "CHAR(11)", true, false, {}, {}}, {"char", "AC_YEAR", "CHAR(7)", true, false, {}, {}}};
    d.destination = {{"varchar", "schcd", "varchar(11)", true, false, "spaces", {}},
                     {"varchar", "ac_year", "varchar(7)", true, false, "spaces", {}}};
    d.retrieval.table = lower;
    d.retrieval.columns = {lower + ".schcd", lower + ".ac_year"};
    d.retrieval.where = {{"\"" + upper + "\".\"AC_YEAR\"", "=", ":TYear", nullptr, ""}};
    d.arguments = {{"TYear", "String"}};
    d.retrieval.args = {{"TYear", "string"}};
    return rt::pipe::writeDefinition(d);
}

// Stage i (from 0) has i % 3 + 1 rows of the year and one of another year on the source side; the
// destination's tables are empty. refusing: stage numbers (from 1) whose destination refuses
// every row (a check on ac_year).
inline void tables(rt::Transaction& source, rt::Transaction& destination, const stages::Transfer& t,
                   const std::string& year, const std::set<int>& refusing = {}) {
    std::set<std::string> done;
    for (size_t i = 0; i < t.stages.size(); ++i) {
        std::string table = tableOf(t.stages[i]);
        if (!done.insert(rt::lowerName(table)).second) continue;
        std::string create = "CREATE TABLE " + table + " (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL";
        std::string script = "DROP TABLE IF EXISTS " + table + ";\n" + create + ", PRIMARY KEY (schcd, ac_year));\n";
        for (size_t r = 0; r <= i % 3; ++r)
            script += "INSERT INTO " + table + " VALUES ('S" + std::to_string(r) + "', '" + year + "');\n";
        script += "INSERT INTO " + table + " VALUES ('S9', '1999-00');\n";
        testdb::exec(source, script);
        std::string check = refusing.count(static_cast<int>(i + 1)) ? ", CHECK (ac_year = 'none')" : "";
        testdb::exec(destination, "DROP TABLE IF EXISTS " + table + ";\n" + create + check +
                                      ", PRIMARY KEY (schcd, ac_year));\n");
    }
}

// The rows of the year that stage i (from 0) holds.
inline long rowsOf(size_t i) { return static_cast<long>(i % 3 + 1); }

// A library with a probe under each stage's pipeline name (both names of a format pair), but the
// stage numbers (from 1) in missing. errors: the error allowance of each probe.
inline std::shared_ptr<rt::Library> library(const stages::Transfer& t, const std::set<int>& missing = {},
                                            int errors = 0) {
    auto lib = std::make_shared<rt::Library>("probes");
    for (size_t i = 0; i < t.stages.size(); ++i) {
        if (missing.count(static_cast<int>(i + 1))) continue;
        const stages::Stage& s = t.stages[i];
        for (const std::string& n : {s.pipeline, s.pipelineNewFormat})
            if (!n.empty()) lib->addDefinition(n, definition(n, tableOf(s), t.toIntermediate, errors));
    }
    return lib;
}

// A recording console on the SQLite state and the intermediate database, both connected, with the
// scripted dialogs; probes() puts a transfer's probe tables on its source and destination.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testdb::reset(testdb::sqliteState());
        testdb::resetIntermediate();
        rt::LibraryList::instance().clear();
        testdb::connectState(orcl, testdb::sqliteState());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        console.orcl = &orcl;
        console.year = "2009-10";
        rt::setDialogs(&dialogs);
        console::setW_xport(&console);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    // Probe tables and definitions for t; missing: stages without a definition; refusing: stages
    // whose destination refuses every row.
    void probes(const stages::Transfer& t, const std::set<int>& missing = {}, const std::set<int>& refusing = {}) {
        tables(t.toIntermediate ? orcl : x, t.toIntermediate ? x : orcl, t, console.year, refusing);
        rt::LibraryList::instance().append(library(t, missing));
    }

    rt::Transaction orcl, x;
    RecordingConsole console;
    rt::ScriptedDialogs dialogs;
};

} // namespace probe
