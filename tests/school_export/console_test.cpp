// The school export of a release 1.2 file through the real console: Proceed runs it with the stored
// definitions, and a stage that fails shows at the end, in the message list, in the run's log
// file and in the error grid.
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../console/fixture.h"
#include "runtime/builtins.h"
#include "schema/statedata.h"
#include "support/faults.h"
#include "transfers/school_export/register.h"
#include "transfers/stages/make_school_definitions.h"
#include "transfers/stages/school_tables.h"
#include "transfers/stored_libraries.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kYear = "2009-10";

// The school layouts of the tables the fixed-stage export copies.
std::vector<schema::TableLayout> schoolTables() {
    std::string error;
    std::vector<schema::TableLayout> out;
    for (const auto& l : stages::schoolLayouts(error)) {
        bool staged = false;
        for (const auto& t : stages::kSchoolTables) staged = staged || rt::lower(t.table) == l.name;
        if (staged) out.push_back(l);
    }
    return out;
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

        // A release 1.2 file: its district table has none of the newer district columns, its master
        // table refuses one school and its teacher table the second teacher of every school.
        testdb::resetIntermediate();
        std::vector<schema::TableLayout> file;
        for (const auto& l : schoolTables())
            if (l.name != "korel_district") file.push_back(l);
        fx::execIntermediate(schema::intermediateDdl(file) +
                             "CREATE TABLE korel_district ( distcd VARCHAR(4) NOT NULL PRIMARY KEY, distname "
                             "VARCHAR(35), inityear VARCHAR(7), prlimit NUMERIC(1,0), statname VARCHAR(35) );\n"
                             "CREATE TRIGGER refuse BEFORE INSERT ON korel_teacher WHEN NEW.slno = 2 BEGIN "
                             "SELECT RAISE(ABORT, 'the second teacher is refused'); END;\n"
                             "CREATE TRIGGER refuse_school BEFORE INSERT ON korel_master WHEN NEW.schcd LIKE '%01' "
                             "BEGIN SELECT RAISE(ABORT, 'the first school is refused'); END;\n");

        testlibs::useStoredLibraries();
        school_export::registerObjects(testLibrary());
    }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(SchoolConsoleTest, AFailedStageShowsAtTheEndInTheListTheLogAndTheGrid) {
    auto w = open(1);
    choose(*w, "ddlb_blk", kYear);
    choose(*w, "ddlb_block", fx::items(*w, "ddlb_block").front());
    dialogs.boxes.clear();
    dialogs.answers = {1};
    w->findChild<QPushButton*>("cb_ok")->click();

    // The district codes do not fit the older table; the master and teachers' stages leave rows
    // behind.
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0].text.rfind("Are You sure to export data to intermediate database ?", 0), 0u);
    EXPECT_EQ(dialogs.boxes[1].title, "Error in Export School and Village data");
    EXPECT_EQ(dialogs.boxes[1].text, "Error : Column mismatch. Error Object : 'p_zup_district_codes_todb_m'");
    const std::string end = "uploading of school data for year '2009-10' over.";
    EXPECT_EQ(dialogs.boxes[2].title, "Export School and Village data");
    EXPECT_EQ(dialogs.boxes[2].text, end + "\n3 stages failed.");
    EXPECT_EQ(dialogs.boxes[2].icon, rt::Icon::Exclamation);
    EXPECT_EQ(w->findChild<QLabel*>("st_mess")->text().toStdString(), end + " 3 stages failed.");
    const long masters = rt::toLong(fx::queryIntermediate("SELECT COUNT(*) FROM korel_master").at(0));
    const long refusedMasters = 12 - masters;
    ASSERT_GT(refusedMasters, 0);
    EXPECT_EQ(w->findChild<QLabel*>("st_error")->text().toStdString(), std::to_string(12 + refusedMasters));

    Texts lines;
    auto* list = w->findChild<QListWidget*>("lb_messages");
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Error in uploading district codes");
    EXPECT_EQ(lines[1].rfind("\tp_zup_district_codes_todb_m: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("no such column: korel_district."), std::string::npos) << "the database's words";
    EXPECT_EQ(lines[2], "Error in uploading Master data");
    EXPECT_EQ(lines[3], "\t" + std::to_string(refusedMasters) + " rows refused by the destination");
    EXPECT_EQ(lines[4], "Error in uploading teachers data");
    EXPECT_EQ(lines[5], "\t12 rows refused by the destination");

    // The run's log: its header, the same lines, and how many stages failed.
    std::string name = w->isfilename();
    ASSERT_EQ(name.rfind("C:\\Xport_", 0), 0u) << name;
    std::string log = fileText(testdb::folder() + "/C/" + name.substr(3));
    std::string tail;
    for (const std::string& l : lines) tail += l + "\r\n";
    tail += "3 stages failed.\r\n";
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

    // The other stages copied their tables.
    std::vector<std::string> n = fx::queryIntermediate("SELECT COUNT(*) FROM korel_teacher");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], "24");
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
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    EXPECT_EQ(dialogs.boxes[1].text, "Error in opening " + log + "\n\n" + reason);
    EXPECT_EQ(dialogs.boxes[3].text, "uploading of school data for year '2009-10' over.\n3 stages failed.\nThe log "
                                     "file " + log + " could not be written: " + reason + ".");
    EXPECT_EQ(fx::queryIntermediate("SELECT COUNT(*) FROM korel_teacher"), Texts{"24"}) << "the stages ran";
}

} // namespace
