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
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "support/testdb.h"
#include "support/recording_console.h"
#include "transfers/stages/stage_transfer.h"

namespace probe {

// The table a stage counts: the word after "From ".
std::string tableOf(const stages::Stage& s);

// A definition under name that copies the rows of table whose ac_year is the year.
std::string definition(const std::string& name, const std::string& table, bool toIntermediate, int errors);

// Stage i (from 0) has i % 3 + 1 rows of the year and one of another year on the source side; the
// destination's tables are empty. refusing: stage numbers (from 1) whose destination refuses
// every row (a check on ac_year).
void tables(rt::Transaction& source, rt::Transaction& destination, const stages::Transfer& t,
            const std::string& year, const std::set<int>& refusing = {});

// The rows of the year that stage i (from 0) holds.
long rowsOf(size_t i);

// A library with a probe under each stage's pipeline name (both names of a format pair), but the
// stage numbers (from 1) in missing. errors: the error allowance of each probe.
std::shared_ptr<rt::Library> library(const stages::Transfer& t, const std::set<int>& missing = {},
                                     int errors = 0);

// A recording console on the SQLite state and the intermediate database, both connected, with the
// scripted dialogs; probes() puts a transfer's probe tables on its source and destination.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Probe tables and definitions for t; missing: stages without a definition; refusing: stages
    // whose destination refuses every row.
    void probes(const stages::Transfer& t, const std::set<int>& missing = {}, const std::set<int>& refusing = {});

    rt::Transaction orcl, x;
    RecordingConsole console;
    rt::ScriptedDialogs dialogs;
};

} // namespace probe
