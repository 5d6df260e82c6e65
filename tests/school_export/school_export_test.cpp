// The fixed-stage school exports against a recording console: the stage texts, the counts, the
// counters and their totals, the elapsed time, a failed stage in the middle, the connection
// failure, the choice of the 2006-format definitions, and the names the console finds them by.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>

#include "console/uo_pipe.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/library.h"
#include "stage_probe.h"
#include "support/faults.h"
#include "support/testdb.h"
#include "support/recording_console.h"
#include "transfers/school_export/register.h"
#include "transfers/school_export/school_export.h"

namespace {

using stages::Transfer;
using Texts = std::vector<std::string>;

using SchoolExportTest = probe::StageFixture;

// The 26 stages as the operator meets them: caption (without its counter), definition, the line
// of a failed stage, and whether a failed stage shows the refused rows.
struct Expected {
    // The counter is left out because only the numbered events show it; captions() adds it when
    // asked.
    const char* caption;
    // Held with the ending _todb_m, which pipelines() cuts off to make the names of another
    // family.
    const char* pipeline;
    const char* errorLine;
    bool errorRowsCheck;
};
// In running order: the entry at index i is stage i + 1, so stage 12, the teachers, is
// kStages[11]. The tests use both countings, indexes into this table and stage numbers in the
// calls to probes.
const Expected kStages[26] = {
    {"Uploading District codes", "p_zup_district_codes_todb_m", "Error in uploading district codes", true},
    {"Uploading Block codes", "p_zup_block_codes_todb_m", "Error in uploading block codes", true},
    {"Uploading Village codes", "p_zup_village_codes_todb_m", "Error in uploading village codes", true},
    {"Uploading Cluster codes", "p_zup_cluster_codes_todb_m", "Error in uploading cluster codes", true},
    {"Uploading School codes", "p_zup_school_codes_todb_m", "Error in uploading school codes", true},
    {"Uploading Habitation codes", "p_zup_habitation_codes_todb_m", "Error in uploading habitation codes", true},
    {"Uploading Panchayat codes", "p_zup_panchayat_codes_todb_m", "Error in uploading panchayat codes", true},
    {"uploading Cycle data", "p_zup_cycle_data_todb_m", "Error in uploading Cycle data", false},
    {"uploading Key variables data", "p_zup_keyvar_data_todb_m", "Error in uploading Key variables data", true},
    {"uploading Master data", "p_zup_master_data_todb_m", "Error in uploading Master data", true},
    {"uploading Building Equipment data", "p_zup_bldeqp_data_todb_m", "Error in uploading building equipment data",
     false},
    {"uploading Teachers data", "p_zup_teacher_data_todb_m", "Error in uploading teachers data", true},
    {"uploading Enrolment data", "p_zup_enrolment_data_todb_m", "Error in uploading enrolment data", true},
    {"uploading Total Enrolment data", "p_zup_totenrolment_data_todb_m", "Error in uploading total enrolment data",
     true},
    {"uploading Enrolment by medium of instruction data", "p_zup_enrmedinstr_data_todb_m",
     "Error in uploading Enrolment by medium of instruction data", true},
    {"uploading Examination result data", "p_zup_examresult_data_todb_m",
     "Error in uploading examination result data", true},
    {"uploading Enrolment by Age data", "p_zup_enrolage_data_todb_m", "Error in uploading enrolage data", true},
    {"uploading New Addmission data", "p_zup_newadd_data_todb_m", "Error in uploading New addmission data", true},
    {"uploading Repeaters data", "p_zup_repeaters_data_todb_m", "Error in uploading repeaters data", true},
    {"uploading Disability data", "p_zup_disability_data_todb_m", "Error in uploading disability data", true},
    {"uploading Total Disability data", "p_zup_totdisability_data_todb_m", "Error in uploading total disability data",
     true},
    {"uploading Primary Incentives data", "p_zup_pincentives_data_todb_m",
     "Error in uploading primary incentives data", true},
    {"uploading Total Primary Incentives data", "p_zup_totpincentives_data_todb_m",
     "Error in uploading total primary incentives data", true},
    {"uploading Upper Primary Incentives data", "p_zup_uincentives_data_todb_m",
     "Error in uploading upper primary incentives data", true},
    {"uploading Total Upper Primary Incentives data", "p_zup_totuincentives_data_todb_m",
     "Error in uploading total upper primary incentives data", true},
    {"uploading Population data", "p_zup_population_data_todb_m", "Error in uploading population data", true},
};

// The stages of classes 9 to 12 of the 33-stage export, each after the stage of its number.
struct Added {
    // A stage number counted from 1, compared with i + 1 in the loop over kStages.
    int after;
    // The counter repeats the number of the stage before it with an A, and the total stays 26
    // although 33 stages run: 13A/26 comes between 13/26 and 14/26.
    const char* caption; // with its counter
    // Ends in _2k6 already and is expected as it stands for both formats, unlike the names in
    // kStages, which gain that ending only for the newer one.
    const char* pipeline;
    const char* errorLine;
};
// Each number stands here once, so at most one added stage follows a stage. Stage 14 and those
// after 20 have none.
const Added kAdded[7] = {
    {13, "uploading Enrolment (9-12) data 13A/26", "p_zup_enrolment912_data_todb_m_2k6",
     "Error in uploading enrolment(9-12) data"},
    {15, "uploading Enrolment by medium of instruction (9-12) data 15A/26", "p_zup_enrmedinstr912_data_todb_m_2k6",
     "Error in uploading Enrolment by medium of instruction (9-12) data"},
    {16, "uploading Examination result (9-12) data 16A/26", "p_zup_examresult912_data_todb_m_2k6",
     "Error in uploading examination result (9-12) data"},
    {17, "uploading Enrolment by Age (9-12) data 17A/26", "p_zup_enrolage912_data_todb_m_2k6",
     "Error in uploading enrolage (9-12) data"},
    {18, "uploading New Addmission (9-12) data 18A/26", "p_zup_newadd912_data_todb_m_2k6",
     "Error in uploading New addmission (9-12) data"},
    {19, "uploading Repeaters (9-12) data 19A/26", "p_zup_repeaters912_data_todb_m_2k6",
     "Error in uploading repeaters (9-12) data"},
    {20, "uploading Disability (9-12) data 20A/26", "p_zup_disability912_data_todb_m_2k6",
     "Error in uploading disability (9-12) data"},
};

// The status line of a run of the stages: the connection, each caption, the end (empty after a run
// without failures).
Texts statuses(const Texts& captions, const std::string& end = "") {
    // The end is pushed even when empty, because a run without failures clears the line. 26
    // captions therefore make 28 entries.
    Texts out{"Connecting to destination database..."};
    out.insert(out.end(), captions.begin(), captions.end());
    out.push_back(end);
    return out;
}

// With the counter the first entry is "Uploading District codes 1/26"; without it the caption
// stands alone.
Texts captions(bool withCounter) {
    Texts out;
    for (int i = 0; i < 26; ++i)
        out.push_back(std::string(kStages[i].caption) + (withCounter ? " " + std::to_string(i + 1) + "/26" : ""));
    return out;
}

// Swaps the last seven characters, _todb_m, for the family given: p_zup_cycle_data_todb_m with
// _todb becomes p_zup_cycle_data_todb. Every name in kStages must end in _todb_m, or the cut would
// take part of the name itself.
Texts pipelines(std::string_view family) {
    Texts out;
    for (const Expected& e : kStages) {
        std::string name = e.pipeline;
        out.push_back(name.substr(0, name.size() - std::string_view("_todb_m").size()) + std::string(family));
    }
    return out;
}

// The lines of failed starts: each stage's line, then the engine's words on why, on a line of their own.
void expectFailedLines(const Texts& messages, const Texts& lines) {
    // Two messages per failed start, so 26 lines need 52 messages. A wrong count leaves this
    // helper before an index runs past the end, but the calling test goes on.
    ASSERT_EQ(messages.size(), 2 * lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(messages[2 * i], lines[i]);
        // Only the leading tab is checked, since the words after it are the engine's and differ
        // with the cause.
        EXPECT_EQ(messages[2 * i + 1].rfind("\t", 0), 0u) << messages[2 * i + 1];
    }
}

TEST_F(SchoolExportTest, TheStagesShowTheirCaptionsCountsAndTotals) {
    const Transfer& t = school_export::stagedExport();
    // Must come before the event: without the definitions every stage fails, as
    // EveryStageFailsWithoutDefinitions shows.
    probes(t);
    school_export::ue_upload_school_data_todb_m(console);

    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_EQ(console.xportDbs[0]->DBMS, "ODBC");
    EXPECT_EQ(console.xportDbs[0]->Database, "\\T4RXport\\T4RXport\\T4RXport.Db");
    EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4RXport'");
    EXPECT_TRUE(console.xportDbs[0]->connected()) << "the run leaves xport_db connected";

    // The whole history is compared, so a caption shown twice, left out or out of order fails as
    // well.
    EXPECT_EQ(console.history("st_mess"), statuses(captions(true)));
    EXPECT_EQ(console.history("st_pipe"), pipelines("_todb_m"));

    // The code tables are counted whole (the row of another year too), the yearly ones for the year.
    Texts counts;
    // Sums the year's rows alone. The first seven stages show a count one higher than what they
    // copy, because the row of another year is counted but not read.
    long read = 0;
    for (size_t i = 0; i < 26; ++i) {
        // Indexes 0 to 6 are the seven code tables. Their count has no year condition, so it takes
        // in the one extra row.
        counts.push_back(std::to_string(probe::rowsOf(i) + (i < 7 ? 1 : 0)));
        read += probe::rowsOf(i);
    }
    EXPECT_EQ(console.history("st_tot"), counts);

    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_TRUE(console.messages.empty());
    EXPECT_TRUE(console.log.empty()) << "a run without failures writes nothing to the log";
    EXPECT_FALSE(console.shown.count("dw_error"));
    // Rows read and rows written are totals over all stages, and they agree because no row was
    // refused.
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    EXPECT_EQ(console.text("st_written"), std::to_string(read));
    EXPECT_EQ(console.text("st_error"), "0");
    EXPECT_TRUE(std::regex_match(console.text("st_time"), std::regex("[0-9]+\\.[0-9]"))) << console.text("st_time");
    // The elapsed time is set to 0 before the first real figure; the last one, checked above, has
    // one decimal.
    auto times = console.history("st_time");
    EXPECT_EQ(times.front(), "0");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[0].text, "uploading of school data for year '2009-10' completed.");
    EXPECT_EQ(dialogs.boxes[0].icon, rt::Icon::Information);

