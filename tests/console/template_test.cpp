// The console on the system's own databases: the intermediate template brought up to the layout
// the definitions write, and the counters of real copies.
#include <QApplication>

#include "console/create_tables.h"
#include "console/uo_pipe.h"
#include "fixture.h"
#include "pipelines/definitions.h"
#include "schema/statedata.h"
#include "transfers/tabled/outside_definitions.h"
#include "transfers/tabled/register.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
// non-ASCII byte can be. The string is taken by value, so the caller's copy stays as it was.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Name, then default, of each column of a table of the intermediate database.
std::vector<std::string> described(const std::string& table) {
    std::vector<std::string> out;
    // In SQLite, joining text with NULL gives NULL, so without Coalesce a column that has no
    // default would lose its name too. With it, such a column reads "schcd=".
    for (const std::string& c :
         fx::queryIntermediate("SELECT name || '=' || Coalesce(dflt_value, '') FROM pragma_table_info('" + table + "')"))
        out.push_back(lower(c));
    return out;
}

// Builds the form described() returns, but lowers just the default. A layout name must therefore
// already be in lower case to match.
std::vector<std::string> expected(const schema::TableLayout& t) {
    std::vector<std::string> out;
    for (const auto& c : t.columns) out.push_back(c.name + "=" + lower(c.def.value_or("")));
    return out;
}

TEST(IntermediateTemplate, TheTableCreationBringsItToTheLayoutOfTheDefinitions) {
    testdb::resetIntermediate();
    rt::Transaction x;
    testdb::connectIntermediate(x);
    std::string error;
    ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
    console::createTables(x);
    // Comparing whole vectors checks the number and order of the columns as well. A missing table
    // yields an empty list and fails against its layout.
    for (const auto& t : statedata::tables()) EXPECT_EQ(described(t.name), expected(t)) << t.name;
    // A second run over a finished file must leave the stored schema text unchanged, so table
    // creation has to be repeatable.
    std::vector<std::string> once = fx::queryIntermediate("SELECT sql FROM sqlite_master ORDER BY name");
    console::createTables(x);
    EXPECT_EQ(fx::queryIntermediate("SELECT sql FROM sqlite_master ORDER BY name"), once);
    x.disconnect();
    testdb::resetIntermediate();
}

class RealCopy : public fx::RealStateTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override {
        setUpRealState(GetParam(), {"2010-11"});
        // A skip or fatal failure inside setUpRealState() returns from that function alone, so it
        // has to be tested here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        pp2k::registerDefinitions(testLibrary());
    }
};

TEST_P(RealCopy, TheCountersShowEachTablesFinalCounts) {
    auto w = open(1);
    rt::Transaction& x = w->newXportDb("ODBC", "\\T4RXport\\T4RXport\\T4RXport.Db", "Connectstring='DSN=T4RXport'");
    x.connect();
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    console::UoPipe p;
    // The pipe is shared by all cases. The 1999-00 case follows one that read rows and must end
    // with RowsRead at 0, so counts may not carry over; Start still returns 1 there.
    struct Case {
        const char* definition;
        const char* year;
        bool copies;
    } cases[] = {
        {"p_zup_keyvar_data_todb_m_2k6", "2010-11", true},
        {"p_zup_keyvar_data_todb_m_2k6", "1999-00", false},
        {"P_ZUP_SCHOOL_CODES_TODB_M_2K6", "2010-11", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.definition) + " " + c.year);
        // A marker the run has to overwrite: otherwise the "0" left by the previous case would
        // satisfy the last check.
        w->setText("st_time", "9.9");
        p.DataObject = c.definition;
        int rc = p.Start(w->tranOrcl(), x, w->errorRows(), {rt::Value(c.year), rt::Value(), rt::Value()});
        ASSERT_EQ(rc, 1) << p.lastError;
        EXPECT_EQ(c.copies, p.RowsRead > 0);
        EXPECT_EQ(w->text("st_read"), std::to_string(p.RowsRead));
        EXPECT_EQ(w->text("st_written"), std::to_string(p.RowsWritten));
        EXPECT_EQ(w->text("st_error"), std::to_string(p.RowsInError));
        EXPECT_EQ(p.RowsWritten + p.RowsInError, p.RowsRead);
        EXPECT_EQ(w->text("st_time"), "0");
    }
}

TEST_P(RealCopy, ProceedRunsTheTableDrivenExportIntoItsLogFile) {
    tabled::registerObjects(testLibrary());
    tabled::registerOutsideDefinitions(testLibrary());
    auto w = open(1);
    ASSERT_TRUE(w->newdcf());
    // The year comes first, since choosing it fills the district list. The district then enables
    // cb_ok, and click() does nothing on a disabled button.
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "0000 - All Districts");
    w->findChild<QPushButton*>("cb_ok")->click();
    ASSERT_FALSE(w->isfilename().empty());
    // Drops three characters, the length of a prefix like C:\, to find the file under driveC().
    std::string name = w->isfilename().substr(3);
    std::string log = fx::fileText(fx::driveC() + "/" + name);
    // rfind with position 0 can match at the very start only, making this a prefix test.
    EXPECT_EQ(log.rfind("Data Exported on ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\n\r\nDatabase Version : C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0\r\n\r\nDistrict Name : "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tRead : "), std::string::npos) << log;
    EXPECT_GT(w->findChild<QListWidget*>("lb_messages")->count(), 0);
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_cancel")->isEnabled());
    EXPECT_FALSE(fx::queryIntermediate("SELECT schcd FROM korel_keyvar").empty());
}

// The label becomes part of each test's name, so labels must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, RealCopy, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
