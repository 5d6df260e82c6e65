// The table-driven export and import against a recording console: what the operator sees and
// what the log holds, line by line. No definition is on the library list here, so every start
// fails the way a missing definition does; the copies themselves are in round_trip_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/uo_pipe.h"
#include "support/recording_console.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "support/testdb.h"
#include "transfers/tabled/register.h"
#include "transfers/tabled/run.h"

namespace {


class TableTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        testdb::reset(testdb::sqliteState());
        testdb::resetIntermediate();
        rt::LibraryList::instance().clear();
        testdb::connectState(orcl, testdb::sqliteState());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        console.orcl = &orcl;
        console.district = std::nullopt;
        console.texts["ddlb_block"] = "0000 - All Districts  ";
        rt::setDialogs(&dialogs);
        console::setW_xport(&console);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
    }
    void run(const tabled::Direction& d) { tabled::run(d, console); }

    rt::Transaction orcl;
    RecordingConsole console;
    rt::ScriptedDialogs dialogs;
};

// The numbers in the status texts "Exporting <caption> <n> of 76", in order.
std::vector<int> statusNumbers(const RecordingConsole& c, std::string_view verb) {
    // Example: in "Importing Enrolment (1-8) 16 of 76" the tail " of 76" starts at 28 and the
    // blank before the number is at 25, so two characters from 26 give 16. The digits in the
    // caption are not touched.
    std::vector<int> out;
    for (const std::string& s : c.history("st_mess")) {
        if (s.rfind(verb, 0) != 0) continue;
        size_t of = s.rfind(" of 76");
        // The closing status "Exporting of Data over. 77 tables failed." starts with the verb too
        // but carries no entry number, so it is passed over.
        if (of == std::string::npos) continue;
        // The search starts at the last digit, one before the tail, as the tail itself begins with
        // a blank and would be found first.
        size_t blank = s.rfind(' ', of - 1);
        out.push_back(std::stoi(s.substr(blank + 1, of - blank - 1)));
    }
    return out;
}

TEST_F(TableTransferTest, AFailedConnectionEndsBeforeTheTablesAndSaysWhy) {
    // A folder where the intermediate database file should be: the driver cannot open it.
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
    run(tabled::exportDirection());
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));

    EXPECT_EQ(console.text("st_mess"), "Destination connection failed");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Unable to connect to Destination database.  Terminating upload data "
                                          "process.\n\n", 0), 0u) << dialogs.boxes[0].text;
    EXPECT_GT(dialogs.boxes[0].text.size(), 80u) << "the driver's reason follows the message";
    EXPECT_TRUE(console.log.empty());
    EXPECT_TRUE(console.messages.empty());
    EXPECT_EQ(console.createTablesCalls, 0);
    // Locked at the start and left so.
    EXPECT_EQ(console.enabling("ddlb_blk"), std::vector<bool>{false});
    EXPECT_EQ(console.enabling("ddlb_block"), std::vector<bool>{false});
}