    // What the stages copied is in the intermediate database: the year's rows of each table.
    std::vector<rt::Value> into;
    // Read over the fixture's own connection, so the rows are seen from outside the one the run
    // used. Index 11 is stage 12, the teachers.
    x.selectInto("SELECT COUNT(*) FROM korel_teacher", {}, into);
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    EXPECT_EQ(into[0].text(), std::to_string(probe::rowsOf(11)));
}

TEST_F(SchoolExportTest, AFailedStageIsReportedEverywhereAndTheRunGoesOn) {
    const Transfer& t = school_export::stagedExport();
    // Stage 9 has no definition; stages 8 and 10 refuse their rows (8 without the error-rows check).
    probes(t, {9}, {8, 10});
    school_export::ue_upload_school_data_todb_m(console);

    // The code tells the two kinds of failure apart: -10 for a start given up over refused rows,
    // -1 for a definition no library holds. Stages 8, 9 and 10 come in running order.
    ASSERT_EQ(console.pipeErrors.size(), 3u);
    EXPECT_EQ(console.pipeErrors[0], std::make_pair(-10, std::string("p_zup_cycle_data_todb_m")));
    EXPECT_EQ(console.pipeErrors[1], std::make_pair(-1, std::string("p_zup_keyvar_data_todb_m")));
    EXPECT_EQ(console.pipeErrors[2], std::make_pair(-10, std::string("p_zup_master_data_todb_m")));
    // Each failed stage's line, the engine's words, and the rows refused where there were any.
    const Texts lines{"Error in uploading Cycle data",
                      "\tp_zup_cycle_data_todb_m: more than 0 rows in error in korel_cycle, the last at row 1: ",
                      "\t1 rows refused by the destination",
                      "Error in uploading Key variables data",
                      "\tNo library holds the pipeline definition 'p_zup_keyvar_data_todb_m'",
                      "Error in uploading Master data",
                      "\tp_zup_master_data_todb_m: more than 0 rows in error in korel_master, the last at row 1: ",
                      "\t1 rows refused by the destination"};
    // Eight lines: three for each refusing stage and two for the stage without a definition, which
    // never reached a row and so has no count of refused ones.
    ASSERT_EQ(console.messages.size(), lines.size());
    // Compared only as far as the expected text goes, because the database's own words follow "the
    // last at row 1: ".
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(console.messages[i].substr(0, lines[i].size()), lines[i]) << i;
    Texts log = lines;
    log.push_back("3 stages failed.");
    ASSERT_EQ(console.log.size(), log.size());
    // The log must repeat the messages in full, so its first eight lines are compared with what
    // the console showed and not with the shortened texts. Only the closing line comes from the
    // list here.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(console.log[i], i < lines.size() ? console.messages[i] : log[i]);

    // The grid holds the rows of both refusing stages, each with its table and reason; stage 10
    // shows it.
    EXPECT_TRUE(console.shown.count("dw_error"));
    // Stage 8 does not show the grid by itself, but its row is kept, so it stands above stage 10's
    // once that stage brings the grid up.
    EXPECT_EQ(console.errorTables(), (Texts{"korel_cycle", "korel_master"}));
    ASSERT_EQ(console.errors.size(), 2u);
    // The reason holds the database's own text, here that of the violated CHECK constraint.
    EXPECT_NE(console.errors.rows[0].reason.find("CHECK"), std::string::npos) << console.errors.rows[0].reason;
    EXPECT_EQ(*console.errors.rows[1].columns, (Texts{"schcd", "ac_year"}));

    EXPECT_EQ(console.history("st_pipe").size(), 26u) << "every stage ran";
    const std::string end = "uploading of school data for year '2009-10' over.";
    EXPECT_EQ(console.text("st_mess"), end + " 3 stages failed.");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, end + "\n3 stages failed.");
    EXPECT_EQ(dialogs.boxes[0].icon, rt::Icon::Exclamation);

    // The totals hold what the counters showed after each start, the failed ones included.
    long read = 0, written = 0;
    for (size_t i = 0; i < 26; ++i) {
        if (i == 8) continue; // no definition: the counters show 0
        read += probe::rowsOf(i); // a refusing stage reads its block and stops at the first row refused
        // Indexes 7 and 9 are the refusing stages 8 and 10: their rows count as read but not as
        // written. Index 8 was skipped above and adds to neither total.
        if (i != 7 && i != 9) written += probe::rowsOf(i);
    }
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    EXPECT_EQ(console.text("st_written"), std::to_string(written));
    // One row from each refusing stage, since both stop at their first refused row.
    EXPECT_EQ(console.text("st_error"), "2");
}

