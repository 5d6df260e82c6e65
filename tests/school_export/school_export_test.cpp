// The fixed-stage school exports against a recording console: the stage texts, the counts, the
// counters and their totals, the elapsed time, a failed stage in the middle, the connection
// failure, the choice of the 2006-format definitions, and the names the console finds them by.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "console/uo_pipe.h"
#include "runtime/dialogs.h"
#include "runtime/library.h"
#include "stage_probe.h"
#include "support/testdb.h"
#include "transfers/recording_console.h"
#include "transfers/school_export/register.h"
#include "transfers/school_export/school_export.h"

namespace {

using stages::Transfer;

using SchoolExportTest = probe::StageFixture;

std::vector<std::string> statuses(const Transfer& t) {
    std::vector<std::string> out{"Connecting to destination database..."};
    for (const auto& s : t.stages) out.push_back(s.status);
    out.push_back("");
    return out;
}

TEST_F(SchoolExportTest, TheStagesShowTheirCaptionsCountsAndTotals) {
    const Transfer& t = school_export::stagedExport();
    ASSERT_EQ(t.stages.size(), 26u);
    probes(t);
    school_export::ue_upload_school_data_todb_m(console);

    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_EQ(console.xportDbs[0]->DBMS, "ODBC");
    EXPECT_EQ(console.xportDbs[0]->Database, "\\T4RXport\\T4RXport\\T4RXport.Db");
    EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4RXport'");
    EXPECT_TRUE(console.xportDbs[0]->connected()) << "the run leaves xport_db connected";

    auto st = console.history("st_mess");
    EXPECT_EQ(st, statuses(t));
    EXPECT_EQ(st[1], "Uploading District codes 1/26");
    EXPECT_EQ(st[8], "uploading Cycle data 8/26");
    EXPECT_EQ(st[26], "uploading Population data 26/26");

    // The code tables are counted whole (the row of another year too), the yearly ones for the year.
    std::vector<std::string> counts, pipes;
    long read = 0;
    for (size_t i = 0; i < 26; ++i) {
        counts.push_back(std::to_string(probe::rowsOf(i) + (i < 7 ? 1 : 0)));
        pipes.push_back(t.stages[i].pipeline);
        read += probe::rowsOf(i);
    }
    EXPECT_EQ(console.history("st_tot"), counts);
    EXPECT_EQ(console.history("st_pipe"), pipes);
    EXPECT_EQ(pipes[0], "p_zup_district_codes_todb_m");
    EXPECT_EQ(pipes[10], "p_zup_bldeqp_data_todb_m");
    EXPECT_EQ(pipes[25], "p_zup_population_data_todb_m");

    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_TRUE(console.messages.empty());
    EXPECT_FALSE(console.shown.count("dw_error"));
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    EXPECT_EQ(console.text("st_written"), std::to_string(read));
    EXPECT_EQ(console.text("st_error"), "0");
    EXPECT_TRUE(std::regex_match(console.text("st_time"), std::regex("[0-9]+\\.[0-9]"))) << console.text("st_time");
    auto times = console.history("st_time");
    EXPECT_EQ(times.front(), "0");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[0].text, "uploading of school data for year '2009-10' completed.");

    // What the stages copied is in the intermediate database: the year's rows of each table.
    std::vector<rt::Value> into;
    x.selectInto("SELECT COUNT(*) FROM korel_teacher", {}, into);
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    EXPECT_EQ(into[0].text(), std::to_string(probe::rowsOf(11)));
}

TEST_F(SchoolExportTest, AFailedStageInTheMiddleIsReportedAndTheRunGoesOn) {
    const Transfer& t = school_export::stagedExport();
    // Stage 9 has no definition; stages 8 and 10 refuse their rows (8 without the error-rows check).
    probes(t, {9}, {8, 10});
    school_export::ue_upload_school_data_todb_m(console);

    ASSERT_EQ(console.pipeErrors.size(), 3u);
    EXPECT_EQ(console.pipeErrors[0], std::make_pair(-10, std::string("p_zup_cycle_data_todb_m")));
    EXPECT_EQ(console.pipeErrors[1], std::make_pair(-1, std::string("p_zup_keyvar_data_todb_m")));
    EXPECT_EQ(console.pipeErrors[2], std::make_pair(-10, std::string("p_zup_master_data_todb_m")));
    EXPECT_EQ(console.messages, (std::vector<std::string>{"Error in uploading Cycle data",
                                                          "Error in uploading Key variables data",
                                                          "Error in uploading Master data"}));
    EXPECT_TRUE(console.shown.count("dw_error")) << "stage 10 shows the rows it refused";
    EXPECT_EQ(console.history("st_pipe").size(), 26u) << "every stage ran";
    EXPECT_EQ(console.history("st_mess").back(), "");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "uploading of school data for year '2009-10' completed.");

    // The totals hold what the counters showed after each start, the failed ones included.
    long read = 0, written = 0;
    for (size_t i = 0; i < 26; ++i) {
        if (i == 8) continue; // no definition: the counters show 0
        read += probe::rowsOf(i); // a refusing stage reads its block and stops at the first row refused
        if (i != 7 && i != 9) written += probe::rowsOf(i);
    }
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    EXPECT_EQ(console.text("st_written"), std::to_string(written));
    EXPECT_EQ(console.text("st_error"), "2");
}

