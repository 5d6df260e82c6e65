// The four village transfer events against a recording console, with the stored definitions on the
// SQLite state: stage texts, counts, counters and totals, the elapsed time, a failed stage in the
// middle, the connection failure, the question of the import with code tables and the shutdown step.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "schema/statedata.h"
#include "support/testdb.h"
#include "support/recording_console.h"
#include "transfers/village/register.h"
#include "support/village_tables.h"
#include "village_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// The expected end texts below spell this year out, so a change here needs the same change in each
// case's last text. It must also differ from 2010-11, the year fillSource uses for the rows that
// have to stay behind.
constexpr const char* kYear = "2009-10";

// What one event shows, as the console's operator reads it.
struct EventCase {
    const char* name; // as Proceed triggers it, or the event's own name
    const char* title;
    // Sets the direction: true copies from the state (orcl) to the intermediate database (x),
    // false the other way. source() and destination() derive from it.
    bool toIntermediate;
    // True for an event that opens with a Yes/No question. trigger() then queues the answer, and
    // the tests expect one more box.
    bool asks;
    const char* database;
    const char* connecting;
    // Only the beginning of the failure box; the driver's own reason comes after it, so it is
    // compared as a prefix.
    const char* connectFailure;
    // This list, pipelines and errorLines run in parallel: entry i of each belongs to stage i. The
    // last five entries are the village tables in the order of vfx::tables(), which the expected
    // counts rely on.
    Texts statuses;
    Texts pipelines;
    Texts errorLines; // of each stage, when it fails
    std::string done; // the end box says it, then " completed." or " over." and the failed stages
    std::string completion() const { return done + " completed."; }
};

// These three lists describe the seven code table stages that run ahead of the village stages in
// the import with code tables. They must stay defined above kImportWithCodes, because objects of
// one source file are initialised in order and that case copies them while it is being built.
const Texts kCodeStatuses{"downloading District codes", "downloading Block codes",      "downloading village codes",
                          "downloading cluster codes",  "downloading school codes",     "downloading habitation codes",
                          "downloading panchayat codes"};
const Texts kCodePipelines{"p_zup_district_codes_fromdb", "p_zup_block_codes_fromdb",      "p_zup_village_codes_fromdb",
                           "p_zup_cluster_codes_fromdb",  "p_zup_school_codes_fromdb",     "p_zup_habitation_codes_fromdb",
                           "p_zup_panchayat_codes_fromdb"};
const Texts kCodeLines{"Error in downloading District codes", "Error in downloading Block codes",
                       "Error in downloading village codes",  "Error in downloading cluster codes",
                       "Error in downloading school codes",   "Error in downloading habitation codes",
                       "Error in downloading panchayat codes"};

