// The fixed-stage school imports against a recording console: the question (No ends the run at
// once), the stage texts, counts and totals, the lines of failed stages, the connection failure,
// and the names the console finds them by.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/uo_pipe.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/library.h"
#include "school_export/stage_probe.h"
#include "support/testdb.h"
#include "support/recording_console.h"
#include "transfers/school_import/register.h"
#include "transfers/school_import/school_import.h"

namespace {

using stages::Transfer;
using Texts = std::vector<std::string>;

// The 26 stages as the operator meets them: the status text of the event Proceed starts (without
// its counter) and of the second event, the definition the first starts, the line of a failed stage.
struct Expected {
    // Kept without its counter because statuses() adds " n/26" from the row's position, so the
    // first row is expected as "Appending District codes 1/26". In the first seven rows this text
    // differs from plain; from "Importing Cycle data" on the two are the same.
    const char* staged;
    const char* plain;
    // Has to end in "_m": pipelines() cuts the last two characters, whatever they are, to get the
    // name the second event starts.
    const char* pipeline;
    // Written out for each row because it can't be built from staged: "Importing Building
    // Equipment data" fails as "Error in Importing building equipment data", and the age stage as
    // "enrolage data".
    const char* errorLine;
};
// The order of the rows is the order of the run, and the tests count on it. Row i is stage i + 1,
// rows 0 to 6 are the code tables, and row 9 is the master data that is looked up in Korel_Master.
// A row moved or inserted shifts the counters and the stage numbers given to the probes.
const Expected kStages[26] = {
    {"Appending District codes", "downloading District codes", "p_zup_district_codes_fromdb_m",
     "Error in Appending District codes"},
    {"Appending Block codes", "downloading Block codes", "p_zup_block_codes_fromdb_m", "Error in Appending Block codes"},
    {"Appending village codes", "downloading village codes", "p_zup_village_codes_fromdb_m",
     "Error in Appending village codes"},
    {"Appending cluster codes", "downloading cluster codes", "p_zup_cluster_codes_fromdb_m",
     "Error in Appending cluster codes"},
    {"Appending school codes", "downloading school codes", "p_zup_school_codes_fromdb_m",
     "Error in Appending school codes"},
    {"Appending habitation codes", "downloading habitation codes", "p_zup_habitation_codes_fromdb_m",
     "Error in Appending habitation codes"},
    {"Appending panchayat codes", "downloading panchayat codes", "p_zup_panchayat_codes_fromdb_m",
     "Error in Appending panchayat codes"},
    {"Importing Cycle data", "Importing Cycle data", "p_zup_cycle_data_fromdb_m", "Error in Importing Cycle data"},
    {"Importing Key variables data", "Importing Key variables data", "p_zup_keyvar_data_fromdb_m",
     "Error in Importing Key variables data"},
    {"Importing Master data", "Importing Master data", "p_zup_master_data_fromdb_m", "Error in Importing Master data"},
    {"Importing Building Equipment data", "Importing Building Equipment data", "p_zup_bldeqp_data_fromdb_m",
     "Error in Importing building equipment data"},
    {"Importing Teachers data", "Importing Teachers data", "p_zup_teacher_data_fromdb_m",
     "Error in Importing teachers data"},
    {"Importing Enrolment data", "Importing Enrolment data", "p_zup_enrolment_data_fromdb_m",
     "Error in Importing enrolment data"},
    {"Importing Total Enrolment data", "Importing Total Enrolment data", "p_zup_totenrolment_data_fromdb_m",
     "Error in Importing total enrolment data"},
    {"Importing Enrolment by medium of instruction data", "Importing Enrolment by medium of instruction data",
     "p_zup_enrmedinstr_data_fromdb_m", "Error in Importing Enrolment by medium of instruction data"},
    {"Importing Examination result data", "Importing Examination result data", "p_zup_examresult_data_fromdb_m",
     "Error in Importing examination result data"},
    {"Importing Enrolment by Age data", "Importing Enrolment by Age data", "p_zup_enrolage_data_fromdb_m",
     "Error in Importing enrolage data"},
    {"Importing New Addmission data", "Importing New Addmission data", "p_zup_newadd_data_fromdb_m",
     "Error in Importing New addmission data"},
    {"Importing Repeaters data", "Importing Repeaters data", "p_zup_repeaters_data_fromdb_m",
     "Error in Importing repeaters data"},
    {"Importing Disability data", "Importing Disability data", "p_zup_disability_data_fromdb_m",
     "Error in Importing disability data"},
    {"Importing Total Disability data", "Importing Total Disability data", "p_zup_totdisability_data_fromdb_m",
     "Error in Importing total disability data"},
    {"Importing Primary Incentives data", "Importing Primary Incentives data", "p_zup_pincentives_data_fromdb_m",
     "Error in Importing primary incentives data"},
    {"Importing Total Primary Incentives data", "Importing Total Primary Incentives data",
     "p_zup_totpincentives_data_fromdb_m", "Error in Importing total primary incentives data"},
    {"Importing Upper Primary Incentives data", "Importing Upper Primary Incentives data",
     "p_zup_uincentives_data_fromdb_m", "Error in Importing upper primary incentives data"},
    {"Importing Total Upper Primary Incentives data", "Importing Total Upper Primary Incentives data",
     "p_zup_totuincentives_data_fromdb_m", "Error in Importing total upper primary incentives data"},
    {"Importing Population data", "Importing Population data", "p_zup_population_data_fromdb_m",
     "Error in Importing population data"},
};

// The status line of a run: the connection, the stages' texts, then the end.
Texts statuses(bool staged, const std::string& end) {
    Texts out{"Connecting to source database..."};
    for (int i = 0; i < 26; ++i)
        out.push_back(staged ? std::string(kStages[i].staged) + " " + std::to_string(i + 1) + "/26" : kStages[i].plain);
    // The end is pushed even when it is empty, so the list has 28 entries for either event: one
    // for the connection, 26 for the stages and one for the end. An empty end stands for a status
    // line that was cleared after a run without failures.
    out.push_back(end);
    return out;
}

// The definitions started: the first event's names, the second's without their final "_m".
Texts pipelines(bool staged) {
    Texts out;
    for (const Expected& e : kStages) {
        // With staged false "p_zup_cycle_data_fromdb_m" becomes "p_zup_cycle_data_fromdb".
        std::string name = e.pipeline;
        out.push_back(staged ? name : name.substr(0, name.size() - 2));
    }
    return out;
}

// Adds the title to the console of the base fixture. The completion box and the connection failure
// are expected under exactly this title, while the question puts "V A N U @ S - " in front of it.
class SchoolImportTest : public probe::StageFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, so the title is put on the console as the base leaves it.
        probe::StageFixture::SetUp();
        console.title = "Import School and Village data";
    }
};

