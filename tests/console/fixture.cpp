/*
 * Builds the databases the console tests run on, opens the console on them and clears up
 * afterwards. A test starts from setUpState, with a few rows written here, or from setUpRealState,
 * with a generated state. Both reset the target, install the scripted dialogs, connect tran_orcl
 * and then rebuild the intermediate database. The dialogs, the log clock and the library list are
 * shared by the whole process, so TearDown puts them back before the next test.
 */
#include "fixture.h"

#include <QApplication>
#include <QComboBox>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/log_file.h"
#include "runtime/db/sql_text.h"
#include "runtime/dialects/dialect.h"
#include "runtime/script/settings.h"
#include "schema/layout.h"
#include "schema/statedata.h"
#include "support/widgets.h"

namespace fx {

// The rows are uneven on purpose of the lists drawn from them: Korel_Master holds a school of
// district 2399, which Korel_District lacks, and the year 2007-08, which Korel_KeyVar lacks.
// Changing a row can therefore change what a test finds in a list.
void makeState(rt::Transaction& t) {
    testdb::exec(t, R"(
CREATE TABLE Korel_District ( DistCd CHAR(4) NOT NULL, DistName VARCHAR(30), StatName VARCHAR(30) );
INSERT INTO Korel_District VALUES ( '2301', 'East', 'Madhya' );
INSERT INTO Korel_District VALUES ( '2302', 'West', 'Madhya' );
INSERT INTO Korel_District VALUES ( '2303', 'North', 'Madhya' );
CREATE TABLE Korel_KeyVar ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL );
INSERT INTO Korel_KeyVar VALUES ( '23010100101', '2009-10' );
INSERT INTO Korel_KeyVar VALUES ( '23020100101', '2010-11' );
INSERT INTO Korel_KeyVar VALUES ( '23010100102', '2010-11' );
INSERT INTO Korel_KeyVar VALUES ( '23010100103', '2008-09' );
CREATE TABLE Korel_Master ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL );
INSERT INTO Korel_Master VALUES ( '23010100101', '2010-11' );
INSERT INTO Korel_Master VALUES ( '23010100102', '2010-11' );
INSERT INTO Korel_Master VALUES ( '23020100101', '2010-11' );
INSERT INTO Korel_Master VALUES ( '23990100101', '2010-11' );
INSERT INTO Korel_Master VALUES ( '23030100101', '2009-10' );
INSERT INTO Korel_Master VALUES ( '23030100101', '2007-08' );
CREATE TABLE KOREL_SUPPVAR ( VARID NUMERIC(3,0) NOT NULL, AC_YEAR CHAR(7) NOT NULL, VARTYPE NUMERIC(1,0),
  VARLEN NUMERIC(9,0), VARVALIDATION CHAR(50), VISIBLE_YN NUMERIC(1,0), VARVALUE CHAR(100), VARGROUP NUMERIC(2,0),
  VARSEQ NUMERIC(3,0), VARDESC CHAR(100), PRIMARY KEY ( VARID, AC_YEAR ) );
)");
    // The stand-in for the dictionary view of users, the village master and the older Vanu2k_
    // tables, as a state's DDL makes them.
    auto read = [](const std::string& path) {
        // Binary mode keeps the file's line ends as they are. The check is an EXPECT because an
        // ASSERT cannot return from a lambda that yields a value; a missing file is recorded as a
        // failure and read as empty text.
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    testdb::exec(t, read(T4RX_SOURCE_DIR "/schema/state_extra.sql"));
    std::vector<schema::TableLayout> tables, village;
    std::string error;
    ASSERT_TRUE(schema::parseLayout(read(T4RX_SOURCE_DIR "/schema/older_tables.txt"), tables, error)) << error;
    ASSERT_TRUE(schema::parseLayout(read(T4RX_SOURCE_DIR "/transfers/village/village_tables.txt"), village, error))
        << error;
    // Of the village layouts only korel_vilmaster is wanted; it joins the older tables so that one
    // DDL script creates them together.
    for (const auto& l : village)
        if (l.name == "korel_vilmaster") tables.push_back(l);
    testdb::exec(t, testdb::isPostgres(t) ? schema::stateDdlPostgres(tables)
                                                         : schema::stateDdlSqlite(tables));
    // These inserts come last because their tables are created by the scripts run just above.
    testdb::exec(t, R"(
INSERT INTO Dba_Users ( UserName, Default_TableSpace ) VALUES ( 'SCOTT', 'users_ts' );
INSERT INTO Korel_VilMaster ( VilCd, Ac_Year ) VALUES ( '230101001', '2005-06' );
INSERT INTO Korel_VilMaster ( VilCd, Ac_Year ) VALUES ( '230101002', '2004-05' );
)");
}

// The connection is local and ends with the function, so a later reader opens its own. A failed
// connection returns before the script is tried.
void execIntermediate(const std::string& script) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    testdb::exec(t, script);
}