TEST_F(TableTransferTest, EveryFailedStartIsReportedInTheListTheLogAndTheEnd) {
    run(tabled::exportDirection());

    EXPECT_EQ(console.createTablesCalls, 1);
    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_EQ(console.xportDbs[0]->DBMS, "ODBC");
    EXPECT_EQ(console.xportDbs[0]->Database, "\\Korel\\T4rXport\\T4rXport.Db");
    EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4rXport'");
    EXPECT_TRUE(console.xportDbs[0]->connected());

    // 76 tables and the all-castes group, each explained by the console's error box.
    ASSERT_EQ(console.pipeErrors.size(), 77u);
    EXPECT_EQ(console.pipeErrors[1], std::make_pair(-1, std::string("p_zup_block_Codes_todb_m_2k6")));
    EXPECT_EQ(console.pipeErrors[76].second, "p_zup_enragebycaste_data_todb_2010");

    ASSERT_GE(console.log.size(), 4u);
    EXPECT_EQ(console.log[0], "District Name : 0000 - All Districts");
    EXPECT_EQ(console.log[1], "Error in exporting District Info. : p_zup_district_Codes_todb_m_2k6");
    EXPECT_EQ(console.log[2].substr(0, 1), "\t") << "the pipeline's reason";
    EXPECT_EQ(console.log[3], "District Info.\tRead : 0\tWritten : 0");
    EXPECT_EQ(console.log.back(), "77 tables failed.");
    // Every table's line is in the log once, in table order, with the group's line after them.
    std::vector<std::string> countLines;
    for (const std::string& l : console.log)
        if (l.find("\tRead : ") != std::string::npos) countLines.push_back(l);
    ASSERT_EQ(countLines.size(), 77u);
    EXPECT_EQ(countLines[29], "Population Data (Including minority)\tRead : 0\tWritten : 0");
    EXPECT_EQ(countLines[75], "Supp. Variables Desc.\tRead : 0\tWritten : 0");
    EXPECT_EQ(countLines[76], "Enr. by Age(All Caste) : \tRead : 0\tWritten : 0");

    // The message list holds the same lines as the log, but not the district line and the end.
    std::vector<std::string> logBody(console.log.begin() + 1, console.log.end() - 1);
    EXPECT_EQ(console.messages, logBody);
    EXPECT_NE(std::find(console.messages.begin(), console.messages.end(),
                        "Error in Exporting Enrolment by Age by Caste : All Castes "),
              console.messages.end());

    EXPECT_EQ(console.text("st_mess"), "Exporting of Data over. 77 tables failed.");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[0].text, "Export School and Village data over.\n77 tables failed.");
    EXPECT_EQ(dialogs.boxes[0].icon, rt::Icon::Exclamation);
    // Locked during the run, free again before the box.
    EXPECT_EQ(console.enabling("ddlb_blk"), (std::vector<bool>{false, true}));
    EXPECT_EQ(console.enabling("ddlb_block"), (std::vector<bool>{false, true}));
    EXPECT_TRUE(dialogs.runs.empty());
}

TEST_F(TableTransferTest, LevelOnePassesOverTheNineToTwelveEntriesOfBothDirections) {
    // all holds 1 to 76; levelOne lacks eight of them and holds 68.
    std::vector<int> all(76);
    for (int i = 0; i < 76; ++i) all[i] = i + 1;
    std::vector<int> levelOne;
    for (int n : all)
        if (n != 17 && n != 19 && n != 21 && n != 23 && n != 25 && n != 29 && n != 36 && n != 38)
            levelOne.push_back(n);
    // The cases refer to the two vectors above instead of copying them, so the vectors must
    // outlive the loop.
    struct Case {
        const tabled::Direction& dir;
        const char* verb;
        int level;
        const std::vector<int>& numbers;
    } cases[] = {{tabled::exportDirection(), "Exporting ", 1, levelOne},
                 {tabled::exportDirection(), "Exporting ", 2, all},
                 {tabled::importDirection(), "Importing ", 2, all},
                 {tabled::importDirection(), "Importing ", 1, levelOne}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + "level " + std::to_string(c.level));
        // The console is assigned in place, so the global pointer set in SetUp stays valid, but
        // the new one does not know the state connection yet.
        console = RecordingConsole{};
        console.orcl = &orcl;
        console.level = c.level;
        run(c.dir);
        EXPECT_EQ(statusNumbers(console, c.verb), c.numbers);
        // The extra failure is the enrolment by age group, which runs at both levels: 69 failures
        // at level 1 and 77 at level 2.
        EXPECT_EQ(console.pipeErrors.size(), c.numbers.size() + 1);
    }
    // The status line jumps over the entries passed over; entry 27 runs at level 1 as well (last case).
    auto st = console.history("st_mess");
    auto at = std::find(st.begin(), st.end(), "Importing Enrolment (1-8) 16 of 76");
    ASSERT_NE(at, st.end());
    EXPECT_EQ(*(at + 1), "Importing Enr. Medium (1-8) 18 of 76");
    EXPECT_NE(std::find(st.begin(), st.end(), "Importing Disability (9-12) 27 of 76"), st.end());
}

