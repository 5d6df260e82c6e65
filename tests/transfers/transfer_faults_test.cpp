// The table-driven runs when a connection fails as a whole: the intermediate file held by another
// program (for the whole run, for part of it, from the middle of it), the file not there, the state's
// server frozen or lost in the middle of a table. Each run ends within what the limits allow, says the
// true reason, tries nothing more once the fault is known, and reports nothing done that was not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "console/create_tables.h"
#include "console/uo_pipe.h"
#include "support/recording_console.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "schema/statedata.h"
#include "support/faults.h"
#include "support/testdb.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/run.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kYear = "2009-10";
constexpr int kTables = 76 + 3;     // the transfer table and the three groups that run with every box ticked
constexpr int kReleaseOneTwo = 18;  // names no library holds: they fail on every run

class TransferFaults : public ::testing::Test {
protected:
    // The state (with a generated year) and the intermediate template, the stored definitions.
    void prepare(const testdb::StateDatabase& s) {
        testdb::reset(s);
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        testlibs::useStoredLibraries();
        orcl.disconnect();
        testdb::connectState(orcl, s);
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(orcl, error)) << error;
        statedata::Options options;
        options.schools = 20;
        ASSERT_TRUE(statedata::fillState(orcl, options, &summary, error)) << error;
        rt::Transaction x;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
        rt::setDialogs(&dialogs);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    std::unique_ptr<RecordingConsole> newConsole(bool isExport) { return allDistrictsConsole(orcl, kYear, isExport); }
    // Runs one direction; returns the seconds it took.
    double run(bool isExport, RecordingConsole& c) {
        dialogs.boxes.clear();
        console::setW_xport(&c);
        auto start = Clock::now();
        tabled::run(isExport ? tabled::exportDirection() : tabled::importDirection(), c);
        console::setW_xport(nullptr);
        return faults::secondsSince(start);
    }
    static long countOf(const std::vector<std::string>& lines, const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    }
    // The written count of a table's line in the log.
    static std::string written(const RecordingConsole& c, const std::string& label) {
        for (const std::string& l : c.log)
            if (l.rfind(label + "\tRead : ", 0) == 0) return l.substr(l.find("\tWritten : ") + 11);
        return "(no line " + label + ")";
    }
    static long rows(rt::Transaction& t, const std::string& table) {
        std::vector<rt::Value> into;
        t.selectInto("SELECT COUNT(*) FROM " + table, {}, into);
        t.commit();
        return t.SQLCode == 0 && !into.empty() ? static_cast<long>(into[0].number()) : -1;
    }
    std::string heldReason() const {
        return "The intermediate database " + testdb::sqliteFile("T4RXport") + " is in use by another program.";
    }

    rt::Transaction orcl;
    statedata::Summary summary;
    rt::ScriptedDialogs dialogs;
};

TEST_F(TransferFaults, AFileHeldForTheWholeRunIsMetOnceAndNothingElseIsTried) {
    faults::Limits limits(5, 5, 1);
    ASSERT_NO_FATAL_FAILURE(prepare(testdb::sqliteState()));
    struct Case {
        bool isExport;
        size_t started;     // starts that met the fault (boxes of their own)
        long creation;      // table-creation steps listed
        long notStarted;    // tables reported without being tried
        const char* counts; // the end box's count of them
    } cases[] = {
        // the table creation meets it first
        {true, 0, 1, kTables, "1 table failed. 79 tables were not started."},
        // the first table's read meets it
        {false, 1, 0, kTables - 1, "1 table failed. 78 tables were not started."},
    };
    faults::FileHolder other(testdb::sqliteFile("T4RXport"), 60);
    ASSERT_TRUE(other.held());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isExport ? "export" : "import");
        auto con = newConsole(c.isExport);
        double took = run(c.isExport, *con);
        EXPECT_LT(took, 15.0) << "one wait for the file, not one per table";
        EXPECT_EQ(con->pipeErrors.size(), c.started);
        EXPECT_EQ(countOf(con->messages, "Error in creating tables : Create Table Korel_Population_All"), c.creation);
        EXPECT_EQ(countOf(con->messages, "\tNot started: " + heldReason()), c.notStarted);
        // The first failure says the database's own words.
        auto first = std::find_if(con->messages.begin(), con->messages.end(),
                                  [](const std::string& m) { return m.rfind("\t", 0) == 0; });
        ASSERT_NE(first, con->messages.end());
        EXPECT_NE(first->find("database is locked"), std::string::npos) << *first;
        ASSERT_FALSE(dialogs.boxes.empty());
        EXPECT_EQ(dialogs.boxes.back().text, con->title + " over.\n" + c.counts + "\n" + heldReason());
        for (const std::string& l : con->log)
            if (l.find("\tRead : ") != std::string::npos) {
                EXPECT_NE(l.find("\tWritten : 0"), std::string::npos) << l;
            }
    }
}