// A copy that runs to its end but leaves rows behind fails its stage too, without the box of a
// failed start.
TEST_F(SchoolExportTest, RowsTheDestinationRefusesFailTheStage) {
    const Transfer& t = school_export::stagedExport();
    probe::tables(orcl, x, t, console.year, {12});
    // The library is built apart from the tables so that it can be given 100. With it the stage
    // passes over all three refused rows of the teachers and reaches its end, where the stages in
    // the test above stop at the first.
    rt::LibraryList::instance().append(probe::library(t, {}, 100));
    school_export::ue_upload_school_data_todb_m(console);
    EXPECT_TRUE(console.pipeErrors.empty());
    // Two lines and not three: the start succeeded, so there are no engine's words between the
    // stage's line and the count of refused rows.
    EXPECT_EQ(console.messages, (Texts{"Error in uploading teachers data", "\t3 rows refused by the destination"}));
    EXPECT_EQ(console.log, (Texts{"Error in uploading teachers data", "\t3 rows refused by the destination",
                                  "1 stage failed."}));
    EXPECT_TRUE(console.shown.count("dw_error"));
    EXPECT_EQ(console.errors.size(), 3u);
    EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' over.\n1 stage failed.");
}

TEST_F(SchoolExportTest, AFailureWithoutTheErrorRowsCheckLeavesTheErrorRowsHidden) {
    const Transfer& t = school_export::stagedExport();
    // Stages 8 and 11, Cycle and Building Equipment, are the two whose errorRowsCheck is false in
    // kStages. No other stage may fail here, as it would show the grid.
    probes(t, {}, {8, 11});
    school_export::ue_upload_school_data_todb_m(console);
    // Three lines for each stage, so the second stage's own line is at index 3.
    ASSERT_EQ(console.messages.size(), 6u);
    EXPECT_EQ(console.messages[0], "Error in uploading Cycle data");
    EXPECT_EQ(console.messages[3], "Error in uploading building equipment data");
    EXPECT_FALSE(console.shown.count("dw_error"));
    EXPECT_EQ(console.errors.size(), 2u) << "the rows are held all the same";
}