// Takes the first list by value and appends to that copy, so the shared constants passed in stay
// as they are.
Texts joined(Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* kUploadFailure = "Unable to connect to Destination database.  Terminating upload data process.";
const char* kDownloadFailure = "Unable to connect to source database.  Terminating download data process.";

// The error lines do not follow mechanically from the status texts: "Exporting Village Household
// data" fails with "Error in exporting household data". They are therefore written out stage by
// stage and must match letter for letter.
const EventCase kExportM{
    "Ue_Upload_Village_Data_ToDb_M", "Export Village data", true, false, "\\T4RXport\\T4RXport\\T4RXport.Db",
    "Connecting to destination database...", kUploadFailure,
    {"Exporting Village Master data", "Exporting Village Household data", "Appending Village Institute data",
     "Appending Village NFE data", "Appending Village PPf data"},
    {"p_zup_VilMaster_data_todb_m", "p_zup_VilHhld_data_todb_m", "p_zup_VilInst_data_todb_m",
     "p_zup_VilNfe_data_todb_m", "p_zup_VilPpf_data_todb_m"},
    {"Error in exporting village master data", "Error in exporting household data", "Error in Appending institute data",
     "Error in Appending nfe data", "Error in Appending ppf data"},
    "Appending of village data for year '2009-10'"};
const EventCase kUpload{
    "ue_upload_village_data_todb", "Export Village data", true, false, "\\T4RXport\\T4RXport\\T4RXport.Db",
    "Connecting to destination database...", kUploadFailure,
    {"Uploading Village Master data", "Uploading Village Household data", "Uploading Village Institute data",
     "Uploading Village NFE data", "Uploading Village PPf data"},
    {"p_zup_VilMaster_data_todb", "p_zup_VilHhld_data_todb", "p_zup_VilInst_data_todb", "p_zup_VilNfe_data_todb",
     "p_zup_VilPpf_data_todb"},
    {"Error in Uploading village master data", "Error in Uploading household data", "Error in Uploading institute data",
     "Error in Uploading nfe data", "Error in Uploading ppf data"},
    "Uploading of village data for year '2009-10'"};
const EventCase kImportM{
    "Ue_Download_Village_Data_FromDb_M", "Import Village data", false, false, "\\Korel\\T4RXport\\T4RXport.Db",
    "Connecting to source database...", kDownloadFailure,
    {"Appending Village Master data", "Appending Village Household data", "Appending Village Institute data",
     "Appending Village NFE data", "Appending Village PPf data"},
    {"p_zup_VilMaster_data_fromdb_m", "p_zup_VilHhld_data_fromdb_m", "p_zup_VilInst_data_fromdb_m",
     "p_zup_VilNfe_data_fromdb_m", "p_zup_VilPpf_data_fromdb_m"},
    {"Error in Appending Village Master data", "Error in Appending Village Household data",
     "Error in Appending Village Institute data", "Error in Appending Village NFE data",
     "Error in Appending Village PPf data"},
    "Importing of data for year '2009-10'"};
// Twelve stages: code tables at 0 to 6, village tables at 7 to 11, so the institutes are stage 9
// here and stage 2 in the other cases. The end text says "village data" where the mode 4 import
// says just "data".
const EventCase kImportWithCodes{
    "ue_download_village_data_fromdb", "Import Village data", false, true, "\\Korel\\T4RXport\\T4RXport.Db",
    "Connecting to source database...", kDownloadFailure,
    joined(kCodeStatuses, {"Downloading Village Master data", "Downloading Village Household data",
                           "Downloading Village Institute data", "Downloading Village NFE data",
                           "Downloading Village PPf data"}),
    joined(kCodePipelines, {"p_zup_VilMaster_data_fromdb", "p_zup_VilHhld_data_fromdb", "p_zup_VilInst_data_fromdb",
                            "p_zup_VilNfe_data_fromdb", "p_zup_VilPpf_data_fromdb"}),
    joined(kCodeLines, {"Error in Downloading Village Master data", "Error in Downloading Village Household data",
                        "Error in Downloading Village Institute data", "Error in Downloading Village NFE data",
                        "Error in Downloading Village PPf data"}),
    "Importing of village data for year '2009-10'"};

// A case added here runs through both the full success test and the connection failure test. The
// tests for failed stages and for shutdown name their cases themselves.
const EventCase* const kEvents[] = {&kExportM, &kUpload, &kImportM, &kImportWithCodes};

// The tests loop over several events within one test body, so the databases are built by prepare()
// for each case and not in SetUp, which installs only the dialogs.
class VillageEventsTest : public ::testing::Test {
protected:
    void SetUp() override { rt::setDialogs(&dialogs); }
    void TearDown() override {
        // The console and dialog pointers lead to members of this fixture and the library list is
        // shared by the process, so all three are cleared before the fixture goes away.
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
        // remove_all and not remove, because the connection failure test puts a directory at this
        // path and may stop on an ASSERT before it clears it.
        std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));
    }
    // A fresh console and fresh databases for one case: the state's and the template's tables with
    // the village tables, empty; the libraries the host loads.
    void prepare() {
        // The console and the dialogs are assigned in place, so their addresses stay the same and
        // the pointer given to setDialogs in SetUp remains good. Anything a test sets on them,
        // such as ticks or answers, has to come after prepare().
        console = RecordingConsole();
        dialogs = rt::ScriptedDialogs();
        // Both connections of the previous case are closed before the databases beneath them are
        // reset.
        orcl.disconnect();
        x.disconnect();
        testdb::reset(testdb::sqliteState());
        testdb::resetIntermediate();
        vfx::putLibraries();
        putEvents();

        std::string error;
        testdb::connectState(orcl, testdb::sqliteState());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        ASSERT_TRUE(statedata::createStateTables(orcl, error) && village::createVillageTables(orcl, error)) << error;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        ASSERT_TRUE(statedata::createIntermediateTemplate(x, error) && village::createVillageTables(x, error)) << error;

        // The assignment above dropped these settings along with the recorded texts, so they are
        // set again for each case. The title is left to trigger().
        console.orcl = &orcl;
        console.year = kYear;
        console::setW_xport(&console);
    }
    // The main library's events, found by name as Proceed finds them.
    static void putEvents() {
        // Kept apart from vfx::putLibraries so that a test can clear the list and put back the
        // events alone, without the pipeline definitions.
        auto main = std::make_shared<rt::Library>("t4rxprtm");
        village::registerObjects(*main);
        rt::LibraryList::instance().append(main);
    }
    // Village table i (from 0) holds i + 2 rows of the year (the institutes `institutes`) and 3 of
    // the next on the event's source.
    void fillSource(const EventCase& e, int institutes = 4) {
        for (size_t i = 0; i < vfx::tables().size(); ++i) {
            // By default the five tables get 2, 3, 4, 5 and 6 rows, 20 in all. Different sizes
            // make a count shown for the wrong stage visible. With institutes = 110 the total is
            // 126.
            vfx::fill(source(e), vfx::tables()[i], i == 2 ? institutes : static_cast<int>(i) + 2, kYear);
            // Rows that must appear in no count and in no destination table; they show that the
            // year really filters.
            vfx::fill(source(e), vfx::tables()[i], 3, "2010-11");
        }
    }
    rt::Transaction& source(const EventCase& e) { return e.toIntermediate ? orcl : x; }
    rt::Transaction& destination(const EventCase& e) { return e.toIntermediate ? x : orcl; }
    // Triggers the event by its name, as the console does; returns the run's seconds.
    double trigger(const EventCase& e) {
        const console::TransferEvent* event = rt::LibraryList::instance().find<console::TransferEvent>(e.name);
        // An ASSERT needs a void function, so a missing event is recorded as a failure and the
        // method returns before the null pointer would be called.
        EXPECT_NE(event, nullptr) << e.name;
        if (!event) return 0;
        console.title = e.title;
        // Answer 1 is Yes. It is queued beforehand because the question comes up inside the event,
        // and only for events that ask, so that no unused answer is left over.
        if (e.asks) dialogs.answers.push_back(1);
        auto start = std::chrono::steady_clock::now();
        (*event)(console);
        // The measured span covers the whole event, connecting included, so it is an upper bound
        // for the time the console shows.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Declared ahead of the console, which holds a pointer to orcl: members are destroyed in
    // reverse order, so the connections outlive it.
    rt::Transaction orcl, x;
    RecordingConsole console;
    rt::ScriptedDialogs dialogs;
};