TEST_F(SchoolExportTest, AFailureWithoutTheErrorRowsCheckLeavesTheErrorRowsHidden) {
    const Transfer& t = school_export::stagedExport();
    probes(t, {}, {8, 11});
    school_export::ue_upload_school_data_todb_m(console);
    EXPECT_EQ(console.messages, (std::vector<std::string>{"Error in uploading Cycle data",
                                                          "Error in uploading building equipment data"}));
    EXPECT_FALSE(console.shown.count("dw_error"));
}

TEST_F(SchoolExportTest, EveryStageFailsWithoutDefinitions) {
    school_export::ue_upload_school_data_todb_m(console);
    ASSERT_EQ(console.pipeErrors.size(), 26u);
    ASSERT_EQ(console.messages.size(), 26u);
    EXPECT_EQ(console.messages[0], "Error in uploading district codes");
    EXPECT_EQ(console.messages[25], "Error in uploading population data");
    for (const auto& [code, name] : console.pipeErrors) EXPECT_EQ(code, -1) << name;
    EXPECT_EQ(console.text("st_read"), "0");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "uploading of school data for year '2009-10' completed.");
    // A second run adds its lines below the first's and replaces xport_db.
    school_export::ue_upload_school_data_todb_m(console);
    EXPECT_EQ(console.messages.size(), 52u);
    EXPECT_EQ(console.xportDbs.size(), 2u);
    EXPECT_TRUE(console.xportDbs[0]->connected());
}

TEST_F(SchoolExportTest, AFailedConnectionEndsTheRunBeforeTheStages) {
    x.disconnect();
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
    console.texts["st_time"] = "7.0";
    school_export::ue_upload_school_data_todb_m(console);
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));

    EXPECT_EQ(console.history("st_mess"),
              (std::vector<std::string>{"Connecting to destination database...", "Destination connection failed"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Unable to connect to Destination database.  Terminating upload data process.",
                                          0),
              0u)
        << dialogs.boxes[0].text;
    EXPECT_EQ(console.text("st_time"), "7.0");
    EXPECT_TRUE(console.history("st_read").empty()) << "no pipeline object was made";
    EXPECT_TRUE(console.history("st_tot").empty());
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_TRUE(console.messages.empty());
    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_FALSE(console.xportDbs[0]->connected());
}

TEST_F(SchoolExportTest, WithoutStageNumbersTheCaptionsStandAloneAndTheNamesLoseTheirM) {
    const Transfer& t = school_export::plainExport();
    probes(t);
    school_export::ue_upload_school_data_todb(console);
    auto st = console.history("st_mess");
    EXPECT_EQ(st, statuses(t));
    EXPECT_EQ(st[1], "Uploading District codes");
    EXPECT_EQ(st[26], "uploading Population data");
    auto pipes = console.history("st_pipe");
    ASSERT_EQ(pipes.size(), 26u);
    EXPECT_EQ(pipes[7], "p_zup_cycle_data_todb");
    EXPECT_EQ(pipes[13], "p_zup_totenrolment_data_todb");
    for (const std::string& p : pipes) EXPECT_FALSE(p.ends_with("_m")) << p;
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' completed.");
}