TEST_F(SchoolExportTest, EveryStageFailsWithoutDefinitions) {
    // Nothing is set up before this call, so no library holds any of the definitions and each
    // stage gives -1.
    school_export::ue_upload_school_data_todb_m(console);
    ASSERT_EQ(console.pipeErrors.size(), 26u);
    Texts lines;
    for (size_t i = 0; i < 26; ++i) {
        lines.push_back(kStages[i].errorLine);
        EXPECT_EQ(console.pipeErrors[i], std::make_pair(-1, std::string(kStages[i].pipeline)));
    }
    expectFailedLines(console.messages, lines);
    EXPECT_EQ(console.text("st_read"), "0");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "uploading of school data for year '2009-10' over.\n26 stages failed.");
    EXPECT_EQ(console.log.back(), "26 stages failed.");
    // A second run adds its lines below the first's and replaces xport_db.
    school_export::ue_upload_school_data_todb_m(console);
    // Two runs of 26 stages with two lines each: 2 * 26 * 2 = 104. The list is not cleared between
    // runs.
    EXPECT_EQ(console.messages.size(), 104u);
    EXPECT_EQ(console.xportDbs.size(), 2u);
    // The second run gets a connection of its own and leaves the first one open.
    EXPECT_TRUE(console.xportDbs[0]->connected());
}

