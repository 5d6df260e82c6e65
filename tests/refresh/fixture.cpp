#include "fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <filesystem>

#include "console/create_tables.h"
#include "support/run_program.h"
#include "refresh/register.h"
#include "refresh/truncate_tables.h"
#include "runtime/core/builtins.h"
#include "runtime/script/window.h"
#include "shell/f_center_screen.h"
#include "support/testdb.h"
#include "support/vanu2k_tables.h"
#include "support/widgets.h"

namespace rfx {

// School code and year, joined by a slash. The first two are district 0901 in 2010-11, the third
// is the same district in another year, and the last two belong to other districts. The tests rely
// on those first two being the ones an erase of 0901 removes.
const std::vector<std::string> kYearlyRows{"09010100101/2010-11", "09010100102/2010-11", "09010100101/2009-10",
                                           "09020100101/2010-11", "09900901001/2010-11"};
// Two codes of district 0901, one of 0902 and one of 0990, a district that is not seeded. The same
// codes go into tables of every code kind, which works because the erase looks at the first 4
// characters alone.
const std::vector<std::string> kCodeRows{"090101", "090102", "090201", "099009"};

std::vector<std::string> emptiedTables() {
    std::vector<std::string> out;
    for (const std::string& s : refresh::truncateSuffixes()) out.push_back("Korel_" + s);
    return out;
}

// Pairs each table with the column that holds its code: 7 yearly tables, then 11 code tables. The
// names are written out here and not taken from the refresh code, so a table missing there is
// still checked.
std::vector<std::pair<std::string, std::string>> vanu2kTables() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* s : {"Master", "Teacher", "EnrCentXam", "EnrolAge", "EnrolAge2", "Disability", "Incentives"})
        out.emplace_back(std::string("Vanu2k_") + s, "SchCode");
    for (auto [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Block", "BlkCd"}, {"Cluster", "Cl_Code"}, {"Village", "VilCode"}, {"Habitation", "HabitCd"},
             {"Panchayat", "Pnchcd"}, {"School", "SchCode"}, {"Vilhhld", "VilCode"}, {"VilInst", "VilCode"},
             {"VilNFE", "VilCode"}, {"VilPPF", "VilCode"}, {"VilMaster", "VilCode"}})
        out.emplace_back(std::string("Vanu2k_") + t, c);
    return out;
}

// An assertion here ends this function but not its caller, which goes on with whatever the file
// then holds.
void execIntermediate(const std::string& script) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    testdb::exec(t, script);
}

// Returns the first column as text, with an empty string for a row without fields. The loop stops
// at any code but 0, and the check after it accepts just 100, the end of the rows.
std::vector<std::string> query(const std::string& sql) {
    rt::Transaction t;
    testdb::connectIntermediate(t);
    std::vector<std::string> out;
    rt::Cursor c(t, sql);
    c.open();
    std::vector<rt::Value> row;
    for (c.fetch(row); t.SQLCode == 0; c.fetch(row)) out.push_back(row.empty() ? "" : row[0].text());
    EXPECT_EQ(t.SQLCode, 100) << sql << ": " << t.SQLErrText;
    return out;
}

// Names in lower case, since the file has them in mixed case and callers compare them with
// lower-case literals.
std::vector<std::string> fileTables() {
    std::vector<std::string> out;
    for (const std::string& t : query("SELECT name FROM sqlite_master WHERE type = 'table'")) out.push_back(rt::lower(t));
    return out;
}

std::map<std::string, long> rowCounts() {
    std::map<std::string, long> out;
    for (const std::string& table : query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        // The name is quoted as it stands in the file. The key of the map is in lower case, so
        // look-ups have to go through rt::lower or use a lower-case literal.
        std::vector<std::string> n = query("SELECT COUNT(*) FROM \"" + table + "\"");
        out[rt::lower(table)] = n.empty() ? -1 : rt::toLong(n[0]);
    }
    return out;
}

namespace {

// Two rows of '1' and '2' in every column.
std::string twoRows(const std::string& table) {
    std::vector<std::string> cols = query("SELECT name FROM pragma_table_info('" + table + "')");
    std::string names, one, two;
    // A comma goes before every column but the first: columns A and B give ( A, B ) with ( '1',
    // '1' ) and ( '2', '2' ). The two rows differ in every column, so they do not clash on a key.
    for (const std::string& c : cols) {
        names += (names.empty() ? "" : ", ") + c;
        one += std::string(one.empty() ? "" : ", ") + "'1'";
        two += std::string(two.empty() ? "" : ", ") + "'2'";
    }
    return "INSERT INTO " + table + " ( " + names + " ) VALUES ( " + one + " );\nINSERT INTO " + table + " ( " +
           names + " ) VALUES ( " + two + " );\n";
}

} // namespace