TEST_F(TransferFaults, AFileHeldForPartOfTheRunIsWaitedForOrTheRunStopsAndTheNextOneConverges) {
    ASSERT_NO_FATAL_FAILURE(prepare(testdb::sqliteState()));
    const std::string clean = "Export School and Village data over.\n" + std::to_string(kReleaseOneTwo) + " tables failed.";
    {
        SCOPED_TRACE("let go within the busy timeout: the run waits and copies everything");
        faults::Limits limits(5, 5, 8);
        faults::FileHolder other(testdb::sqliteFile("T4RXport"), 2);
        ASSERT_TRUE(other.held());
        auto con = newConsole(true);
        run(true, *con);
        EXPECT_EQ(dialogs.boxes.back().text, clean);
        EXPECT_EQ(written(*con, "Block Codes"), std::to_string(summary.rows["KOREL_BLOCK"]));
    }
    testdb::resetIntermediate();
    rt::Transaction x;
    testdb::connectIntermediate(x);
    std::string error;
    ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
    x.disconnect();
    {
        SCOPED_TRACE("held past the busy timeout: the run stops, and the next run, once it is let go, converges");
        faults::Limits limits(5, 5, 1);
        faults::FileHolder other(testdb::sqliteFile("T4RXport"), 4);
        ASSERT_TRUE(other.held());
        auto first = newConsole(true);
        run(true, *first);
        EXPECT_EQ(dialogs.boxes.back().text,
                  "Export School and Village data over.\n1 table failed. 79 tables were not started.\n" + heldReason());
        EXPECT_EQ(written(*first, "Block Codes"), "0");
        other.wait();
        auto second = newConsole(true);
        run(true, *second);
        EXPECT_EQ(dialogs.boxes.back().text, clean);
        EXPECT_EQ(written(*second, "Block Codes"), std::to_string(summary.rows["KOREL_BLOCK"]));
        EXPECT_EQ(written(*second, "Village Codes"), std::to_string(summary.rows["KOREL_VILLAGE"]));
    }
}

TEST_F(TransferFaults, AFileTakenInTheMiddleIsReportedAsInUseNotAsAMissingTable) {
    faults::Limits limits(5, 5, 1);
    ASSERT_NO_FATAL_FAILURE(prepare(testdb::sqliteState()));
    auto con = newConsole(true);
    std::unique_ptr<faults::FileHolder> other;
    // Once the first table is done, another program takes the file.
    con->onText = [&](std::string_view control, const std::string& text) {
        if (control == "st_pipe" && text == "p_zup_block_Codes_todb_m_2k6" && !other)
            other = std::make_unique<faults::FileHolder>(testdb::sqliteFile("T4RXport"), 60);
    };
    run(true, *con);
    ASSERT_TRUE(other && other->held());
    EXPECT_EQ(written(*con, "District Info."), std::to_string(summary.districts.size()));
    ASSERT_EQ(con->pipeErrors.size(), 1u);
    EXPECT_EQ(con->pipeErrors[0], (std::pair<int, std::string>{-9, "p_zup_block_Codes_todb_m_2k6"}));
    auto line = std::find(con->messages.begin(), con->messages.end(),
                          "Error in exporting Block Codes : p_zup_block_Codes_todb_m_2k6");
    ASSERT_NE(line, con->messages.end());
    ASSERT_NE(line + 1, con->messages.end());
    EXPECT_NE(line[1].find("database is locked"), std::string::npos) << line[1];
    EXPECT_EQ(line[1].find("does not exist"), std::string::npos) << line[1];
    EXPECT_EQ(countOf(con->messages, "\tNot started: " + heldReason()), kTables - 2);
}