TEST_F(SchoolExportTest, AFileHeldByAnotherProgramFailsOneStageAndTheRestAreNotTried) {
    const Transfer& t = school_export::stagedExport();
    probes(t);
    x.disconnect(); // the fixture's own connection would hold the file too
    faults::Limits limits(5, 5, 1);
    // Must stay in scope until the event returns, because the stages have to meet a file that is
    // held.
    faults::FileHolder other(testdb::sqliteFile("T4RXport"), 60);
    // Without the hold the stages would simply succeed and the test would say nothing about
    // waiting.
    ASSERT_TRUE(other.held());
    auto start = std::chrono::steady_clock::now();
    school_export::ue_upload_school_data_todb_m(console);
    // The bound holds only if the first stage's wait ends the trying; 26 waits in a row would go
    // past it.
    EXPECT_LT(faults::secondsSince(start), 10.0) << "one wait for the file, not one per stage";

    const std::string reason =
        "The intermediate database " + testdb::sqliteFile("T4RXport") + " is in use by another program.";
    ASSERT_EQ(console.pipeErrors.size(), 1u);
    // -9 is the code of the one stage that was tried. Stages not started report no pipeline error,
    // hence a single entry.
    EXPECT_EQ(console.pipeErrors[0].first, -9);
    // Guards the indexes up to 4 used below. The stage that was tried has three lines: its own,
    // the engine's words and the reason in plain terms.
    ASSERT_GE(console.messages.size(), 5u);
    EXPECT_EQ(console.messages[0], "Error in uploading district codes");
    EXPECT_NE(console.messages[1].find("database is locked"), std::string::npos) << console.messages[1];
    EXPECT_EQ(console.messages[2], "\t" + reason);
    EXPECT_EQ(console.messages[3], "Error in uploading block codes");
    EXPECT_EQ(console.messages[4], "\tNot started: " + reason);
    // All stages but the first, 26 - 1 = 25, each have this line under their own.
    EXPECT_EQ(std::count(console.messages.begin(), console.messages.end(), "\tNot started: " + reason), 25);
    std::vector<std::string> log = console.messages;
    // The log puts the counts and the reason on one line, while the box below breaks them over
    // several.
    log.push_back("1 stage failed. 25 stages were not started. " + reason);
    EXPECT_EQ(console.log, log);
    EXPECT_EQ(console.text("st_written"), "0");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              "uploading of school data for year '2009-10' over.\n1 stage failed. 25 stages were not started.\n" +
                  reason);
}