TEST_F(TableTransferTest, OptionalGroupsRunAsTheirBoxesAreTicked) {
    // An unticked caste box does not drop its group but selects the definition for all castes
    // together. The supplementary variables and the attendance are left out when their boxes are
    // not ticked. The totals follow: 76 + 1 = 77 failures with nothing ticked, 76 + 3 = 79 with
    // all three.
    struct Case {
        const tabled::Direction& dir;
        std::set<std::string> ticked;
        std::vector<std::string> pipes;  // the definitions started after the 76 tables
        std::vector<std::string> labels; // the heads of their log lines
        // The export ends with a closing status that gives the number of failures; the import
        // leaves the text of its last group standing.
        std::string lastStatus;
    } cases[] = {
        {tabled::exportDirection(),
         {},
         {"p_zup_enragebycaste_data_todb_2010"},
         {"Enr. by Age(All Caste) : "},
         "Exporting of Data over. 77 tables failed."},
        {tabled::exportDirection(),
         {"cbx_enragebycaste", "cbx_suppvar", "cbx_attendance"},
         {"p_zup_enragebycasteall_data_todb_2010", "p_zup_suppvarentry_data_todb_2010",
          "p_zup_attendance09_data_todb_2010"},
         {"Enr. by Age(G,C,T,O,M Caste) : ", "Supp Var Data : ", "Attendance Data : "},
         "Exporting of Data over. 79 tables failed."},
        {tabled::importDirection(),
         {},
         {"p_zup_enragebycaste_data_fromdb_2010"},
         {"Enr. by Age(All Caste) "},
         "Importing Enrolment by Age by Caste : All"},
        {tabled::importDirection(),
         {"cbx_enragebycaste", "cbx_attendance"},
         {"p_zup_enragebycasteall_data_fromdb_2010", "p_zup_attendance09_data_fromdb_2010"},
         {"Enr. by Age(G,C,T,O,M Caste) ", "Attendance Data"},
         "Importing Attendance Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastStatus);
        console = RecordingConsole{};
        console.orcl = &orcl;
        console.ticked = c.ticked;
        run(c.dir);
        auto pipes = console.history("st_pipe");
        // The size is asserted before the iterators are moved on by 76, which would otherwise run
        // past the end of a shorter history.
        ASSERT_EQ(pipes.size(), 76 + c.pipes.size());
        EXPECT_EQ(std::vector<std::string>(pipes.begin() + 76, pipes.end()), c.pipes);
        std::vector<std::string> labels;
        for (const std::string& l : console.log)
            if (size_t at = l.find("\tRead : "); at != std::string::npos) labels.push_back(l.substr(0, at));
        ASSERT_EQ(labels.size(), 76 + c.labels.size());
        EXPECT_EQ(std::vector<std::string>(labels.begin() + 76, labels.end()), c.labels);
        EXPECT_EQ(console.text("st_mess"), c.lastStatus);
    }
}

TEST_F(TableTransferTest, ImportWritesItsOwnTexts) {
    console.title = "Import School and Village data";
    run(tabled::importDirection());
    auto st = console.history("st_mess");
    ASSERT_GE(st.size(), 3u);
    EXPECT_EQ(st[0], "Connecting to destination database...");
    EXPECT_EQ(st[2], "Importing Block Codes 2 of 76");
    EXPECT_EQ(console.log[1], "Error in importing District Info. : p_zup_district_Codes_Fromdb_m_2k6");
    EXPECT_NE(std::find(console.log.begin(), console.log.end(),
                        "Population Data (Including Minority)\tRead : 0\tWritten : 0"),
              console.log.end());
    EXPECT_EQ(console.createTablesCalls, 0) << "the import creates no tables";
    EXPECT_EQ(console.caste, 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Import School and Village data over.\n77 tables failed.");
}

TEST_F(TableTransferTest, ShutdownEndsTheRunWithoutAMessageUnlessItCannotStart) {
    console.ticked = {"cbx_shutdown"};
    run(tabled::exportDirection());
    ASSERT_EQ(dialogs.runs.size(), 1u);
    EXPECT_EQ(dialogs.runs[0], std::make_pair(std::string("ShutDown.Exe -s"), 0));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(console.enabling("ddlb_blk"), std::vector<bool>{false}) << "the lists stay locked";
    EXPECT_EQ(console.enabling("ddlb_block"), std::vector<bool>{false});
    EXPECT_EQ(console.log.back(), "77 tables failed.") << "the log tells what the screen no longer can";

    console = RecordingConsole{};
    console.orcl = &orcl;
    console.ticked = {"cbx_shutdown"};
    dialogs.runResult = -1;
    run(tabled::exportDirection());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find("ShutDown.Exe -s could not be started."), std::string::npos);
    EXPECT_EQ(console.enabling("ddlb_blk"), (std::vector<bool>{false, true}));
}

// A probe under the name of entry 1: copies the rows whose CASTEID is the caste id given, or 9 when
// the caste id is null.
std::string casteProbe(const std::string& name, bool isExport) {
    // The definition is returned as text, so the engine has to parse it as it does a stored one.
    // Connections and table names change sides with the direction.
    rt::pipe::Definition d;
    d.name = name;
    d.sourceConnect = isExport ? "Oracle86" : "T4rxport";
    d.destinationConnect = isExport ? "T4rxport" : "Oracle86";
    d.sourceTable = isExport ? "KOREL_CASTEPROBE" : "korel_casteprobe";
    d.destinationTable = d.keyname = isExport ? "korel_casteprobe" : "KOREL_CASTEPROBE";
    d.source = {{"decimal", "id", "NUMBER(2,0)", true, false, {}, {}},
                {"decimal", "casteid", "NUMBER(2,0)", false, true, {}, {}}};
    d.destination = {{"decimal", "id", "numeric(2,0)", true, false, "0", {}},
                     {"decimal", "casteid", "numeric(2,0)", false, true, {}, {}}};
    d.retrieval.table = "korel_casteprobe";
    d.retrieval.columns = {"korel_casteprobe.id", "korel_casteprobe.casteid"};
    // A caste id of 0 selects the row with CASTEID 0; a null becomes 9 and selects the row with 9.
    // The id that arrives therefore tells which value the run passed.
    d.retrieval.where = {{"\"KOREL_CASTEPROBE\".\"CASTEID\"", "=", "Nvl( :TCasteId, 9 )", nullptr, ""}};
    // The filter uses only the caste id, but the year and the district are declared before it to
    // keep it in third place, where the run gives it.
    d.arguments = {{"TYear", "String"}, {"TDistCd", "String"}, {"TCasteId", "Number"}};
    d.retrieval.args = {{"TYear", "string"}, {"TDistCd", "string"}, {"TCasteId", "number"}};
    return rt::pipe::writeDefinition(d);
}

// Entry 1 of both directions, the district codes, copied by the caste probe; the other entries
// fail for want of a definition.
struct ProbedDirection {
    const tabled::Direction& dir;
    const char* name; // entry 1's definition
};
const ProbedDirection kProbed[] = {{tabled::exportDirection(), "p_zup_district_Codes_todb_m_2k6"},
                                   {tabled::importDirection(), "p_zup_district_Codes_Fromdb_m_2k6"}};

// The probe's table on both sides (rows of caste 0 and 9 on the source), its definition alone on
// the library list; returns the destination.
rt::Transaction& probeFirstEntry(const ProbedDirection& p, rt::Transaction& orcl, rt::Transaction& x) {
    testdb::connectIntermediate(x);
    rt::Transaction& from = p.dir.isExport ? orcl : x;
    rt::Transaction& to = p.dir.isExport ? x : orcl;
    testdb::exec(from, "DROP TABLE IF EXISTS korel_casteprobe;\n"
                       "CREATE TABLE korel_casteprobe (id NUMERIC(2,0) PRIMARY KEY, casteid NUMERIC(2,0));\n"
                       "INSERT INTO korel_casteprobe VALUES (1, 0);\n"
                       "INSERT INTO korel_casteprobe VALUES (2, 9);\n");
    testdb::exec(to, "DROP TABLE IF EXISTS korel_casteprobe;\n"
                     "CREATE TABLE korel_casteprobe (id NUMERIC(2,0) PRIMARY KEY, casteid NUMERIC(2,0));\n");
    rt::LibraryList::instance().clear();
    auto lib = std::make_shared<rt::Library>("probe");
    lib->addDefinition(p.name, casteProbe(p.name, p.dir.isExport));
    rt::LibraryList::instance().append(lib);
    return to;
}

// The export gives its tables a null caste id, the import the caste id 0.
TEST_F(TableTransferTest, TablesReceiveANullCasteIdInTheExportAndZeroInTheImport) {
    const char* copiedId[] = {"2", "1"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kProbed[i].name);
        rt::Transaction x;
        rt::Transaction& to = probeFirstEntry(kProbed[i], orcl, x);
        console = RecordingConsole{};
        console.orcl = &orcl;
        run(kProbed[i].dir);
        EXPECT_EQ(console.log[1], "District Info.\tRead : 1\tWritten : 1");
        std::vector<rt::Value> into;
        to.selectInto("SELECT id FROM korel_casteprobe", {}, into);
        ASSERT_EQ(to.SQLCode, 0) << to.SQLErrText;
        EXPECT_EQ(into[0].text(), copiedId[i]);
    }
}

