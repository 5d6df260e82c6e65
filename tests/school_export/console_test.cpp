// The fixed-stage school transfers of a release 1.2 file through the real console, the file made
// by the demo's tool (t4rx-makedb --intermediate-1.2): Proceed runs them with the stored
// definitions; every table of the year goes to the file and comes back whole on both state
// servers, and a stage that fails shows at the end, in the message list, in the run's log file and
// in the error grid.
#include <QFont>
#include <QString>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../console/fixture.h"
#include "support/run_program.h"
#include "runtime/core/builtins.h"
#include "schema/statedata.h"
#include "school_rows.h"
#include "support/faults.h"
#include "transfers/school_export/register.h"
#include "transfers/school_export/school_export.h"
#include "transfers/school_import/register.h"
#include "transfers/school_import/school_import.h"
#include "transfers/stages/school_tables.h"
#include "support/stored_libraries.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kYear = "2009-10";

// The intermediate database as a site of release 1.2 has it, made by the demo's tool.
void makeRelease12File() {
    testdb::resetIntermediate();
    ProgramRun run;
    ASSERT_EQ(runProgram({T4RX_MAKEDB, "--intermediate-1.2", "T4RXport"}, &run), 0) << run.errors;
    EXPECT_EQ(run.output, "t4rx-makedb: 31 tables\n") << "the 26 school tables and the 5 village tables";
}

class SchoolConsoleTest : public fx::ConsoleTest {
protected:
    void SetUp() override {
        testdb::reset(testdb::sqliteState());
        rt::setDialogs(&dialogs);
        signOn.user = "scott";
        signOn.connectString = "STATE_X";
        tran_orcl = std::make_unique<rt::Transaction>();
        rt::Transaction& orcl = *tran_orcl;
        testdb::connectState(orcl, testdb::sqliteState());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
        std::string error;
        statedata::Options o;
        o.schools = 12;
        o.years = {kYear};
        ASSERT_TRUE(statedata::createStateTables(orcl, error) && statedata::createStateExtra(orcl, error)) << error;
        ASSERT_TRUE(statedata::fillState(orcl, o, nullptr, error)) << error;

        // A release 1.2 file whose master table refuses one school and whose teacher table the
        // second teacher of every school.
        makeRelease12File();
        fx::execIntermediate("CREATE TRIGGER refuse BEFORE INSERT ON korel_teacher WHEN NEW.slno = 2 BEGIN "
                             "SELECT RAISE(ABORT, 'the second teacher is refused'); END;\n"
                             "CREATE TRIGGER refuse_school BEFORE INSERT ON korel_master WHEN NEW.schcd LIKE '%01' "
                             "BEGIN SELECT RAISE(ABORT, 'the first school is refused'); END;\n");

        testlibs::useStoredLibraries();
        school_export::registerObjects(testLibrary());
    }
};