// A full disk and a read-only file fail every later write the same way: the run meets them once,
// with the database's words, lists the rest as not started with the one reason, and leaves nothing
// beside the file.
TEST_F(TransferFaults, AFullDiskOrAReadOnlyFileIsMetOnceWithItsReason) {
    faults::Limits limits(5, 5, 1);
    ASSERT_NO_FATAL_FAILURE(prepare(testdb::sqliteState()));
    const std::string file = testdb::sqliteFile("T4RXport");
    struct Case {
        const char* name;
        const char* words; // the database's own, on the first failure
        std::string reason;
    } cases[] = {
        {"read-only file", "attempt to write a readonly database",
         "The intermediate database " + file + " is read-only: it cannot be written."},
        {"full disk", "database or disk is full",
         "The intermediate database " + file + " cannot grow: its disk is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<faults::SmallDisk> disk;
        std::unique_ptr<faults::ReadOnlyFile> readOnly;
        std::string lies = file; // where the file and its journals lie during the run
        if (c.reason.find("full") != std::string::npos) {
            disk = std::make_unique<faults::SmallDisk>(file, 200 * 1024);
            if (!disk->held()) GTEST_SKIP() << "a small file system cannot be mounted here (root only)";
            lies = disk->movedTo();
        } else {
            readOnly = std::make_unique<faults::ReadOnlyFile>(file);
            if (!readOnly->held()) GTEST_SKIP() << "the file cannot be made read-only here";
        }
        auto con = newConsole(true);
        double took = run(true, *con);
        EXPECT_LT(took, 30.0);
        long said = std::count_if(con->messages.begin(), con->messages.end(), [&](const std::string& m) {
            return m.find(c.words) != std::string::npos;
        });
        EXPECT_EQ(said, 1) << "the fault is met once";
        auto first = std::find(con->messages.begin(), con->messages.end(), "\tNot started: " + c.reason);
        ASSERT_NE(first, con->messages.end());
        // From the first table not started on, every table is one.
        long after = 0;
        for (auto m = first; m != con->messages.end(); ++m)
            if (m->rfind("\tNot started: ", 0) == 0) {
                EXPECT_EQ(*m, "\tNot started: " + c.reason);
                ++after;
            } else if (m->rfind("\t", 0) == 0) ADD_FAILURE() << "tried after the fault: " << *m;
        EXPECT_GT(after, 0);
        ASSERT_FALSE(dialogs.boxes.empty());
        const std::string& box = dialogs.boxes.back().text;
        // The table that met the fault failed; those after it were not started, counted apart.
        if (readOnly) {
            EXPECT_EQ(box, "Export School and Village data over.\n1 table failed. 79 tables were not started.\n" +
                               c.reason);
        } else { // the disk fills part of the way through; the tables no library holds fail before
            const std::string head = con->title + " over.\n", tail = " tables were not started.\n" + c.reason;
            ASSERT_TRUE(box.rfind(head, 0) == 0 && box.size() > head.size() + tail.size() &&
                        box.compare(box.size() - tail.size(), tail.size(), tail) == 0)
                << box;
            EXPECT_TRUE(std::regex_match(box.substr(head.size(), box.size() - head.size() - tail.size()),
                                         std::regex("[0-9]+ tables failed\\. [0-9]+")))
                << box;
        }
        con.reset();
        if (disk) {
            // The log holds the commits of the table that met the full disk, and the file cannot grow
            // to take them in until there is room: the file and its log stay sound together.
            rt::Transaction x;
            testdb::connectIntermediate(x);
            std::vector<rt::Value> check;
            x.selectInto("PRAGMA integrity_check", {}, check);
            ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
            EXPECT_EQ(check[0].text(), "ok");
            EXPECT_EQ(rows(x, "korel_district"), static_cast<long>(summary.districts.size()));
            continue;
        }
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(lies + suffix)) << suffix << " beside the file";
    }
}

TEST_F(TransferFaults, ADataSourceWhoseFileIsNotThereRunsNothingAndMakesNoFile) {
    ASSERT_NO_FATAL_FAILURE(prepare(testdb::sqliteState()));
    const std::string file = testdb::sqliteFile("T4RXport");
    for (bool isExport : {true, false}) {
        SCOPED_TRACE(isExport ? "export" : "import");
        std::filesystem::remove(file);
        auto con = newConsole(isExport);
        run(isExport, *con);
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, "Unable to connect to Destination database.  Terminating upload data process.\n\n"
                                         "The data source T4RXport names the database file " + file +
                                             ", which is not there. Nothing was changed; put the file in place (or "
                                             "correct the data source) and try again.");
        EXPECT_EQ(con->text("st_mess"), "Destination connection failed");
        EXPECT_TRUE(con->log.empty());
        EXPECT_TRUE(con->messages.empty());
        EXPECT_EQ(con->createTablesCalls, 0);
    }
}

// The state's server on each of its reaches.
class ServerTransferFaults : public TransferFaults, public ::testing::WithParamInterface<testdb::StateDatabase> {};