// Between two tables the export shows "0" in the counters, while the import keeps the finished
// table's counts until the next table's start sets them to "0".
TEST_F(TableTransferTest, BetweenTablesTheExportShowsZeroAndTheImportKeepsTheCounts) {
    for (const ProbedDirection& p : kProbed) {
        SCOPED_TRACE(p.name);
        rt::Transaction x;
        probeFirstEntry(p, orcl, x);
        console = RecordingConsole{};
        console.orcl = &orcl;
        console::setW_xport(&console);
        // What the counters show when the next table is named, before its start.
        std::vector<std::string> shown;
        console.onText = [&](std::string_view control, const std::string& text) {
            if (control == "st_pipe" && text == p.dir.entries[1].name)
                shown = {console.text("st_read"), console.text("st_written"), console.text("st_error")};
        };
        run(p.dir);
        EXPECT_EQ(console.log[1], "District Info.\tRead : 1\tWritten : 1");
        EXPECT_EQ(shown, (std::vector<std::string>{p.dir.isExport ? "0" : "1", p.dir.isExport ? "0" : "1", "0"}));
    }
}

} // namespace

namespace {

// The console finds the two events on the library list by the names Proceed triggers.
TEST(TableTransferEvents, AreOnTheLibraryUnderTheNamesProceedTriggers) {
    // A local list keeps the process's list out of the test.
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    tabled::registerObjects(*lib);
    list.append(lib);
    const console::TransferEvent* up = list.find<console::TransferEvent>("Ue_Upload_Data_ToDb_2k6");
    const console::TransferEvent* down = list.find<console::TransferEvent>("Ue_Download_Data_FromDb_2k6");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // The library holds the event as a function pointer, so the found entry is dereferenced and
    // compared with the function's address.
    EXPECT_EQ(*up, &tabled::ue_upload_data_todb_2k6);
    EXPECT_EQ(*down, &tabled::ue_download_data_fromdb_2k6);
}

} // namespace