TEST_F(SchoolConsoleTest, AFailedStageShowsAtTheEndInTheListTheLogAndTheGrid) {
    auto w = open(1);
    choose(*w, "ddlb_blk", kYear);
    choose(*w, "ddlb_block", fx::items(*w, "ddlb_block").front());
    dialogs.boxes.clear();
    dialogs.answers = {1};
    w->findChild<QPushButton*>("cb_ok")->click();

    // The master and teachers' stages leave rows behind; every start succeeds.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Are You sure to export data to intermediate database ?", 0), 0u);
    EXPECT_NE(dialogs.boxes[0].text.find("File = C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2"), std::string::npos);
    const std::string end = "uploading of school data for year '2009-10' over.";
    EXPECT_EQ(dialogs.boxes[1].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[1].text, end + "\n2 stages failed.");
    EXPECT_EQ(dialogs.boxes[1].icon, rt::Icon::Exclamation);
    EXPECT_EQ(w->findChild<QLabel*>("st_mess")->text().toStdString(), end + " 2 stages failed.");
    const long masters = rt::toLong(fx::queryIntermediate("SELECT COUNT(*) FROM korel_master").at(0));
    const long refusedMasters = 12 - masters;
    ASSERT_GT(refusedMasters, 0);
    EXPECT_EQ(w->findChild<QLabel*>("st_error")->text().toStdString(), std::to_string(12 + refusedMasters));

    Texts lines;
    auto* list = w->findChild<QListWidget*>("lb_messages");
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error in uploading Master data");
    EXPECT_EQ(lines[1], "\t" + std::to_string(refusedMasters) + " rows refused by the destination");
    EXPECT_EQ(lines[2], "Error in uploading teachers data");
    EXPECT_EQ(lines[3], "\t12 rows refused by the destination");

    // The run's log: its header, the same lines, and how many stages failed.
    std::string name = w->isfilename();
    ASSERT_EQ(name.rfind("C:\\Xport_", 0), 0u) << name;
    std::string log = fx::fileText(testdb::folder() + "/C/" + name.substr(3));
    std::string tail;
    for (const std::string& l : lines) tail += l + "\r\n";
    tail += "2 stages failed.\r\n";
    EXPECT_EQ(log.rfind("Data Exported on ", 0), 0u) << log;
    EXPECT_NE(log.find("Database Version : C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2\r\n\r\n" + tail),
              std::string::npos)
        << log;

    // The grid: the refused rows of both stages, each table's column names over its rows, each row
    // with its table and reason.
    auto* grid = w->findChild<QTableWidget*>("dw_error");
    ASSERT_TRUE(grid->isVisible());
    const int teachers = 1 + static_cast<int>(refusedMasters);
    ASSERT_EQ(grid->rowCount(), teachers + 13);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text().toStdString(), "table");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "reason");
    struct Group {
        int heading;
        int rows;
        const char* table;
        const char* reason;
    } groups[] = {{0, static_cast<int>(refusedMasters), "korel_master", "the first school is refused"},
                  {teachers, 12, "korel_teacher", "the second teacher is refused"}};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.table);
        EXPECT_EQ(grid->item(g.heading, 0)->text().toStdString(), g.table);
        EXPECT_EQ(grid->item(g.heading, 2)->text().toStdString(), "schcd");
        EXPECT_EQ(grid->item(g.heading, 3)->text().toStdString(), "ac_year");
        EXPECT_TRUE(grid->item(g.heading, 2)->font().bold());
        for (int r = g.heading + 1; r <= g.heading + g.rows; ++r) {
            EXPECT_EQ(grid->item(r, 0)->text().toStdString(), g.table);
            EXPECT_NE(grid->item(r, 1)->text().toStdString().find(g.reason), std::string::npos);
            EXPECT_EQ(grid->item(r, 3)->text().toStdString(), kYear);
            EXPECT_FALSE(grid->item(r, 2)->font().bold());
        }
    }

    // The other stages copied their tables, the district codes among them.
    EXPECT_EQ(fx::queryIntermediate("SELECT COUNT(*) FROM korel_teacher"), Texts{"24"});
    EXPECT_EQ(fx::queryIntermediate("SELECT COUNT(*) FROM korel_district"), Texts{"2"});
}

// A log folder that cannot be written: Proceed says why it cannot open the log, the stages still
// run, and the end box tells the log after the run's own words.
TEST_F(SchoolConsoleTest, ALogFolderThatCannotBeWrittenIsToldAtTheEnd) {
    const std::string folder = testdb::folder() + "/C";
    for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
    faults::ReadOnlyFile readOnly(folder);
    ASSERT_TRUE(readOnly.held()) << "the folder cannot be made read-only here";
    // Root is not stopped by a folder's mode: its read-only folder is an immutable one.
    const std::string reason = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    auto w = open(1);
    choose(*w, "ddlb_blk", kYear);
    choose(*w, "ddlb_block", fx::items(*w, "ddlb_block").front());
    dialogs.boxes.clear();
    w->findChild<QPushButton*>("cb_ok")->click();
    const std::string log = w->isfilename();
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[1].text, "Error in opening " + log + "\n\n" + reason);
    EXPECT_EQ(dialogs.boxes[2].text, "uploading of school data for year '2009-10' over.\n2 stages failed.\nThe log "
                                     "file " + log + " could not be written: " + reason + ".");
    EXPECT_EQ(fx::queryIntermediate("SELECT COUNT(*) FROM korel_teacher"), Texts{"24"}) << "the stages ran";
}