TEST_P(ServerTransferFaults, AFrozenStateServerEndsTheRunWithinTheStatementTimeout) {
    faults::Limits limits(5, 2, 1); // before the state's connection: its watch takes the statement timeout
    ASSERT_NO_FATAL_FAILURE(prepare(GetParam()));
    if (IsSkipped()) return;
    int backend = faults::backendPid(orcl);
    ASSERT_GT(backend, 0);
    auto con = newConsole(true);
    double took;
    {
        faults::Freeze freeze(backend, std::chrono::seconds(40));
        ASSERT_TRUE(freeze.frozen());
        took = run(true, *con);
    }
    const std::string reason = "The database server of STATE_PG did not answer within 2 seconds (statement_timeout); "
                               "the connection to it was closed.";
    EXPECT_LT(took, 15.0);
    ASSERT_EQ(con->pipeErrors.size(), 1u);
    EXPECT_EQ(con->pipeErrors[0].first, -8); // the source failed
    EXPECT_EQ(countOf(con->messages, "\tNot started: " + reason), kTables - 1);
    EXPECT_EQ(dialogs.boxes.back().text,
              "Export School and Village data over.\n1 table failed. 78 tables were not started.\n" + reason);
    EXPECT_EQ(written(*con, "District Info."), "0");
    rt::Transaction x;
    testdb::connectIntermediate(x);
    EXPECT_EQ(rows(x, "korel_district"), 0);
}

TEST_P(ServerTransferFaults, AServerLostInTheMiddleOfATableLeavesNothingReportedDoneThatIsNotAndTellsWhatIsInDoubt) {
    ASSERT_NO_FATAL_FAILURE(prepare(GetParam()));
    if (IsSkipped()) return;
    // The intermediate file gets the year; the state is then emptied to take it back.
    auto ex = newConsole(true);
    run(true, *ex);
    ASSERT_EQ(ex->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo));
    orcl.rollback(); // the export's reads hold their tables until the transaction ends
    testdb::reset(GetParam());
    std::string error;
    ASSERT_TRUE(statedata::createStateTables(orcl, error)) << error;
    int backend = faults::backendPid(orcl);
    rt::Transaction admin;
    testdb::connectState(admin, testdb::postgresState());

    auto im = newConsole(false);
    bool killed = false;
    std::string pipe;
    // After the first commit interval of a table of several, before the next is written.
    im->onRepaint = [&] {
        long total = std::atol(im->text("st_tot").c_str()), written = std::atol(im->text("st_written").c_str());
        if (!killed && total > 100 && written >= 100 && written < total) {
            pipe = im->text("st_pipe");
            killed = faults::terminateBackend(admin, backend);
        }
    };
    run(false, *im);
    ASSERT_TRUE(killed) << admin.SQLErrText;
    const std::string reason = "The connection to STATE_PG was lost.";
    EXPECT_EQ(pipe, "p_zup_enragebycasteall_data_fromdb_2010");
    // The file of this release lacks the older tables (their reads fail), then the loss.
    ASSERT_EQ(im->pipeErrors.size(), static_cast<size_t>(kReleaseOneTwo) + 1);
    EXPECT_EQ(im->pipeErrors.back(), (std::pair<int, std::string>{-9, pipe}));
    const long notStarted = 2; // the groups after it
    EXPECT_EQ(countOf(im->messages, "\tNot started: " + reason), notStarted);
    // The rows of the next interval went with their commit, and no answer came: the server may hold
    // them (had it committed them before it went) or not; the operator is told which they are.
    const std::string doubt = "The answer to the commit of rows 101 to 160 of KOREL_ENRAGEBYCASTE never came: "
                              "those 60 rows may or may not be in the destination.";
    EXPECT_EQ(dialogs.boxes.back().text,
              "Import School and Village data over.\n19 tables failed. 2 tables were not started.\n" + reason + "\n" +
                  doubt);
    EXPECT_EQ(countOf(im->messages, "\t" + doubt), 1);
    EXPECT_EQ(countOf(im->log, "\t" + doubt), 1);
    // What the log says was written is what the server holds: every table before whole, and of the
    // table that met the loss, the interval committed before it.
    EXPECT_EQ(written(*im, "District Info."), std::to_string(summary.districts.size()));
    EXPECT_EQ(rows(admin, "korel_district"), static_cast<long>(summary.districts.size()));
    EXPECT_EQ(written(*im, "Block Codes"), std::to_string(summary.rows["KOREL_BLOCK"]));
    EXPECT_EQ(rows(admin, "korel_block"), summary.rows["KOREL_BLOCK"]);
    EXPECT_EQ(written(*im, "Enr. by Age(G,C,T,O,M Caste) "), "100");
    EXPECT_EQ(rows(admin, "korel_enragebycaste"), 100);
}

INSTANTIATE_TEST_SUITE_P(Reaches, ServerTransferFaults, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