TEST_F(VillageEventsTest, EachEventShowsItsStagesCountsTotalsAndTime) {
    for (const EventCase* e : kEvents) {
        SCOPED_TRACE(e->name);
        prepare();
        fillSource(*e);
        double seconds = trigger(*e);

        ASSERT_EQ(console.xportDbs.size(), 1u);
        EXPECT_EQ(console.xportDbs[0]->DBMS, "ODBC");
        EXPECT_EQ(console.xportDbs[0]->Database, e->database);
        EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4RXport'");
        EXPECT_TRUE(console.xportDbs[0]->connected()) << "the run leaves xport_db connected";

        // A run without failures ends by blanking the status line, hence the empty last entry. A
        // run with failed stages leaves its summary there instead.
        EXPECT_EQ(console.history("st_mess"), joined(joined({e->connecting}, e->statuses), {""}));
        EXPECT_EQ(console.history("st_pipe"), e->pipelines);
        // Twelve stages less five give seven zeros for the import with code tables; the other
        // events have five stages and get none.
        Texts counts(e->statuses.size() - 5, "0"); // the template's code tables are empty
        counts = joined(counts, {"2", "3", "4", "5", "6"});
        EXPECT_EQ(console.history("st_tot"), counts) << "the year's rows of each village table on the source";
        EXPECT_EQ(console.text("st_read"), "20");
        EXPECT_EQ(console.text("st_written"), "20");
        EXPECT_EQ(console.text("st_error"), "0");
        EXPECT_TRUE(console.pipeErrors.empty());
        EXPECT_TRUE(console.messages.empty());
        EXPECT_FALSE(console.shown.count("dw_error"));

        // "0" before the first stage, the run's seconds with one decimal at the end.
        Texts time = console.history("st_time");
        // Stops the test here if the history is too short, since front() and back() need entries.
        // Two are the least: the starting "0" and the final time.
        ASSERT_GE(time.size(), 2u);
        EXPECT_EQ(time.front(), "0");
        EXPECT_TRUE(std::regex_match(time.back(), std::regex("[0-9]+\\.[0-9]"))) << time.back();
        // Rounding to one decimal can raise the shown time by up to 0.05: 1.26 seconds appear as
        // 1.3.
        EXPECT_LE(std::stod(time.back()), seconds + 0.05);

        // The question, where there is one, is the first box, so back() is the completion box for
        // every event.
        ASSERT_EQ(dialogs.boxes.size(), e->asks ? 2u : 1u);
        EXPECT_EQ(dialogs.boxes.back().title, e->title);
        EXPECT_EQ(dialogs.boxes.back().text, e->completion());
        EXPECT_TRUE(dialogs.runs.empty());

        for (const auto& t : vfx::tables()) {
            EXPECT_EQ(vfx::rowsOf(destination(*e), t, kYear), vfx::rowsOf(source(*e), t, kYear)) << t.name;
            EXPECT_TRUE(vfx::rowsOf(destination(*e), t, "2010-11").empty()) << t.name << ": the year's rows only";
        }
    }
}