// A generated state of schools past one commit interval, its release 1.2 tables given a few rows,
// on each state server (text at full width and shorter; the PostgreSQL state's CHAR pads it), and
// a release 1.2 file from the demo's tool. Both transfers of the school data run as the operator
// runs them: the console, a year, all districts, Proceed and Yes.
class Release12Console : public fx::ConsoleTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        rt::setDialogs(&dialogs);
        signOn.user = "scott";
        signOn.connectString = "STATE_X";
        newState();
        statedata::Options o;
        o.schools = 150;
        std::string error;
        ASSERT_TRUE(statedata::fillState(*tran_orcl, o, &summary, error)) << error;
        testdb::exec(*tran_orcl, schoolrows::extraRows(schoolrows::extraTables(), summary));
        makeRelease12File();
        testlibs::useStoredLibraries();
        school_export::registerObjects(testLibrary());
        school_import::registerObjects(testLibrary());
    }
    // An empty state with every table of its DDL.
    void newState() {
        tran_orcl.reset();
        testdb::reset(GetParam());
        tran_orcl = std::make_unique<rt::Transaction>();
        testdb::connectState(*tran_orcl, GetParam());
        ASSERT_EQ(tran_orcl->SQLCode, 0) << tran_orcl->SQLErrText;
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(*tran_orcl, error) && statedata::createStateExtra(*tran_orcl, error))
            << error;
    }
    // Opens the console in the mode, chooses the year and the district item of that number (0 all
    // districts), presses Proceed and answers Yes to every question; the message list's lines.
    Texts proceed(int mode, int district = 0) {
        auto w = open(mode);
        EXPECT_EQ(w->text("st_3"), "(using intermediate database Rel. 1.2) ");
        choose(*w, "ddlb_blk", kYear);
        districts = fx::items(*w, "ddlb_block");
        choose(*w, "ddlb_block", districts.at(static_cast<size_t>(district)));
        dialogs.boxes.clear();
        dialogs.answers = {1, 1};
        w->findChild<QPushButton*>("cb_ok")->click();
        log = w->isfilename();
        Texts lines;
        auto* list = w->findChild<QListWidget*>("lb_messages");
        for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
        EXPECT_FALSE(w->findChild<QTableWidget*>("dw_error")->isVisible());
        return lines;
    }
    // What each stage's definition selects on t, by definition.
    std::map<std::string, schoolrows::Rows> rowsOf(rt::Transaction& t, const stages::Transfer& transfer) {
        std::map<std::string, schoolrows::Rows> out;
        for (const stages::Stage& s : transfer.stages)
            out[s.pipeline] = schoolrows::selectRows(t, schoolrows::definitionOf(s.pipeline), kYear);
        return out;
    }

    statedata::Summary summary;
    Texts districts; // the district list's items at the last Proceed
    std::string log; // the log file the last Proceed named
};

// The first column of each row a query returns on t.
Texts column(rt::Transaction& t, const std::string& sql) {
    Texts out;
    rt::Cursor c(t, sql);
    c.open();
    std::vector<rt::Value> row;
    for (c.fetch(row); t.SQLCode == 0; c.fetch(row)) out.push_back(row.at(0).text());
    EXPECT_EQ(t.SQLCode, 100) << sql << ": " << t.SQLErrText;
    return out;
}