// The reset comes first because the CREATE statements would fail on tables left by an earlier
// call. The district inserts name their three columns, so the same rows fit the table of three
// columns and the one of four that release2010 makes.
void makeIntermediate(bool release2010) {
    testdb::resetIntermediate();
    execIntermediate(std::string("CREATE TABLE Korel_District ( DistCd CHAR(4), DistName VARCHAR(30), StatName VARCHAR(30)") +
                     (release2010 ? ", DistVar1 VARCHAR(10) );\n" : " );\n") + R"(
INSERT INTO Korel_District ( DistCd, DistName, StatName ) VALUES ( '2301', 'East', 'Madhya' );
INSERT INTO Korel_District ( DistCd, DistName, StatName ) VALUES ( '2302', 'West', 'Madhya' );
CREATE TABLE Korel_KeyVar ( SchCd CHAR(11), Ac_Year CHAR(7) );
INSERT INTO Korel_KeyVar VALUES ( '23010100101', '2010-11' );
INSERT INTO Korel_KeyVar VALUES ( '23020100101', '2006-07' );
CREATE TABLE Korel_Master ( SchCd CHAR(11), Ac_Year CHAR(7) );
INSERT INTO Korel_Master VALUES ( '23020100101', '2006-07' );
CREATE TABLE Korel_VilMaster ( VilCd CHAR(9), Ac_Year CHAR(7) );
INSERT INTO Korel_VilMaster VALUES ( '230101001', '2003-04' );
)");
}

std::vector<std::string> queryIntermediate(const std::string& sql) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    std::vector<std::string> out;
    rt::Cursor c(t, sql);
    c.open();
    std::vector<rt::Value> row;
    for (c.fetch(row); t.SQLCode == 0; c.fetch(row)) out.push_back(row.empty() ? "" : row[0].text());
    // Code 100 means the rows ran out. Any other code that ended the loop is an SQL error, which
    // would otherwise look like a short or empty result.
    EXPECT_EQ(t.SQLCode, 100) << sql << ": " << t.SQLErrText;
    return out;
}

// A folder takes the place of the database file, so SQLite finds the path but cannot open it. The
// file has to go first, since a folder cannot be created over it.
void breakIntermediate() {
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
}

// A combo box that is not found gives an empty list, the same as one without items.
std::vector<std::string> items(QWidget& w, const char* combo) {
    std::vector<std::string> out;
    auto* c = w.findChild<QComboBox*>(combo);
    for (int i = 0; c && i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

console::TimePoint jan5() {
    std::tm tm{};
    // tm_year counts from 1900, so 2011 is stored as 111, and tm_mon counts from 0, so January is
    // 0. The -1 in tm_isdst lets mktime work out daylight saving for the local zone.
    tm.tm_year = 2011 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

const std::string& driveC() { return rt::Settings::instance().driveC; }

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ConsoleTest::setUpState(const testdb::StateDatabase& target) {
    testdb::reset(target);
    // A skip or a fatal failure inside a helper returns only from that helper, so the test's state
    // is asked here before going on.
    if (IsSkipped()) return;
    rt::setDialogs(&dialogs);
    signOn.user = "scott";
    signOn.connectString = "STATE_X";
    tran_orcl = std::make_unique<rt::Transaction>();
    testdb::connectState(*tran_orcl, target);
    ASSERT_EQ(tran_orcl->SQLCode, 0) << tran_orcl->SQLErrText;
    makeState(*tran_orcl);
    makeIntermediate(true);
}

// Runs after skipped and failed set-ups too, so lib and tran_orcl may still be null here.
void ConsoleTest::TearDown() {
    rt::setDialogs(nullptr);
    console::setLogClock({});
    if (lib) {
        // Empties the whole list, including libraries a test appended itself, but only if
        // testLibrary() was called. It precedes the reset of tran_orcl because a test may have put
        // that pointer in the library.
        rt::LibraryList::instance().clear();
        lib.reset();
    }
    std::error_code ec;
    // Removes the database file or the empty folder breakIntermediate left. With the error code, a
    // failed removal does not throw.
    std::filesystem::remove(testdb::sqliteFile("T4RXport"), ec);
    tran_orcl.reset();
}

// The tables must exist before fillState writes to them. A derived SetUp checks IsSkipped() and
// HasFatalFailure() after this call, because returning early from here does not stop the caller.
void RealStateTest::setUpRealState(const testdb::StateDatabase& target, const std::vector<std::string>& years,
                                   int schools) {
    testdb::reset(target);
    if (IsSkipped()) return;
    rt::setDialogs(&dialogs);
    signOn.user = "scott";
    tran_orcl = std::make_unique<rt::Transaction>();
    testdb::connectState(*tran_orcl, target);
    ASSERT_EQ(tran_orcl->SQLCode, 0) << tran_orcl->SQLErrText;
    std::string error;
    statedata::Options o;
    o.schools = schools;
    o.years = years;
    ASSERT_TRUE(statedata::createStateTables(*tran_orcl, error)) << error;
    ASSERT_TRUE(statedata::createStateExtra(*tran_orcl, error)) << error;
    ASSERT_TRUE(statedata::fillState(*tran_orcl, o, nullptr, error)) << error;
    testdb::resetIntermediate();
    rt::Transaction x;
    testdb::connectIntermediate(x);
    ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
}

// The session gets a bare pointer; the fixture keeps ownership of tran_orcl, so a console must be
// gone before TearDown.
console::Session ConsoleTest::session() { return console::Session{tran_orcl.get(), signOn, "22.02.2011"}; }

std::unique_ptr<console::W_xport> ConsoleTest::open(int mode) {
    // The mode travels in the shared message object, so it is set before the window is
    // constructed.
    rt::message().DoubleParm = mode;
    auto w = std::make_unique<console::W_xport>(session());
    w->show();
    QApplication::processEvents();
    return w;
}

void ConsoleTest::choose(QWidget& w, const char* combo, const std::string& item) {
    testui::choose(w, combo, item);
}

rt::Library& ConsoleTest::testLibrary() {
    // The first call creates the library and puts it on the list; later calls return the same one,
    // so objects added in several steps end up together.
    if (!lib) {
        lib = std::make_shared<rt::Library>("tests");
        rt::LibraryList::instance().append(lib);
    }
    return *lib;
}

} // namespace fx