// Every stage's start failing for want of its definition, in stage order.
std::vector<std::pair<int, std::string>> allFailed(const EventCase& e) {
    // Pairs in the form of the console's pipeErrors, code and then pipeline name: five for
    // kUpload, twelve for kImportWithCodes.
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& p : e.pipelines) out.emplace_back(-1, p);
    return out;
}

// The lines of the message list that name a failed stage (the database's words follow each, a tab
// before them).
Texts stageLines(const Texts& messages) {
    Texts out;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: a line that begins with a tab is dropped, and one with a tab further on is kept.
    for (const std::string& m : messages)
        if (m.rfind("\t", 0) != 0) out.push_back(m);
    return out;
}

TEST_F(VillageEventsTest, AFailedStageInTheMiddleIsReportedAndTheRunGoesOn) {
    struct Case {
        const EventCase& e;
        const char* breakIt; // statements on the destination
        // False leaves only the events in the library list: the event is still found and runs, but
        // no stage finds its pipeline.
        bool definitions;
        std::vector<std::pair<int, std::string>> errors;
        // Indexes into the case's errorLines, in stage order; the import with code tables counts
        // its seven code stages first.
        std::vector<size_t> failed; // stages (from 0) that fail
        // The error grid is expected only where rows were refused. A stage that fails on a missing
        // table or definition has no rows to show.
        bool errorRowsShown;
    } cases[] = {
        // More rows refused than the allowance: a failed start after rows have moved.
        {kExportM, "CREATE TRIGGER refuse BEFORE INSERT ON korel_vilinst BEGIN SELECT RAISE(ABORT, 'refused'); END;\n",
         true, {{-10, "p_zup_VilInst_data_todb_m"}}, {2}, true},
        {kImportM, "DROP TABLE korel_vilinst;\n", true, {{-4, "p_zup_VilInst_data_fromdb_m"}}, {2}, false},
        {kImportWithCodes,
         "CREATE TRIGGER refuse BEFORE INSERT ON korel_vilinst BEGIN SELECT RAISE(ABORT, 'refused'); END;\n", true,
         {{-10, "p_zup_VilInst_data_fromdb"}}, {9}, true},
        // Without definitions every stage fails, each with its line in stage order.
        {kUpload, "", false, allFailed(kUpload), {0, 1, 2, 3, 4}, false},
        {kImportWithCodes, "", false, allFailed(kImportWithCodes), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e.name);
        prepare();
        // 110 institutes give the refusing trigger enough rows to pass the 100 checked further
        // down; the default of 4 could not.
        fillSource(c.e, 110);
        // Runs after prepare() has created the tables and before the event, and on the destination
        // only, so the source can still be read in full.
        if (*c.breakIt) testdb::exec(destination(c.e), c.breakIt);
        if (!c.definitions) {
            rt::LibraryList::instance().clear();
            putEvents();
        }
        trigger(c.e);

        EXPECT_EQ(console.pipeErrors, c.errors);
        Texts lines;
        for (size_t i : c.failed) lines.push_back(c.e.errorLines[i]);
        EXPECT_EQ(stageLines(console.messages), lines);
        EXPECT_GT(console.messages.size(), lines.size()) << "the database's words follow";
        // One failed stage gives "1 stage failed.", five give "5 stages failed."
        const std::string failed = std::to_string(c.failed.size()) + (c.failed.size() == 1 ? " stage failed." : " stages failed.");
        Texts log = console.messages;
        log.push_back(failed);
        // The log holds the same lines as the message list, in the same order, with the summary as
        // its last line.
        EXPECT_EQ(console.log, log);
        EXPECT_EQ(console.shown.count("dw_error") > 0, c.errorRowsShown);
        // The status line joins the end text and the summary with a blank, where the box below
        // puts a line break between them.
        EXPECT_EQ(console.history("st_mess"), joined(joined({c.e.connecting}, c.e.statuses), {c.e.done + " over. " + failed}))
            << "every stage runs";
        ASSERT_FALSE(dialogs.boxes.empty());
        EXPECT_EQ(dialogs.boxes.back().text, c.e.done + " over.\n" + failed);

        long read = rt::toLong(console.text("st_read")), written = rt::toLong(console.text("st_written")),
             refused = rt::toLong(console.text("st_error"));
        // Without definitions nothing is copied, so the row checks below, which expect four copied
        // stages, do not apply.
        if (!c.definitions) {
            EXPECT_EQ(read, 0);
            continue;
        }
        // 16 rows: every village table but the institutes. The import with code tables gives the
        // same sum because its code tables are empty, and no row of the refused stage counts as
        // written.
        EXPECT_EQ(written, 2 + 3 + 5 + 6) << "the stages after the failed one are copied";
        EXPECT_EQ(vfx::rowsOf(destination(c.e), vfx::tables()[4], kYear).size(), 6u);
        if (c.errorRowsShown) {
            EXPECT_GT(refused, 100) << "the failed stage's counters count in the totals";
            EXPECT_GE(read, written + refused);
            EXPECT_EQ(console.errors.size(), static_cast<size_t>(refused)) << "every refused row is in the grid";
        } else {
            // With the table dropped, the failed stage adds nothing to either counter, so both
            // stay at 16.
            EXPECT_EQ(read, written);
        }
    }
}