TEST_F(SchoolImportTest, NoToTheQuestionEndsTheRunAtOnce) {
    // Both events go through the same checks by function pointer, since the question has to be the
    // same for either.
    for (auto ev : {&school_import::ue_download_school_data_fromdb_m, &school_import::ue_download_school_data_fromdb}) {
        // A new console replaces what SetUp or the previous pass left, so the connection, year and
        // title have to be given again. The boxes are emptied for the same reason: otherwise the
        // second pass would count two.
        console = RecordingConsole{};
        console.orcl = &orcl;
        // With no year the question still has its quotes and shows year "".
        console.year = "";
        console.title = "Import School and Village data";
        dialogs.boxes.clear();
        // Answers are button numbers: 1 is Yes and 2 is No.
        dialogs.answers = {2};
        ev(console);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const rt::MessageBoxCall& q = dialogs.boxes[0];
        EXPECT_EQ(q.title, "V A N U @ S - Import School and Village data");
        EXPECT_EQ(q.text, "Are you sure to import school data for year \"\"?");
        EXPECT_EQ(q.icon, rt::Icon::Question);
        EXPECT_EQ(q.buttons, rt::Buttons::YesNo);
        EXPECT_EQ(q.defaultButton, 2);
        // Neither a status text nor a connection may appear, which shows that the question comes
        // before "Connecting to source database...".
        EXPECT_TRUE(console.textHistory.empty());
        EXPECT_TRUE(console.xportDbs.empty());
    }
}

