// The fixed-stage school imports against a recording console: the question (No ends the run at
// once), the stage texts, counts and totals, the lines of failed stages, the connection failure,
// and the names the console finds them by.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/uo_pipe.h"
#include "runtime/dialogs.h"
#include "runtime/library.h"
#include "school_export/stage_probe.h"
#include "support/testdb.h"
#include "transfers/recording_console.h"
#include "transfers/school_import/register.h"
#include "transfers/school_import/school_import.h"

namespace {

using stages::Transfer;

class SchoolImportTest : public probe::StageFixture {
protected:
    void SetUp() override {
        probe::StageFixture::SetUp();
        console.title = "Import School and Village data";
    }
};

TEST_F(SchoolImportTest, NoToTheQuestionEndsTheRunAtOnce) {
    for (auto ev : {&school_import::ue_download_school_data_fromdb_m, &school_import::ue_download_school_data_fromdb}) {
        console = RecordingConsole{};
        console.orcl = &orcl;
        console.year = "";
        console.title = "Import School and Village data";
        dialogs.boxes.clear();
        dialogs.answers = {2};
        ev(console);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const rt::MessageBoxCall& q = dialogs.boxes[0];
        EXPECT_EQ(q.title, "V A N U @ S - Import School and Village data");
        EXPECT_EQ(q.text, "Are you sure to import school data for year \"\"?");
        EXPECT_EQ(q.icon, rt::Icon::Question);
        EXPECT_EQ(q.buttons, rt::Buttons::YesNo);
        EXPECT_EQ(q.defaultButton, 2);
        EXPECT_TRUE(console.textHistory.empty());
        EXPECT_TRUE(console.xportDbs.empty());
    }
}

TEST_F(SchoolImportTest, YesRunsTheStagesWithTheirTextsCountsAndTotals) {
    const Transfer& t = school_import::stagedImport();
    probes(t);
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);

    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, "Are you sure to import school data for year \"2009-10\"?");
    EXPECT_EQ(dialogs.boxes[1].title, "Import School and Village data");
    EXPECT_EQ(dialogs.boxes[1].text, "Importing of school data for year '2009-10' completed.");
    ASSERT_EQ(console.xportDbs.size(), 1u);
    EXPECT_EQ(console.xportDbs[0]->Database, "\\Korel\\T4RXport\\T4RXport.Db");
    EXPECT_EQ(console.xportDbs[0]->DBParm, "Connectstring='DSN=T4RXport'");

    auto st = console.history("st_mess");
    ASSERT_EQ(st.size(), 28u);
    EXPECT_EQ(st[0], "Connecting to source database...");
    EXPECT_EQ(st[1], "Appending District codes 1/26");
    EXPECT_EQ(st[3], "Appending village codes 3/26");
    EXPECT_EQ(st[8], "Importing Cycle data 8/26");
    EXPECT_EQ(st[26], "Importing Population data 26/26");
    EXPECT_EQ(st[27], "");
    auto pipes = console.history("st_pipe");
    ASSERT_EQ(pipes.size(), 26u);
    EXPECT_EQ(pipes[0], "p_zup_district_codes_fromdb_m");
    EXPECT_EQ(pipes[10], "p_zup_bldeqp_data_fromdb_m");
    long read = 0;
    std::vector<std::string> counts;
    for (size_t i = 0; i < 26; ++i) {
        read += probe::rowsOf(i);
        counts.push_back(std::to_string(probe::rowsOf(i) + (i < 7 ? 1 : 0)));
    }
    EXPECT_EQ(console.history("st_tot"), counts) << "the code tables counted whole, on the intermediate database";
    EXPECT_EQ(console.text("st_read"), std::to_string(read));
    EXPECT_EQ(console.text("st_written"), std::to_string(read));
    EXPECT_EQ(console.text("st_error"), "0");
    EXPECT_TRUE(console.messages.empty());

    std::vector<rt::Value> into;
    orcl.selectInto("SELECT COUNT(*) FROM Korel_Master", {}, into);
    ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    EXPECT_EQ(into[0].text(), std::to_string(probe::rowsOf(9)));
}

TEST_F(SchoolImportTest, FailedCodeStagesAddNoLineAndFailedYearlyStagesTheirOwn) {
    const Transfer& t = school_import::stagedImport();
    probes(t, {2, 9}, {3, 11, 12});
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);
    ASSERT_EQ(console.pipeErrors.size(), 5u);
    EXPECT_EQ(console.pipeErrors[0], std::make_pair(-1, std::string("p_zup_block_codes_fromdb_m")));
    EXPECT_EQ(console.pipeErrors[1], std::make_pair(-10, std::string("p_zup_village_codes_fromdb_m")));
    EXPECT_EQ(console.messages, (std::vector<std::string>{"Error in Importing Key variables data",
                                                          "Error in Importing building equipment data",
                                                          "Error in Importing teachers data"}));
    EXPECT_TRUE(console.shown.count("dw_error"));
    EXPECT_EQ(console.text("st_error"), "3");
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' completed.");
}

TEST_F(SchoolImportTest, TheSecondEventShowsNoCountersAndStartsTheFromdbNames) {
    const Transfer& t = school_import::plainImport();
    probes(t);
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb(console);
    auto st = console.history("st_mess");
    ASSERT_EQ(st.size(), 28u);
    EXPECT_EQ(st[1], "downloading District codes");
    EXPECT_EQ(st[7], "downloading panchayat codes");
    EXPECT_EQ(st[8], "Importing Cycle data");
    for (const std::string& s : st) EXPECT_EQ(s.find("/26"), std::string::npos) << s;
    auto pipes = console.history("st_pipe");
    EXPECT_EQ(pipes[0], "p_zup_district_codes_fromdb");
    EXPECT_EQ(pipes[25], "p_zup_population_data_fromdb");
    EXPECT_TRUE(console.pipeErrors.empty());
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' completed.");
}

TEST_F(SchoolImportTest, AFailedConnectionEndsTheRunBeforeTheStages) {
    x.disconnect();
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
    dialogs.answers = {1};
    school_import::ue_download_school_data_fromdb_m(console);
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"));
    EXPECT_EQ(console.history("st_mess"),
              (std::vector<std::string>{"Connecting to source database...", "Destination connection failed"}));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].title, "Import School and Village data");
    EXPECT_EQ(dialogs.boxes[1].text.rfind("Unable to connect to source database.  Terminating download data process.", 0),
              0u)
        << dialogs.boxes[1].text;
    EXPECT_TRUE(console.history("st_read").empty());
    EXPECT_TRUE(console.history("st_time").empty());
}

TEST(SchoolImportEvents, AreOnTheLibraryUnderTheNamesTheConsoleTriggers) {
    rt::LibraryList list;
    auto lib = std::make_shared<rt::Library>("t4rxprtm");
    school_import::registerObjects(*lib);
    list.append(lib);
    const auto* m = list.find<console::TransferEvent>("Ue_Download_School_Data_FromDb_M");
    const auto* plain = list.find<console::TransferEvent>("ue_download_school_data_fromdb");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*m, &school_import::ue_download_school_data_fromdb_m);
    EXPECT_EQ(*plain, &school_import::ue_download_school_data_fromdb);
}

} // namespace