TEST_F(VillageEventsTest, AnUnreachableIntermediateDatabaseEndsTheRunBeforeAnyStage) {
    for (const EventCase* e : kEvents) {
        SCOPED_TRACE(e->name);
        prepare();
        x.disconnect();
        std::filesystem::remove(testdb::sqliteFile("T4RXport"));
        // A directory in place of the file makes the connection fail. Removing the file would not
        // be enough, since SQLite by default creates a database that is not there.
        std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
        // Ticked so that the check for no program start below means something: the failure has to
        // end the run ahead of the shutdown step.
        console.ticked = {"cbx_shutdown"};
        // The 7 is a marker: had the event reset or updated one of these fields before connecting,
        // it would no longer be there.
        for (const char* f : {"st_read", "st_written", "st_error", "st_time", "st_tot"}) console.texts[f] = "7";
        trigger(*e);

        // The second text says "Destination" for the imports too, although their first line speaks
        // of the source database.
        EXPECT_EQ(console.history("st_mess"), (Texts{e->connecting, "Destination connection failed"}));
        ASSERT_EQ(dialogs.boxes.size(), e->asks ? 2u : 1u);
        EXPECT_EQ(dialogs.boxes.back().title, e->title);
        EXPECT_EQ(dialogs.boxes.back().text.substr(0, std::string(e->connectFailure).size()), e->connectFailure);
        EXPECT_NE(dialogs.boxes.back().text, e->connectFailure) << "the driver's reason follows";
        for (const char* f : {"st_read", "st_written", "st_error", "st_time", "st_tot"})
            EXPECT_EQ(console.text(f), "7") << f;
        ASSERT_EQ(console.xportDbs.size(), 1u);
        EXPECT_FALSE(console.xportDbs[0]->connected());
        EXPECT_TRUE(dialogs.runs.empty()) << "no shutdown";
        // Clears the directory so that the next case's prepare() can put a database file at this
        // path again.
        std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));
    }
}