// The order matters: the tool makes the template, the console adds its tables and columns, an
// older file then gets the Vanu2k_ tables, and the rows come last because they are written for the
// columns found by then.
void makeIntermediate(File file) {
    testdb::resetIntermediate();
    ASSERT_EQ(runProgram({T4RX_MAKEDB, "--intermediate", "T4RXport"}), 0) << "the demo's tool makes the file";
    {
        // The inner block closes this connection before the helpers below open theirs.
        rt::Transaction t;
        testdb::connectIntermediate(t);
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        console::createTables(t);
        if (file == File::Older) {
            std::string error;
            ASSERT_TRUE(refresh::createVanu2kTables(t, error)) << error;
            testdb::exec(t, "CREATE TABLE Korel_EnrolAge2 ( SchCd VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );\n");
        }
    }

    // District 0901 has three schools in 2010-11 and one of them in 2009-10 as well, 0902 has one
    // school, and 0903 has none, for the case where there is nothing to delete.
    std::string script = R"(
INSERT INTO korel_district ( distcd, distname, inityear, prlimit ) VALUES ( '0901', 'East', '2000-01', 1 );
INSERT INTO korel_district ( distcd, distname, inityear, prlimit ) VALUES ( '0902', 'West', '2000-01', 1 );
INSERT INTO korel_district ( distcd, distname, inityear, prlimit ) VALUES ( '0903', 'North', '2000-01', 1 );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '09010100101', '2010-11', '090101001', '0901' );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '09010100102', '2010-11', '090101001', '0901' );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '09010200101', '2010-11', '090102001', '0901' );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '09010100101', '2009-10', '090101001', '0901' );
INSERT INTO korel_keyvar ( schcd, ac_year, vilcd, distcd ) VALUES ( '09020100101', '2010-11', '090201001', '0902' );
INSERT INTO korel_teacher ( schcd, ac_year, slno ) VALUES ( '09010100101', '2010-11', 1 );
INSERT INTO korel_teacher ( schcd, ac_year, slno ) VALUES ( '09010100101', '2010-11', 2 );
INSERT INTO korel_teacher ( schcd, ac_year, slno ) VALUES ( '09010100101', '2009-10', 1 );
INSERT INTO korel_teacher ( schcd, ac_year, slno ) VALUES ( '09020100101', '2010-11', 1 );
)";
    // Every other table gets two rows, so that emptying one by mistake changes its count. The
    // Vanu2k_ tables are left out here and filled below.
    for (const std::string& table : fileTables())
        if (table != "korel_district" && table != "korel_keyvar" && table != "korel_teacher" &&
            table.rfind("vanu2k_", 0) != 0)
            script += twoRows(table);
    if (file == File::Older) {
        for (const auto& [table, column] : vanu2kTables()) {
            if (column == "SchCode" && table != "Vanu2k_School") {
                // Splits at the slash: 09010100101/2010-11 has it at position 11, giving the code
                // before it and the year from position 12. No columns are named, so the values
                // must match the table's two columns in number and order.
                for (const std::string& r : kYearlyRows)
                    script += "INSERT INTO " + table + " VALUES ( '" + r.substr(0, r.find('/')) + "', '" +
                              r.substr(r.find('/') + 1) + "' );\n";
            } else {
                for (const std::string& c : kCodeRows) script += "INSERT INTO " + table + " VALUES ( '" + c + "' );\n";
            }
        }
    }
    execIntermediate(script);
}

// Puts a directory where the file was, so that SQLite cannot open it as a database.
void breakIntermediate() {
    std::filesystem::remove(testdb::sqliteFile("T4RXport"));
    std::filesystem::create_directories(testdb::sqliteFile("T4RXport"));
}

void RefreshTest::SetUp() {
    // Closing a test's window, often the last one open, would otherwise ask the application to
    // quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes go to dlg, which records them and answers from its list, so no test waits for
    // a user.
    rt::setDialogs(&dlg);
    rt::LibraryList::instance().clear();
    lib = std::make_shared<rt::Library>("t4rxprtm");
    refresh::registerObjects(*lib);
    lib->addObject("f_center_screen", rt::WindowFunction([](QWidget& w) { shell::f_center_screen(w); }));
    rt::LibraryList::instance().append(lib);
    makeIntermediate();
}

void RefreshTest::TearDown() {
    // dlg is a member of the test and about to be destroyed, so the runtime must let go of it
    // first.
    rt::setDialogs(nullptr);
    rt::LibraryList::instance().clear();
    std::error_code ec;
    // remove_all also handles the directory that breakIntermediate leaves. With the error code it
    // does not throw when there is nothing to remove.
    std::filesystem::remove_all(testdb::sqliteFile("T4RXport"), ec);
}

std::unique_ptr<refresh::w_delete> RefreshTest::open() {
    auto w = std::make_unique<refresh::w_delete>();
    w->show();
    // Handles the events that showing the window has queued, before a test touches its controls.
    QApplication::processEvents();
    return w;
}

void RefreshTest::choose(QWidget& w, const char* combo, const std::string& item) {
    testui::choose(w, combo, item);
}

std::string RefreshTest::text(QWidget& w, const char* name) {
    // A missing control gives null, and each cast below then gives null too, so it ends in the
    // failure at the bottom, as does a control of another type.
    QWidget* c = w.findChild<QWidget*>(name);
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text().toStdString();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title().toStdString();
    ADD_FAILURE() << "no control " << name;
    return {};
}

// Reads a combo box or a list. An unknown name gives an empty result and no failure, so compare
// with the lines you expect.
std::vector<std::string> RefreshTest::items(QWidget& w, const char* name) {
    std::vector<std::string> out;
    if (auto* c = w.findChild<QComboBox*>(name))
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    if (auto* l = w.findChild<QListWidget*>(name))
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
    return out;
}

void RefreshTest::pressDelete(QWidget& w, std::initializer_list<int> answers) {
    // The answers must be in place before the click, which runs the whole delete, questions
    // included, before it returns.
    dlg.answers = answers;
    auto* b = w.findChild<QAbstractButton*>("cb_ok");
    ASSERT_TRUE(b);
    b->click();
}

} // namespace rfx