TEST_F(SchoolExportTest, ThirtyThreeStagesTakeTheNewerDefinitionsByTheFormat) {
    const Transfer& t = school_export::export33();
    ASSERT_EQ(t.stages.size(), 33u);
    struct Case {
        const char* dcf;
        std::vector<std::string> newer; // 2006-format names started
    } cases[] = {
        {"", {}},
        {"1 - Vanu 1.2", {}},
        {"2 - Vanu 2.0",
         {"p_zup_district_codes_todb_m_2k6", "p_zup_block_codes_todb_m_2k6", "p_zup_village_codes_todb_m_2k6",
          "p_zup_cluster_codes_todb_m_2k6", "p_zup_school_codes_todb_m_2k6", "p_zup_panchayat_codes_todb_m_2k6",
          "p_zup_keyvar_data_todb_m_2k6", "p_zup_master_data_todb_m_2k6", "p_zup_bldeqp_data_todb_m_2k6",
          "p_zup_teacher_data_todb_m_2k6", "p_zup_enrolment_data_todb_m_2k6"}},
    };
    const std::vector<std::string> added{
        "p_zup_enrolment912_data_todb_m_2k6", "p_zup_enrmedinstr912_data_todb_m_2k6",
        "p_zup_examresult912_data_todb_m_2k6", "p_zup_enrolage912_data_todb_m_2k6",
        "p_zup_newadd912_data_todb_m_2k6",     "p_zup_repeaters912_data_todb_m_2k6",
        "p_zup_disability912_data_todb_m_2k6"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dcf);
        console = RecordingConsole{};
        console.orcl = &orcl;
        console.texts["ddlb_dcf"] = c.dcf;
        console::setW_xport(&console);
        school_export::ue_upload_school_data_todb_m_2k6(console);
        auto pipes = console.history("st_pipe");
        ASSERT_EQ(pipes.size(), 33u);
        std::vector<std::string> newer, older;
        for (const std::string& p : pipes) {
            if (!p.ends_with("_2k6")) older.push_back(p);
            else if (std::find(added.begin(), added.end(), p) == added.end()) newer.push_back(p);
        }
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(older.size(), 26u - c.newer.size());
        EXPECT_EQ(pipes[5], "p_zup_habitation_codes_todb_m");
        EXPECT_EQ(pipes[13], "p_zup_enrolment912_data_todb_m_2k6");
        EXPECT_EQ(pipes[14], "p_zup_totenrolment_data_todb_m");
        EXPECT_EQ(pipes[32], "p_zup_population_data_todb_m");
        ASSERT_EQ(console.messages.size(), 33u);
        EXPECT_EQ(console.messages[13], "Error in uploading enrolment(9-12) data");
        EXPECT_EQ(console.messages[14], "Error in uploading total enrolment data");
        EXPECT_EQ(console.messages[18], "Error in uploading examination result (9-12) data");
    }
    auto st = console.history("st_mess");
    ASSERT_EQ(st.size(), 35u);
    EXPECT_EQ(st[14], "uploading Enrolment (9-12) data 13A/26");
    EXPECT_EQ(st[15], "uploading Total Enrolment data 14/26");
    EXPECT_EQ(st[33], "uploading Population data 26/26");
}

// The 2006-format definitions declare the district after the year; started with the year alone,
// the district is null and the stage copies the year's rows of every district.
TEST_F(SchoolExportTest, ANewerDefinitionStartedWithTheYearAloneCopiesEveryDistrict) {
    auto lib = std::make_shared<rt::Library>("probes");
    rt::pipe::Definition d;
    std::string text = probe::definition("p_zup_enrolment912_data_todb_m_2k6", "Korel_Enrolment912", true, 0);
    std::string error;
    ASSERT_TRUE(rt::pipe::parseDefinition("p_zup_enrolment912_data_todb_m_2k6", text, d, error)) << error;
    d.arguments.push_back({"TDistCd", "String"});
    d.retrieval.args.push_back({"TDistCd", "string"});
    d.retrieval.where.back().logic = "and";
    d.retrieval.where.push_back({"SUBSTR(\"KOREL_ENROLMENT912\".\"SCHCD\",1,4)", "like", "Nvl( :TDistCd, '%' )",
                                 nullptr, ""});
    lib->addDefinition("p_zup_enrolment912_data_todb_m_2k6", rt::pipe::writeDefinition(d));
    rt::LibraryList::instance().append(lib);
    probe::tables(orcl, x, school_export::export33(), console.year);
    school_export::ue_upload_school_data_todb_m_2k6(console);
    for (const auto& [code, object] : console.pipeErrors)
        EXPECT_NE(object, "p_zup_enrolment912_data_todb_m_2k6") << "failed with " << code;
    std::vector<rt::Value> n;
    x.selectInto("SELECT COUNT(*) FROM korel_enrolment912", {}, n);
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    EXPECT_GT(n[0].number(), 0);
}

TEST(SchoolExportEvents, AreOnTheLibraryUnderTheNamesTheConsoleTriggers) {
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    school_export::registerObjects(*lib);
    list.append(lib);
    struct Case {
        const char* name;
        console::TransferEvent event;
    } cases[] = {{"Ue_Upload_School_Data_ToDb_M", &school_export::ue_upload_school_data_todb_m},
                 {"ue_upload_school_data_todb", &school_export::ue_upload_school_data_todb},
                 {"UE_UPLOAD_SCHOOL_DATA_TODB_M_2K6", &school_export::ue_upload_school_data_todb_m_2k6}};
    for (const Case& c : cases) {
        const console::TransferEvent* ev = list.find<console::TransferEvent>(c.name);
        ASSERT_NE(ev, nullptr) << c.name;
        EXPECT_EQ(*ev, c.event) << c.name;
    }
}

TEST(StageRunner, ElapsedTimeAndCountStatements) {
    EXPECT_EQ(stages::countStatement("Korel_KeyVar", "SchCd", true),
              "Select Count ( SchCd ) From Korel_KeyVar Where Ac_Year = :gyear");
    EXPECT_EQ(stages::countStatement("Korel_District", "*", false), "Select Count ( * ) From Korel_District");
    RecordingConsole c;
    EXPECT_EQ(stages::newFormat(c), std::nullopt);
    c.texts["ddlb_dcf"] = " 1 - Vanu 1.2";
    EXPECT_EQ(stages::newFormat(c), false);
    c.texts["ddlb_dcf"] = "2 - Vanu 2.0";
    EXPECT_EQ(stages::newFormat(c), true);
}

} // namespace