TEST_F(SchoolExportTest, AFailedConnectionEndsTheRunBeforeTheStages) {
    x.disconnect();
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    // A folder in the file's place makes the connection fail. Removing the file would not be
    // enough, since SQLite can create a missing database when it opens one.
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
    // A value no run would leave by chance: finding it unchanged afterwards shows that the clock
    // was never reset, although a run that reaches its stages starts it at 0.
    console.texts["st_time"] = "7.0";
    school_export::ue_upload_school_data_todb_m(console);
    // Removed before the checks, so that a failed assertion cannot leave the folder in the way of
    // later tests.
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));

    EXPECT_EQ(console.history("st_mess"),
              (std::vector<std::string>{"Connecting to destination database...", "Destination connection failed"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    // Only the beginning is compared, which leaves room for the connection's own error text behind
    // it.
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Unable to connect to Destination database.  Terminating upload data process.",
                                          0),
              0u)
        << dialogs.boxes[0].text;
    EXPECT_EQ(console.text("st_time"), "7.0");
    EXPECT_TRUE(console.history("st_read").empty()) << "no pipeline object was made";
    EXPECT_TRUE(console.history("st_tot").empty());
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_TRUE(console.messages.empty());
    // The console is given the connection object even though connecting failed, so it has one
    // entry that is not connected.
    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_FALSE(console.xportDbs[0]->connected());
}

TEST_F(SchoolExportTest, WithoutStageNumbersTheCaptionsStandAloneAndTheNamesLoseTheirM) {
    const Transfer& t = school_export::plainExport();
    probes(t);
    school_export::ue_upload_school_data_todb(console);
    EXPECT_EQ(console.history("st_mess"), statuses(captions(false)));
    EXPECT_EQ(console.history("st_pipe"), pipelines("_todb"));
    // One name written out in full, index 13 being stage 14, because the expected list above is
    // itself derived by cutting endings.
    EXPECT_EQ(console.history("st_pipe")[13], "p_zup_totenrolment_data_todb");
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' completed.");

    // Failed, a stage adds the same line as in the event with stage numbers.
    console = RecordingConsole{};
    console.orcl = &orcl;
    console::setW_xport(&console);
    // The tables stay as they are; only the definitions go, so every stage fails at its start.
    rt::LibraryList::instance().clear();
    school_export::ue_upload_school_data_todb(console);
    Texts lines;
    for (const Expected& e : kStages) lines.push_back(e.errorLine);
    expectFailedLines(console.messages, lines);
}

TEST_F(SchoolExportTest, ThirtyThreeStagesTakeTheNewerDefinitionsByTheFormat) {
    const Transfer& t = school_export::export33();
    ASSERT_EQ(t.stages.size(), 33u);
    // The eleven tables whose 2006-format definition the newer format takes.
    const std::set<int> pairs{1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13};
    for (const char* dcf : {"", "1 - Vanu 1.2", "2 - Vanu 2.0"}) {
        SCOPED_TRACE(dcf);
        // The first character decides: "2 - Vanu 2.0" takes the newer definitions, while an empty
        // choice and "1 - Vanu 1.2" both keep the older ones.
        const bool newer = std::string(dcf).starts_with("2");
        Texts caps, pipes, lines;
        for (int i = 0; i < 26; ++i) {
            caps.push_back(std::string(kStages[i].caption) + " " + std::to_string(i + 1) + "/26");
            // Stage 9 becomes p_zup_keyvar_data_todb_m_2k6 in the newer format and keeps its plain
            // name otherwise. Stage 8 is not in pairs and never changes.
            pipes.push_back(kStages[i].pipeline + std::string(newer && pairs.count(i + 1) ? "_2k6" : ""));
            lines.push_back(kStages[i].errorLine);
            // An added stage goes in right after the stage it belongs to, which brings the 26 to
            // 33 in each of the three lists.
            for (const Added& a : kAdded)
                if (a.after == i + 1) {
                    caps.push_back(a.caption);
                    pipes.push_back(a.pipeline);
                    lines.push_back(a.errorLine);
                }
        }
        // A fresh console for each format, or the histories would run on from the one before.
        console = RecordingConsole{};
        console.orcl = &orcl;
        console.texts["ddlb_dcf"] = dcf;
        console::setW_xport(&console);
        school_export::ue_upload_school_data_todb_m_2k6(console);
        EXPECT_EQ(console.history("st_mess"),
                  statuses(caps, "uploading of school data for year '2009-10' over. 33 stages failed."));
        EXPECT_EQ(console.history("st_pipe"), pipes);
        // No library is loaded here, so all 33 stages fail and leave 66 messages. A failed stage
        // still shows its caption and definition name, which is what lets the choice be tested
        // without any tables.
        expectFailedLines(console.messages, lines);
        // The boxes pile up over the three formats, so the last one belongs to this run.
        EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' over.\n33 stages failed.");
    }
}