// The import of mode 4 starts the shutdown program instead of its completion box when the option is
// ticked, whatever the program's start returns; the import with code tables has no such step.
TEST_F(VillageEventsTest, TheShutdownOptionEndsTheImportWithoutItsBox) {
    struct Case {
        const EventCase& e;
        // What the recorded program start returns to the event; 1 and -1 must lead to the same
        // outcome.
        int runResult;
        bool runs;
    } cases[] = {{kImportM, 1, true}, {kImportM, -1, true}, {kImportWithCodes, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.e.name) + " " + std::to_string(c.runResult));
        prepare();
        fillSource(c.e);
        // The tick and the run result are set after prepare(), which replaces both objects. The
        // import with code tables is ticked as well, to show that it takes no notice.
        console.ticked = {"cbx_shutdown"};
        dialogs.runResult = c.runResult;
        trigger(c.e);

        EXPECT_EQ(console.text("st_read"), "20") << "the totals first";
        EXPECT_TRUE(std::regex_match(console.text("st_time"), std::regex("[0-9]+\\.[0-9]")));
        if (c.runs) {
            EXPECT_EQ(dialogs.runs, (std::vector<std::pair<std::string, int>>{{"ShutDown.Exe", 2}}));
            EXPECT_TRUE(dialogs.boxes.empty()) << "no completion box";
            // With the shutdown step the status line keeps the text of the last stage; it is
            // blanked only on the way to the completion box.
            EXPECT_EQ(console.text("st_mess"), "Appending Village PPf data");
        } else {
            EXPECT_TRUE(dialogs.runs.empty());
            EXPECT_EQ(dialogs.boxes.back().text, c.e.completion());
            EXPECT_EQ(console.text("st_mess"), "");
        }
    }
}

TEST_F(VillageEventsTest, TheImportWithCodeTablesAsksFirstAndNoEndsItUntouched) {
    for (const char* year : {kYear, ""}) {
        SCOPED_TRACE(year);
        prepare();
        console.year = year;
        console.title = kImportWithCodes.title;
        // Answer 2 is No. The event is called directly because trigger() would queue a Yes of its
        // own, which is also why the title is set by hand above.
        dialogs.answers.push_back(2);
        (*rt::LibraryList::instance().find<console::TransferEvent>(kImportWithCodes.name))(console);

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const rt::MessageBoxCall& q = dialogs.boxes[0];
        EXPECT_EQ(q.title, "V A N U @ S - Import Village data");
        EXPECT_EQ(q.text, "Are you sure to import village data for year \"" + std::string(year) + "\"?");
        EXPECT_EQ(q.icon, rt::Icon::Question);
        EXPECT_EQ(q.buttons, rt::Buttons::YesNo);
        // The second button, No, is preselected, so confirming without a choice does not start the
        // import.
        EXPECT_EQ(q.defaultButton, 2);
        EXPECT_TRUE(console.textHistory.empty()) << "not even the status line";
        EXPECT_TRUE(console.xportDbs.empty());
    }
}

// A second run in the same console: its lines follow the first run's, its totals start again from
// 0, and it takes a new xport_db while the first stays connected.
TEST_F(VillageEventsTest, ASecondRunInTheSameConsoleStartsItsTotalsAgain) {
    prepare();
    fillSource(kExportM, 110);
    // The trigger stays in the database for both runs, so the same stage fails twice and the two
    // runs can be compared figure by figure.
    testdb::exec(x, "CREATE TRIGGER refuse BEFORE INSERT ON korel_vilinst BEGIN SELECT RAISE(ABORT, 'refused'); END;\n");
    trigger(kExportM);
    Texts first{console.text("st_read"), console.text("st_written"), console.text("st_error")};
    trigger(kExportM);

    // Totals carried over from the first run would come out doubled here.
    EXPECT_EQ((Texts{console.text("st_read"), console.text("st_written"), console.text("st_error")}), first);
    // The message list is not cleared between runs, so the same stage line stands in it twice.
    EXPECT_EQ(stageLines(console.messages), (Texts{"Error in Appending institute data", "Error in Appending institute data"}));
    ASSERT_EQ(console.xportDbs.size(), 2u);
    EXPECT_TRUE(console.xportDbs[0]->connected());
    EXPECT_TRUE(console.xportDbs[1]->connected());
}

// An empty year goes unchanged into the counts, the starts and the completion box.
TEST_F(VillageEventsTest, AnEmptyYearIsCountedCopiedAndNamedAsItIs) {
    prepare();
    fillSource(kExportM);
    console.year = "";
    trigger(kExportM);
    // The source holds 35 rows, 20 of one year and 15 of the next, and none is counted: an empty
    // year matches no row and does not stand for all years.
    EXPECT_EQ(console.history("st_tot"), Texts(5, "0"));
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_EQ(console.text("st_read"), "0");
    EXPECT_EQ(dialogs.boxes.back().text, "Appending of village data for year '' completed.");
}

} // namespace