TEST_F(SchoolImportTest, YesRunsTheStagesWithTheirTextsCountsAndTotals) {
    const Transfer& t = school_import::stagedImport();
    // The probes have to be laid before the event runs, and probe::rowsOf gives the rows to expect
    // from each of them.
    probes(t);
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);

    // Asserted, not just expected, because the lines below index both boxes: the question first,
    // the completion second.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, "Are you sure to import school data for year \"2009-10\"?");
    EXPECT_EQ(dialogs.boxes[1].title, "Import School and Village data");
    EXPECT_EQ(dialogs.boxes[1].text, "Importing of school data for year '2009-10' completed.");
    // One connection serves all 26 stages.
    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_EQ(console.xportDbs[0]->Database, "\\Korel\\T4RXport\\T4RXport.Db");
    EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4RXport'");

    // The empty end says that the last stage's text does not stay on the status line after a full
    // success.
    EXPECT_EQ(console.history("st_mess"), statuses(true, ""));
    EXPECT_EQ(console.history("st_pipe"), pipelines(true));
    // Two different figures are built here. The expected totals add the plain probe rows, while
    // the count shown for each of the first seven stages is one higher, so the counts together
    // come to seven more than st_read.
    long read = 0;
    Texts counts;
    for (size_t i = 0; i < 26; ++i) {
        read += probe::rowsOf(i);
        counts.push_back(std::to_string(probe::rowsOf(i) + (i < 7 ? 1 : 0)));
    }
    EXPECT_EQ(console.history("st_tot"), counts) << "the code tables counted whole, on the intermediate database";
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    // Equal to the rows read, because no stage loses a row in this run.
    EXPECT_EQ(console.text("st_written"), std::to_string(read));
    EXPECT_EQ(console.text("st_error"), "0");
    EXPECT_TRUE(console.messages.empty());

    // Reads the target table itself, so the master stage is checked by the rows that arrived and
    // not only by the figures on the console. Index 9 is stage 10, "Importing Master data".
    std::vector<rt::Value> into;
    orcl.selectInto("SELECT COUNT(*) FROM Korel_Master", {}, into);
    // Stops the test before into[0] is used when the query failed.
    ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    EXPECT_EQ(into[0].text(), std::to_string(probe::rowsOf(9)));
}

// Every failed stage, the code-table ones included, leaves its line in the message list and the
// log, and the end says how many failed.
TEST_F(SchoolImportTest, EveryFailedStageLeavesItsLineAndTheEndCountsThem) {
    const Transfer& t = school_import::stagedImport();
    // The stage numbers count from 1. Stages 2 and 9 are expected to fail with -1 and to leave no
    // error table; stages 3, 11 and 12 fail with -10 and leave theirs. Stage 2 is therefore row 1
    // of kStages, the block codes.
    probes(t, {2, 9}, {3, 11, 12});
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);
    // The errors come in stage order, 2, 3, 9, 11, 12, not list by list, so the second entry is
    // already one of the -10 group.
    ASSERT_EQ(console.pipeErrors.size(), 5u);
    EXPECT_EQ(console.pipeErrors[0], std::make_pair(-1, std::string("p_zup_block_codes_fromdb_m")));
    EXPECT_EQ(console.pipeErrors[1], std::make_pair(-10, std::string("p_zup_village_codes_fromdb_m")));
    Texts lines;
    // Lines that begin with a tab are left out, so that only the line of each failed stage
    // remains. rfind with position 0 looks at the start of the text and nowhere else.
    for (const std::string& m : console.messages)
        if (m.rfind("\t", 0) != 0) lines.push_back(m);
    EXPECT_EQ(lines, (Texts{"Error in Appending Block codes", "Error in Appending village codes",
                            "Error in Importing Key variables data", "Error in Importing building equipment data",
                            "Error in Importing teachers data"}));
    // The log has to repeat the message list line by line and then add the closing count, which
    // the message list itself does not get.
    Texts log = console.messages;
    log.push_back("5 stages failed.");
    EXPECT_EQ(console.log, log);
    EXPECT_TRUE(console.shown.count("dw_error"));
    EXPECT_EQ(console.errorTables(), (Texts{"KOREL_VILLAGE", "KOREL_BLDEQP", "KOREL_TEACHER"}));
    // Three, although five stages failed: it matches the stages of the second list, and those that
    // ended with -1 add nothing to it.
    EXPECT_EQ(console.text("st_error"), "3");
    // The same sentence ends both the status line and the box, but a blank joins the count to it
    // on the status line and a line break in the box.
    const std::string end = "Importing of school data for year '2009-10' over.";
    EXPECT_EQ(console.history("st_mess"), statuses(true, end + " 5 stages failed."));
    EXPECT_EQ(dialogs.boxes.back().text, end + "\n5 stages failed.");
    EXPECT_EQ(dialogs.boxes.back().icon, rt::Icon::Exclamation);
}

