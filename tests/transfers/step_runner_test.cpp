// The step runner under both kinds of transfer, a table of cases: three small tables copied from
// the state into the intermediate file, one of them failing in each of the ways a step fails, with
// the fixed-stage kind's words (no table lines) and the table-driven kind's (a line per table). Each
// case says what the operator reads, line by line, in the message list and the log (the log
// first), which boxes a failed start shows, what the end counts and what its box says.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>

#include "console/intermediate_db.h"
#include "console/uo_pipe.h"
#include "support/recording_console.h"
#include "runtime/core/library.h"
#include "school_export/stage_probe.h"
#include "support/faults.h"
#include "runtime/script/scripted_dialogs.h"
#include "support/testdb.h"
#include "transfers/steps/step_runner.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kYear = "2009-10";
const char* const kTables[] = {"Korel_ProbeA", "Korel_ProbeB", "Korel_ProbeC"};
const char* const kPipes[] = {"p_zup_probea_data_todb_m", "p_zup_probeb_data_todb_m", "p_zup_probec_data_todb_m"};

// The two kinds, as their runs word them.
struct Kind {
    const char* name;
    steps::Wording wording;
    bool counts; // its steps count their table into st_tot first
};
const Kind kStages{"fixed stages",
                   {{{"# stage failed.", "# stages failed."},
                     {"# stage was not started.", "# stages were not started."}},
                    false},
                   true};
const Kind kTableDriven{"table-driven",
                        {{{"# table failed.", "# tables failed."},
                          {"# table was not started.", "# tables were not started."}},
                         true},
                        false};

// What one step leaves.
struct Outcome {
    enum { Done, Failed, NotStarted } how = Done;
    // The lines after its error line; one that begins with "*" matches any line holding the rest.
    Texts details = {};
    std::string read = "0", written = "0"; // the counters after it, as its table's line shows them
};

struct Case {
    const char* name;
    std::set<int> missing;  // steps (from 0) with no definition
    std::set<int> refusing; // steps whose destination refuses every row
    int errors;             // the definitions' error allowance
    bool held;              // another program holds the intermediate file for the whole run
    Outcome steps[3];
    std::vector<std::pair<int, std::string>> startBoxes; // the console's boxes of failed starts
    bool gridShown;
    int failed, notStarted;
};

// Step i holds i + 1 rows of the year on the state, and one of another year.
Outcome done(int i) { return {Outcome::Done, {}, std::to_string(i + 1), std::to_string(i + 1)}; }

// The held file's reason; the cases hold "<held>" in its place (the test's folder is known only
// when it runs).
constexpr const char* kHeld = "<held>";
std::string held() {
    return "The intermediate database " + testdb::sqliteFile("T4RXport") + " is in use by another program.";
}

const Case kCases[] = {
    {"every step takes effect", {}, {}, 0, false, {done(0), done(1), done(2)}, {}, false, 0, 0},
    {"a start fails: no library holds the definition",
     {1},
     {},
     0,
     false,
     {done(0), {Outcome::Failed, {"\tNo library holds the pipeline definition 'p_zup_probeb_data_todb_m'"}}, done(2)},
     {{-1, "p_zup_probeb_data_todb_m"}},
     false,
     1,
     0},
    {"the destination refuses rows within the allowance",
     {},
     {1},
     10,
     false,
     {done(0), {Outcome::Failed, {"\t2 rows refused by the destination"}, "2", "0"}, done(2)},
     {},
     true,
     1,
     0},
    {"the destination refuses more rows than allowed",
     {},
     {1},
     0,
     false,
     {done(0),
      {Outcome::Failed,
       {"*more than 0 rows in error in korel_probeb", "\t1 rows refused by the destination"},
       "2",
       "0"},
      done(2)},
     {{-10, "p_zup_probeb_data_todb_m"}},
     true,
     1,
     0},
    {"the file is held by another program: met once, the rest not started",
     {},
     {},
     0,
     true,
     {{Outcome::Failed, {"*database is locked", std::string("\t") + kHeld}},
      {Outcome::NotStarted, {std::string("\tNot started: ") + kHeld}},
      {Outcome::NotStarted, {std::string("\tNot started: ") + kHeld}}},
     {{-9, "p_zup_probea_data_todb_m"}},
     false,
     1,
     2},
};

bool matches(const std::string& line, std::string expected) {
    if (size_t at = expected.find(kHeld); at != std::string::npos)
        expected.replace(at, std::string(kHeld).size(), held());
    if (expected.starts_with("*"))
        return line.starts_with("\t") && line.find(expected.substr(1)) != std::string::npos;
    return line == expected;
}

class StepRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testdb::reset(testdb::sqliteState());
        testdb::connectState(orcl, testdb::sqliteState());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        rt::setDialogs(&dialogs);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    // The three tables on both sides, and the definitions the case has.
    void prepare(const Case& c) {
        testdb::resetIntermediate();
        rt::Transaction x;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        auto lib = std::make_shared<rt::Library>("probes");
        for (int i = 0; i < 3; ++i) {
            const std::string t = kTables[i];
            const std::string create = "CREATE TABLE " + t + " (schcd VARCHAR(11) NOT NULL, ac_year VARCHAR(7) NOT NULL";
            std::string rows = "DROP TABLE IF EXISTS " + t + ";\n" + create + ", PRIMARY KEY (schcd, ac_year));\n";
            for (int r = 0; r <= i; ++r)
                rows += "INSERT INTO " + t + " VALUES ('S" + std::to_string(r) + "', '" + kYear + "');\n";
            rows += "INSERT INTO " + t + " VALUES ('S9', '1999-00');\n";
            testdb::exec(orcl, rows);
            testdb::exec(x, create + (c.refusing.count(i) ? ", CHECK (ac_year = 'none')" : "") +
                                ", PRIMARY KEY (schcd, ac_year));\n");
            if (!c.missing.count(i)) lib->addDefinition(kPipes[i], probe::definition(kPipes[i], t, true, c.errors));
        }
        rt::LibraryList::instance().clear();
        rt::LibraryList::instance().append(lib);
    }
    // The kind's three steps.
    static std::vector<steps::Step> stepsOf(const Kind& k) {
        std::vector<steps::Step> out;
        for (int i = 0; i < 3; ++i) {
            steps::Step s;
            s.status = std::string("Copying ") + kTables[i];
            s.pipeline = kPipes[i];
            s.errorLine = std::string("Error in copying ") + kTables[i];
            if (k.counts) {
                s.args = {rt::Value(kYear)};
                s.count = std::string("Select Count ( * ) From ") + kTables[i] + " Where Ac_Year = :gyear";
                s.countArgs = {rt::Value(kYear)};
            } else {
                s.args = {rt::Value(kYear), rt::Value(), rt::Value()};
                s.label = kTables[i];
                s.zeroBefore = {"st_read", "st_written"};
            }
            out.push_back(std::move(s));
        }
        return out;
    }

    rt::Transaction orcl;
    rt::ScriptedDialogs dialogs;
};

TEST_F(StepRunnerTest, EachKindReportsEveryStepInOneOrderAndCountsWhatFailed) {
    faults::Limits limits(5, 5, 1);
    for (const Case& c : kCases) {
        for (const Kind* k : {&kStages, &kTableDriven}) {
            SCOPED_TRACE(std::string(c.name) + ", " + k->name);
            ASSERT_NO_FATAL_FAILURE(prepare(c));
            RecordingConsole console;
            console.orcl = &orcl;
            console::setW_xport(&console);
            dialogs = rt::ScriptedDialogs();
            std::optional<faults::FileHolder> other;
            if (c.held) {
                other.emplace(testdb::sqliteFile("T4RXport"), 60);
                ASSERT_TRUE(other->held());
            }
            const auto start = std::chrono::steady_clock::now();
            steps::StepRunner runner(console, k->wording);
            ASSERT_TRUE(runner.connect(true, "\\Korel\\T4RXport\\T4RXport.Db", console::kIntermediateDbParm,
                                       "Unable to connect to Destination database.  Terminating upload data process."));
            runner.openPipe();
            runner.run(stepsOf(*k));
            runner.closeLog();
            runner.endBox("Export School and Village data", "done.");
            EXPECT_LT(faults::secondsSince(start), 10.0) << "one wait for the file, not one per step";
            other.reset();

            // The lines of each step: its error line and what follows it, then its table's line.
            Texts lines;
            Texts expected; // with the matching rule of matches()
            long read = 0, written = 0;
            for (int i = 0; i < 3; ++i) {
                const Outcome& o = c.steps[i];
                if (o.how != Outcome::Done) expected.push_back(std::string("Error in copying ") + kTables[i]);
                expected.insert(expected.end(), o.details.begin(), o.details.end());
                if (k->wording.tableLines)
                    expected.push_back(std::string(kTables[i]) + "\tRead : " + o.read + "\tWritten : " + o.written);
                if (o.how != Outcome::NotStarted) {
                    read += rt::toLong(o.read);
                    written += rt::toLong(o.written);
                }
            }
            ASSERT_EQ(console.messages.size(), expected.size()) << testing::PrintToString(console.messages);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(matches(console.messages[i], expected[i]))
                    << console.messages[i] << " | " << expected[i];

            // Every line reaches the log before the list; the log ends with the counts and the fault.
            std::string counts;
            if (c.failed) counts = k->wording.counts.failed.of(c.failed);
            if (c.notStarted) counts += (counts.empty() ? "" : " ") + k->wording.counts.notStarted.of(c.notStarted);
            Texts writes;
            for (const std::string& m : console.messages) writes.insert(writes.end(), {"log " + m, "list " + m});
            if (!counts.empty()) writes.push_back("log " + counts + (c.held ? " " + held() : ""));
            EXPECT_EQ(console.writes, writes);

            EXPECT_EQ(console.pipeErrors, c.startBoxes);
            EXPECT_EQ(console.shown.count("dw_error") > 0, c.gridShown);
            EXPECT_EQ(runner.counts(), counts);
            EXPECT_EQ(runner.totals().read, read);
            EXPECT_EQ(runner.totals().written, written);
            if (k->counts) {
                Texts tot;
                for (int i = 0; i < 3; ++i)
                    if (c.steps[i].how != Outcome::NotStarted) tot.push_back(std::to_string(i + 1));
                EXPECT_EQ(console.history("st_tot"), tot) << "the year's rows on the source";
            }
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].text,
                      "done." + (counts.empty() ? "" : "\n" + counts) + (c.held ? "\n" + held() : ""));
            EXPECT_EQ(dialogs.boxes[0].icon, counts.empty() ? rt::Icon::Information : rt::Icon::Exclamation);
        }
    }
}

} // namespace