// The 2006-format definitions declare the district after the year; started with the year alone,
// the district is null and the stage copies the year's rows of every district.
TEST_F(SchoolExportTest, ANewerDefinitionStartedWithTheYearAloneCopiesEveryDistrict) {
    auto lib = std::make_shared<rt::Library>("probes");
    rt::pipe::Definition d;
    // Starts from a definition that takes the year alone; the district is added by hand below,
    // after it.
    std::string text = probe::definition("p_zup_enrolment912_data_todb_m_2k6", "Korel_Enrolment912", true, 0);
    std::string error;
    ASSERT_TRUE(rt::pipe::parseDefinition("p_zup_enrolment912_data_todb_m_2k6", text, d, error)) << error;
    // Added to the declared arguments and to the retrieval's own list alike, both times in second
    // place, so that a start with one value fills the year and leaves the district null.
    d.arguments.push_back({"TDistCd", "String"});
    d.retrieval.args.push_back({"TDistCd", "string"});
    // The condition that was last now has another after it and needs the joining word; the new
    // last one carries an empty one.
    d.retrieval.where.back().logic = "and";
    // With a null district Nvl gives '%', and LIKE '%' matches every code that is not null. A
    // district given instead would be compared with the first four characters of the school code.
    d.retrieval.where.push_back({"SUBSTR(\"KOREL_ENROLMENT912\".\"SCHCD\",1,4)", "like", "Nvl( :TDistCd, '%' )",
                                 nullptr, ""});
    // The library takes a definition as text, so the changed one is written back before it is
    // added.
    lib->addDefinition("p_zup_enrolment912_data_todb_m_2k6", rt::pipe::writeDefinition(d));
    rt::LibraryList::instance().append(lib);
    probe::tables(orcl, x, school_export::export33(), console.year);
    school_export::ue_upload_school_data_todb_m_2k6(console);
    // The library holds this one definition, so the other 32 stages are bound to fail. Only an
    // error under this name counts against the test.
    for (const auto& [code, object] : console.pipeErrors)
        EXPECT_NE(object, "p_zup_enrolment912_data_todb_m_2k6") << "failed with " << code;
    std::vector<rt::Value> n;
    x.selectInto("SELECT COUNT(*) FROM korel_enrolment912", {}, n);
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    EXPECT_GT(n[0].number(), 0);
}

TEST(SchoolExportEvents, AreOnTheLibraryUnderTheNamesTheConsoleTriggers) {
    // A list of its own, so nothing another test put into the shared one can answer the lookup.
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    school_export::registerObjects(*lib);
    list.append(lib);
    struct Case {
        // Each spelled in a different mix of capitals, because the lookup must not depend on case.
        const char* name;
        console::TransferEvent event;
    } cases[] = {{"Ue_Upload_School_Data_ToDb_M", &school_export::ue_upload_school_data_todb_m},
                 {"ue_upload_school_data_todb", &school_export::ue_upload_school_data_todb},
                 {"UE_UPLOAD_SCHOOL_DATA_TODB_M_2K6", &school_export::ue_upload_school_data_todb_m_2k6}};
    for (const Case& c : cases) {
        const console::TransferEvent* ev = list.find<console::TransferEvent>(c.name);
        ASSERT_NE(ev, nullptr) << c.name;
        // Compares the functions themselves, so two events registered under each other's names
        // would be caught.
        EXPECT_EQ(*ev, c.event) << c.name;
    }
}

TEST(StageTransfer, CountStatementsAndTheFormatTheConsoleShows) {
    // The last argument asks for the year condition. The code tables go without it and are counted
    // over all years, which gives the extra row in the counts of the first seven stages.
    EXPECT_EQ(stages::countStatement("Korel_KeyVar", "SchCd", true),
              "Select Count ( SchCd ) From Korel_KeyVar Where Ac_Year = :gyear");
    EXPECT_EQ(stages::countStatement("Korel_District", "*", false), "Select Count ( * ) From Korel_District");
    RecordingConsole c;
    // With no format on the console there is no answer at all, which is kept apart from false for
    // the older format.
    EXPECT_EQ(stages::newFormat(c), std::nullopt);
    // The leading blank must not hide the digit that decides.
    c.texts["ddlb_dcf"] = " 1 - Vanu 1.2";
    EXPECT_EQ(stages::newFormat(c), false);
    c.texts["ddlb_dcf"] = "2 - Vanu 2.0";
    EXPECT_EQ(stages::newFormat(c), true);
}

} // namespace