TEST_F(SchoolImportTest, TheSecondEventShowsNoCountersAndStartsTheFromdbNames) {
    const Transfer& t = school_import::plainImport();
    probes(t);
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb(console);
    EXPECT_EQ(console.history("st_mess"), statuses(false, ""));
    EXPECT_EQ(console.history("st_pipe"), pipelines(false));
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' completed.");

    // Without definitions every stage fails, each with the line of the first event's stage.
    console = RecordingConsole{};
    // The second run needs the connection and the registered console set up again after the
    // replacement. Clearing the library list then takes away the definitions the first run found.
    console.orcl = &orcl;
    console::setW_xport(&console);
    rt::LibraryList::instance().clear();
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb(console);
    // Two messages for each of the 26 stages. The stage's own line comes first, so stage 1 is at
    // index 0 and stage 26 at index 50.
    ASSERT_EQ(console.messages.size(), 52u);
    for (size_t i = 0; i < 26; ++i) EXPECT_EQ(console.messages[2 * i], kStages[i].errorLine);
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' over.\n26 stages failed.");
}

TEST_F(SchoolImportTest, AFailedConnectionEndsTheRunBeforeTheStages) {
    // The connection is closed first so that its file is not in use when it is removed.
    x.disconnect();
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    // A folder in the place of the database file makes the connection fail, since SQLite can't
    // open a folder as a database. Removing the file alone would not do, as opening a missing one
    // can create it.
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);
    // Removed before the checks, so that an assertion that ends the test early can't leave the
    // folder in the way of later tests.
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));
    EXPECT_EQ(console.history("st_mess"),
              (std::vector<std::string>{"Connecting to source database...", "Destination connection failed"}));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].title, "Import School and Village data");
    // Only the start of the text is fixed. What follows it is printed if the check fails.
    EXPECT_EQ(dialogs.boxes[1].text.rfind("Unable to connect to source database.  Terminating download data process.", 0),
              0u)
        << dialogs.boxes[1].text;
    // Nothing was written to the read counter or the clock, so no stage had begun.
    EXPECT_TRUE(console.history("st_read").empty());
    EXPECT_TRUE(console.history("st_time").empty());
}

TEST(SchoolImportEvents, AreOnTheLibraryUnderTheNamesTheConsoleTriggers) {
    // A list of its own, so the shared one that other tests use stays as it is.
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    school_import::registerObjects(*lib);
    list.append(lib);
    // The mixed case is deliberate: names are found whatever their case. find gives a pointer to
    // the registered entry, or null, hence the assertions before the entries are compared with the
    // functions.
    const auto* m = list.find<console::TransferEvent>("Ue_Download_School_Data_FromDb_M");
    const auto* plain = list.find<console::TransferEvent>("ue_download_school_data_fromdb");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*m, &school_import::ue_download_school_data_fromdb_m);
    EXPECT_EQ(*plain, &school_import::ue_download_school_data_fromdb);
}

} // namespace