TEST_P(Release12Console, EveryTableOfTheYearGoesToTheFileAndComesBackWhole) {
    // A state server's text columns are CHAR(n): PostgreSQL, like Oracle, pads a shorter value with
    // blanks to the width, SQLite keeps it as written. Names stand at full width and shorter.
    rt::Transaction& orcl = *tran_orcl;
    const bool pads = testdb::isPostgres(orcl);
    if (pads) {
        EXPECT_EQ(column(orcl, "SELECT DISTINCT data_type || '(' || character_maximum_length || ')' FROM "
                               "information_schema.columns WHERE table_name = 'korel_district' AND column_name IN "
                               "('distcd', 'distname')"),
                  (Texts{"character(35)", "character(4)"}));
    }
    const Texts names = column(orcl, "SELECT SCHNAME FROM KOREL_SCHOOL ORDER BY SCHCD");
    size_t full = 0, shorter = 0;
    for (const std::string& n : names) {
        std::u32string chars = QString::fromStdString(rt::trim(n)).toStdU32String();
        if (chars.size() == 35) ++full;
        else ++shorter;
        EXPECT_EQ(QString::fromStdString(n).toStdU32String().size() == 35, pads || chars.size() == 35) << n;
    }
    EXPECT_GT(full, 0u);
    EXPECT_GT(shorter, 0u);

    const stages::Transfer& up = school_export::stagedExport();
    const std::map<std::string, schoolrows::Rows> state = rowsOf(orcl, up);
    console::setLogClock(fx::jan5);
    EXPECT_EQ(proceed(1, 1), Texts{}) << "no stage failed";
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' completed.");
    // The district's item and the log file's name hold its name as the state gives it.
    const std::string district = "District " + summary.districts.front() + (pads ? std::string(22, ' ') : "");
    EXPECT_EQ(districts.at(1), summary.districts.front() + " - " + district);
    EXPECT_EQ(log, "C:\\Xport_" + district + "_05January2011.Txt");
    EXPECT_TRUE(std::filesystem::exists(fx::driveC() + "/Xport_" + district + "_05January2011.Txt")) << log;

    rt::Transaction file;
    testdb::connectIntermediate(file);
    ASSERT_EQ(file.SQLCode, 0) << file.SQLErrText;
    const std::map<std::string, schoolrows::Rows> exported = rowsOf(file, up);
    for (const stages::Stage& s : up.stages) {
        SCOPED_TRACE(s.pipeline);
        EXPECT_FALSE(state.at(s.pipeline).empty()) << "the state holds rows of the table";
        EXPECT_TRUE(exported.at(s.pipeline) == state.at(s.pipeline)) << "rows and values";
    }
    // Every school of the year, every code whatever its year (the codes begin before the year).
    EXPECT_EQ(exported.at("p_zup_keyvar_data_todb_m").size(), 150u);
    EXPECT_EQ(fx::queryIntermediate("SELECT COUNT(*) FROM korel_school"), Texts{"150"});

    // The file's rows come back into an empty state.
    newState();
    EXPECT_EQ(proceed(2), Texts{}) << "no stage failed";
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().title, "Import School and Village data");
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' completed.");
    const stages::Transfer& down = school_import::stagedImport();
    ASSERT_EQ(down.stages.size(), up.stages.size());
    const std::map<std::string, schoolrows::Rows> back = rowsOf(*tran_orcl, down), read = rowsOf(file, down);
    for (size_t i = 0; i < down.stages.size(); ++i) {
        const std::string& name = down.stages[i].pipeline;
        SCOPED_TRACE(name);
        EXPECT_TRUE(read.at(name) == exported.at(up.stages[i].pipeline)) << "the import reads what the export wrote";
        EXPECT_TRUE(back.at(name) == read.at(name)) << "rows and values";
    }
}

INSTANTIATE_TEST_SUITE_P(States, Release12Console, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
