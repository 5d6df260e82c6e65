// The village transfers with the real engine and the stored definitions, on the SQLite state and on
// the PostgreSQL server: the export copies the year's five village tables into the file, the import
// of mode 4 brings them back into an empty state unchanged, the import with code tables brings the
// code tables along, a second export leaves one row per key, and the console's own village master
// (schema/state_extra.sql) is what the export reads.
#include <gtest/gtest.h>

#include <chrono>

#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "schema/statedata.h"
#include "support/testdb.h"
#include "support/recording_console.h"
#include "support/village_tables.h"
#include "transfers/village/village_transfers.h"
#include "village_fixture.h"

namespace {

constexpr const char* kYear = "2009-10";
const char* const kCodeTables[] = {"korel_district", "korel_block",      "korel_village",  "korel_cluster",
                                   "korel_school",   "korel_habitation", "korel_panchayat"};

class VillageRoundTripTest : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        vfx::putLibraries();
        rt::setDialogs(&dialogs);

        newState();
        statedata::Options options;
        options.schools = 30;
        std::string error;
        ASSERT_TRUE(statedata::fillState(orcl, options, nullptr, error)) << error;
        // Village table i holds 150 + i villages of the year, more than one commit interval, and 5 of the next.
        for (size_t i = 0; i < vfx::tables().size(); ++i) {
            vfx::fill(orcl, vfx::tables()[i], 150 + static_cast<int>(i), kYear);
            vfx::fill(orcl, vfx::tables()[i], 5, "2010-11");
            original.push_back(vfx::rowsOf(orcl, vfx::tables()[i], kYear));
        }
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        ASSERT_TRUE(statedata::createIntermediateTemplate(x, error) && village::createVillageTables(x, error)) << error;
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    // An empty state with the exported tables and the village tables.
    void newState() {
        orcl.disconnect();
        testdb::reset(GetParam());
        testdb::connectState(orcl, GetParam());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(orcl, error) && village::createVillageTables(orcl, error)) << error;
    }
    // One run of an event on a console of its own; the console stays for the checks.
    RecordingConsole& run(void (*event)(console::ConsolePort&), const char* title) {
        consoles.push_back(std::make_unique<RecordingConsole>());
        RecordingConsole& c = *consoles.back();
        c.orcl = &orcl;
        c.year = kYear;
        c.title = title;
        console::setW_xport(&c);
        event(c);
        console::setW_xport(nullptr);
        return c;
    }
    void expectStateHoldsTheOriginal() {
        for (size_t i = 0; i < vfx::tables().size(); ++i)
            EXPECT_EQ(vfx::rowsOf(orcl, vfx::tables()[i], kYear), original[i]) << vfx::tables()[i].name;
    }

    rt::Transaction orcl, x;
    std::vector<vfx::Rows> original;
    std::vector<std::unique_ptr<RecordingConsole>> consoles;
    rt::ScriptedDialogs dialogs;
};

TEST_P(VillageRoundTripTest, TheYearGoesIntoTheFileAndBackUnchanged) {
    RecordingConsole& ex = run(&village::ue_upload_village_data_todb_m, "Export Village data");
    ASSERT_TRUE(ex.pipeErrors.empty()) << ex.pipeErrors[0].second;
    long rows = 0;
    for (size_t i = 0; i < vfx::tables().size(); ++i) {
        EXPECT_EQ(vfx::rowsOf(x, vfx::tables()[i], kYear), original[i]) << vfx::tables()[i].name;
        EXPECT_TRUE(vfx::rowsOf(x, vfx::tables()[i], "2010-11").empty());
        rows += static_cast<long>(original[i].size());
    }
    EXPECT_EQ(ex.text("st_written"), std::to_string(rows));

    // The file also gets the code tables, as the school export brings them.
    for (const char* t : kCodeTables) {
        rt::pipe::Pipeline pipe;
        pipe.DataObject = "p_zup_" + std::string(t).substr(6) + "_codes_todb_m_2k6";
        rt::pipe::ErrorRows errors;
        ASSERT_EQ(pipe.Start(orcl, x, errors, {rt::Value(kYear), rt::Value()}), 1) << pipe.lastError;
    }

    // Mode 4: into an empty state.
    newState();
    RecordingConsole& im = run(&village::ue_download_village_data_fromdb_m, "Import Village data");
    EXPECT_TRUE(im.pipeErrors.empty());
    EXPECT_EQ(im.text("st_written"), std::to_string(rows));
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of data for year '2009-10' completed.");
    expectStateHoldsTheOriginal();
    for (const char* t : kCodeTables) EXPECT_EQ(vfx::count(orcl, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // Again: the rows already there are overwritten by key, none refused or doubled.
    RecordingConsole& again = run(&village::ue_download_village_data_fromdb_m, "Import Village data");
    EXPECT_TRUE(again.pipeErrors.empty());
    EXPECT_EQ(again.text("st_error"), "0");
    expectStateHoldsTheOriginal();

    // With the code tables first: each counted whole and copied whole, so that the count and the
    // rows read agree. One school of the file begins in a later year.
    testdb::exec(x, "INSERT INTO korel_school (schcd, schname, inityear) VALUES ('09019999999', 'Later', '2015-16');\n");
    newState();
    dialogs.answers.push_back(1);
    RecordingConsole& codes = run(&village::ue_download_village_data_fromdb, "Import Village data");
    EXPECT_TRUE(codes.pipeErrors.empty());
    std::vector<std::string> st = codes.history("st_tot");
    ASSERT_EQ(st.size(), 12u);
    for (size_t i = 0; i < 7; ++i) {
        std::string sql = std::string("SELECT COUNT(*) FROM ") + kCodeTables[i];
        long inFile = vfx::count(x, sql);
        EXPECT_GT(inFile, 0) << kCodeTables[i];
        EXPECT_EQ(st[i], std::to_string(inFile)) << kCodeTables[i];
        EXPECT_EQ(vfx::count(orcl, sql), inFile) << kCodeTables[i];
    }
    EXPECT_EQ(vfx::count(orcl, "SELECT COUNT(*) FROM korel_school WHERE schcd = '09019999999'"), 1);
    long counted = 0;
    for (const std::string& n : st) counted += rt::toLong(n);
    EXPECT_EQ(codes.text("st_read"), std::to_string(counted)) << "the rows counted are the rows read";
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of village data for year '2009-10' completed.");
    expectStateHoldsTheOriginal();
}

// The table-driven transfers start the "_m" names with the year, a district and the caste id: the
// district's villages only, where the stages' year alone brings every district.
TEST_P(VillageRoundTripTest, StartedWithADistrictTheVillageDefinitionsCopyItsVillagesOnly) {
    for (size_t i = 0; i < vfx::tables().size(); ++i) {
        const schema::TableLayout& t = vfx::tables()[i];
        SCOPED_TRACE(t.name);
        rt::pipe::Pipeline pipe;
        pipe.DataObject = "p_zup_" + t.name.substr(6) + "_data_todb_m";
        rt::pipe::ErrorRows errors;
        ASSERT_EQ(pipe.Start(orcl, x, errors, {rt::Value(kYear), rt::Value("0902"), rt::Value()}), 1) << pipe.lastError;
        vfx::Rows mine;
        for (const std::string& r : original[i])
            if (r.rfind("0902", 0) == 0) mine.push_back(r);
        EXPECT_FALSE(mine.empty());
        EXPECT_LT(mine.size(), original[i].size()) << "the year holds villages of both districts";
        EXPECT_EQ(vfx::rowsOf(x, t, kYear), mine);
    }
}

TEST_P(VillageRoundTripTest, ASecondExportOfTheYearLeavesOneRowPerKey) {
    RecordingConsole& first = run(&village::ue_upload_village_data_todb, "Export Village data");
    RecordingConsole& second = run(&village::ue_upload_village_data_todb, "Export Village data");
    EXPECT_TRUE(first.pipeErrors.empty());
    EXPECT_TRUE(second.pipeErrors.empty());
    EXPECT_EQ(second.text("st_written"), first.text("st_written"));
    EXPECT_EQ(second.text("st_error"), "0") << "no row refused as a duplicate";
    for (size_t i = 0; i < vfx::tables().size(); ++i)
        EXPECT_EQ(vfx::rowsOf(x, vfx::tables()[i], kYear), original[i]) << vfx::tables()[i].name;
}

// The console lists the village years from the state's Korel_VilMaster (schema/state_extra.sql); the
// export reads that same table.
TEST_P(VillageRoundTripTest, TheConsolesVillageMasterIsTheOneTheExportReads) {
    orcl.disconnect();
    testdb::reset(GetParam());
    testdb::connectState(orcl, GetParam());
    std::string error;
    ASSERT_TRUE(statedata::createStateExtra(orcl, error) && village::createVillageTables(orcl, error)) << error;
    vfx::fill(orcl, vfx::tables()[0], 4, kYear);
    RecordingConsole& ex = run(&village::ue_upload_village_data_todb_m, "Export Village data");
    EXPECT_TRUE(ex.pipeErrors.empty());
    EXPECT_EQ(vfx::rowsOf(x, vfx::tables()[0], kYear), vfx::rowsOf(orcl, vfx::tables()[0], kYear));
    EXPECT_EQ(ex.text("st_written"), "4");
}

// The round trip on the PostgreSQL state alone, on both of its reaches: only the server can be made
// to wait.
class VillageServerRoundTripTest : public VillageRoundTripTest {};

// The elapsed time spans the stages: a last stage slowed by the PostgreSQL state shows in st_time.
TEST_P(VillageServerRoundTripTest, TheElapsedTimeSpansEveryStage) {
    run(&village::ue_upload_village_data_todb_m, "Export Village data");
    newState();
    testdb::exec(orcl, "CREATE OR REPLACE FUNCTION slow() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(0.7); RETURN NULL; END $$ "
                       "LANGUAGE plpgsql;\n"
                       "CREATE TRIGGER slow AFTER INSERT ON korel_vilppf FOR EACH STATEMENT EXECUTE PROCEDURE slow();\n");
    auto start = std::chrono::steady_clock::now();
    RecordingConsole& im = run(&village::ue_download_village_data_fromdb_m, "Import Village data");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(im.pipeErrors.empty());
    double shown = std::stod(im.text("st_time"));
    EXPECT_GE(shown, 0.7);
    EXPECT_LE(shown, seconds + 0.05);
}

INSTANTIATE_TEST_SUITE_P(State, VillageRoundTripTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });
INSTANTIATE_TEST_SUITE_P(State, VillageServerRoundTripTest, ::testing::ValuesIn(testdb::postgresDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
