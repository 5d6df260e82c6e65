// The console opened in each mode: title, captions, states of the controls, the lists of years
// and districts, and the settings events.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>


#include "fixture.h"

namespace {

using fx::items;

// The texts checked are held partly by labels and partly by line edits, so both kinds are tried. A
// name that matches neither records a failure and gives an empty text, which lets the remaining
// checks run.
std::string label(QWidget& w, const char* name) {
    if (auto* l = w.findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* e = w.findChild<QLineEdit*>(name)) return e->text().toStdString();
    ADD_FAILURE() << "no control " << name;
    return {};
}

// The name must belong to a child of the window, since the result of the lookup is used unchecked.
// Qt also reports a control as disabled when its parent is.
bool enabled(QWidget& w, const char* name) { return w.findChild<QWidget*>(name)->isEnabled(); }
// True only when the control and all its parents are shown, so the window has to be open before
// this is asked.
bool visible(QWidget& w, const char* name) { return w.findChild<QWidget*>(name)->isVisible(); }

// Adds nothing to the fixture; the separate name gives these tests their own suite to instantiate
// per state.
class ConsoleOpen : public fx::StateTest {};

TEST_P(ConsoleOpen, EachModeShowsItsTitleCaptionsAndYears) {
    struct Case {
        int mode;
        const char* title;
        const char* src;
        const char* dest;
        const char* state; // sle_dist
        std::vector<std::string> years;
        bool ordered; // only the export of school data orders its years
    } cases[] = {
        {1, "Export School and Village data", "&Source Database", "&Destination Database", "MADHYA",
         {"2010-11", "2009-10", "2008-09"}, true},
        {2, "Import School and Village data", "De&stination database", "Source &database", "MADHYA",
         {"2006-07", "2010-11"}, false},
        {3, "Export Village data", "&Source Database", "&Destination Database", "MADHYA", {"2004-05", "2005-06"}, false},
        {4, "Import Village data", "De&stination database", "Source &database", "MADHYA", {"2003-04"}, false},
        {0, "", "&Source Database", "&Destination Database", "", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto w = open(c.mode);
        EXPECT_EQ(w->windowTitle().toStdString(), c.title);
        EXPECT_EQ(label(*w, "st_1a"), c.title);
        EXPECT_EQ(label(*w, "st_src"), c.src);
        EXPECT_EQ(label(*w, "st_dest"), c.dest);
        EXPECT_EQ(label(*w, "st_date"), "22.02.2011");
        EXPECT_EQ(label(*w, "sle_out"), "scott's database");
        EXPECT_EQ(label(*w, "sle_log"), "\\Korel\\T4RXport\\T4RXport.Db");
        EXPECT_EQ(label(*w, "st_user"), "SCOTT");
        EXPECT_EQ(label(*w, "st_tblspace"), "USERS_TS");
        EXPECT_EQ(label(*w, "sle_dist"), c.state);
        EXPECT_EQ(label(*w, "st_3"), "(using intermediate database Rel. 2010) ");
        EXPECT_EQ(label(*w, "st_mess"), "");
        std::vector<std::string> years = items(*w, "ddlb_blk");
        if (!c.ordered) std::sort(years.begin(), years.end());
        EXPECT_EQ(years, c.years);
        EXPECT_EQ(w->text("ddlb_blk"), "") << "no year is chosen";
        EXPECT_TRUE(w->newdcf());
        EXPECT_EQ(w->enrLevel(), 2);
        EXPECT_EQ(w->iiprocess(), c.mode);
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text;
        dialogs.boxes.clear();
    }
}

// Every caption and item of the console is the window's own text, letters and blanks included: the
// design texts, and those the opening writes in mode 1.
TEST_P(ConsoleOpen, EveryCaptionIsTheWindowsOwnText) {
    auto w = open(1);
    struct Caption {
        const char* control;
        const char* text;
    } captions[] = {
        {"st_date", "22.02.2011"},
        {"cb_setvar", "Variables &Settings"},
        {"cbx_attendance", "Attendance Data"},
        {"cbx_enragebycaste", "Enr by Age by Caste (Gen,SC,ST,OBC,Muslim)"},
        {"cbx_suppvar", "State Defined Variables"},
        {"st_enrlvl", "Enrolment to Export / Import"},
        {"cbx_shutdown", "Shutdo&wn computer when export/import process is completed."},
        {"cb_viewlog", "&View Log"},
        {"st_dcfver", "Data Capture Format version"},
        {"st_11", "Select &District(s)"},
        {"st_12", "Total rows"},
        {"rb_append", "&Append"},
        {"st_9", "State name"},
        {"st_8", "Tablespace name"},
        {"st_7a", "User name"},
        {"st_7", "Time (Secs.)"},
        {"st_6", "Errors"},
        {"st_5", "Written"},
        {"st_4", "Read"},
        {"st_1", "&Messages"},
        {"st_3", "(using intermediate database Rel. 2010) "},
        {"st_blk", "&Years"},
        {"sle_log", "\\Korel\\T4RXport\\T4RXport.Db"},
        {"st_dest", "&Destination Database"},
        {"sle_out", "scott's database"},
        {"st_src", "&Source Database"},
        {"st_2", "   Vanu at State Level (Rel. 2010)"},
        {"st_1a", "Export School and Village data"},
        {"cb_ok", "&Proceed"},
        {"cb_cancel", "E&xit"},
        {"gb_1", "Read write status"},
        {"gb_ts", "Settings..."},
    };
    for (const Caption& c : captions) EXPECT_EQ(w->text(c.control), c.text) << c.control;
    EXPECT_EQ(w->windowTitle().toStdString(), "Export School and Village data");
    EXPECT_EQ(items(*w, "ddlb_block"), std::vector<std::string>{"00 - All Blocks"});
    EXPECT_EQ(items(*w, "ddlb_enrlvl"), (std::vector<std::string>{"1 - Class 1 - 8", "2 - Class 1 - 12"}));
    EXPECT_EQ(items(*w, "ddlb_dcf"), (std::vector<std::string>{"1 - Vanu 1.2", "2 - Vanu 2.0"}));
}

TEST_P(ConsoleOpen, ControlsStartDisabledHiddenOrTickedAsDesigned) {
    // Before the start-up event and after it: no year chosen, the district list disabled and showing
    // nothing, the focus on the year list.
    rt::message().DoubleParm = 1;
    {
        console::W_xport designed(session());
        for (const char* name : {"cb_ok", "cb_setvar", "ddlb_block", "cbx_attendance"})
            EXPECT_FALSE(enabled(designed, name)) << name;
        EXPECT_EQ(items(designed, "ddlb_block"), std::vector<std::string>{"00 - All Blocks"});
        EXPECT_EQ(designed.text("ddlb_block"), "");
    }
    auto w = open(1);
    for (const char* name : {"cb_ok", "cb_setvar", "ddlb_block", "cbx_attendance"})
        EXPECT_FALSE(enabled(*w, name)) << name;
    for (const char* name :
         {"cb_viewlog", "cb_cancel", "ddlb_blk", "rb_append", "cbx_suppvar", "cbx_enragebycaste", "cbx_shutdown"})
        EXPECT_TRUE(enabled(*w, name)) << name;
    for (const char* name : {"ddlb_enrlvl", "st_enrlvl", "ddlb_dcf", "st_dcfver", "dw_error"})
        EXPECT_FALSE(visible(*w, name)) << name;
    EXPECT_TRUE(w->findChild<QRadioButton*>("rb_append")->isChecked());
    EXPECT_TRUE(w->findChild<QCheckBox*>("cbx_attendance")->isChecked());
    EXPECT_FALSE(w->findChild<QCheckBox*>("cbx_suppvar")->isChecked());
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isDefault());
    for (const char* name : {"lb_messages", "dw_error"}) {
        auto* v = w->findChild<QAbstractScrollArea*>(name);
        EXPECT_EQ(v->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
        EXPECT_EQ(v->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
    }
    EXPECT_EQ(items(*w, "ddlb_blk"), (std::vector<std::string>{"2010-11", "2009-10", "2008-09"}));
    EXPECT_EQ(w->text("ddlb_blk"), "") << "no year is chosen";
    EXPECT_EQ(w->gyear(), "");
    EXPECT_EQ(items(*w, "ddlb_block"), std::vector<std::string>{"00 - All Blocks"});
    EXPECT_EQ(w->text("ddlb_block"), "");
    EXPECT_EQ(items(*w, "ddlb_dcf"), (std::vector<std::string>{"1 - Vanu 1.2", "2 - Vanu 2.0"}));
    EXPECT_EQ(items(*w, "ddlb_enrlvl"), (std::vector<std::string>{"1 - Class 1 - 8", "2 - Class 1 - 12"}));
    EXPECT_EQ(w->text("ddlb_dcf"), "2 - Vanu 2.0");
    EXPECT_EQ(w->text("ddlb_enrlvl"), "2 - Class 1 - 12");
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("ddlb_blk"));
    EXPECT_TRUE(dialogs.boxes.empty());

    // The tab stops among the controls that can take the focus: the design order, the hidden and
    // disabled ones skipped, then the two option boxes that have no letter.
    auto tabStops = [&] {
        std::vector<std::string> order;
        QWidget* first = w->findChild<QWidget*>("ddlb_blk");
        QWidget* x = first;
        do {
            if ((x->focusPolicy() & Qt::TabFocus) && x->isVisibleTo(w.get()) && x->isEnabled() && x != w.get())
                order.push_back(x->objectName().toStdString());
            x = x->nextInFocusChain();
        } while (x != first);
        return order;
    };
    EXPECT_EQ(tabStops(), (std::vector<std::string>{"ddlb_blk", "rb_append", "cb_viewlog", "cb_cancel", "lb_messages",
                                                    "cbx_enragebycaste", "cbx_suppvar"}));
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "2301 - East");
    EXPECT_EQ(tabStops(), (std::vector<std::string>{"ddlb_blk", "ddlb_block", "rb_append", "cb_ok", "cb_viewlog",
                                                    "cb_setvar", "cb_cancel", "lb_messages", "cbx_enragebycaste",
                                                    "cbx_suppvar"}));
}

// A year and a district chosen with the lists' own keys: the first Down chooses the first item of a
// list that shows none, in a list of one item too; the list of years chosen again from its popup
// sends its choice although it does not change. An empty year list chooses nothing and says nothing.
TEST_P(ConsoleOpen, TheListsOwnKeysChooseAYearAndADistrict) {
    struct Case {
        int mode;
        std::string year;                   // the first the list holds
        std::vector<std::string> districts; // its districts
    } cases[] = {
        {1, "2010-11", {"0000 - All Districts", "2301 - East", "2302 - West"}},
        {2, "", {}}, // the file's first year, whichever it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto w = open(c.mode);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        auto* years = w->findChild<QComboBox*>("ddlb_blk");
        ASSERT_EQ(QApplication::focusWidget(), years);
        QTest::keyClick(years, Qt::Key_Down);
        const std::string year = c.year.empty() ? items(*w, "ddlb_blk").front() : c.year;
        EXPECT_EQ(w->text("ddlb_blk"), year);
        EXPECT_EQ(w->gyear(), year);
        EXPECT_TRUE(enabled(*w, "cb_setvar"));
        auto* districts = w->findChild<QComboBox*>("ddlb_block");
        EXPECT_TRUE(districts->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), districts) << "the district list takes the keyboard";
        if (!c.districts.empty()) {
            EXPECT_EQ(items(*w, "ddlb_block"), c.districts);
        }
        EXPECT_EQ(w->text("ddlb_block"), "") << "no district is chosen";
        EXPECT_FALSE(enabled(*w, "cb_ok"));
        QTest::keyClick(districts, Qt::Key_Down);
        EXPECT_EQ(w->text("ddlb_block"), "0000 - All Districts");
        EXPECT_EQ(w->tdistcd(), std::nullopt);
        EXPECT_TRUE(enabled(*w, "cb_ok"));

        // The same year once more from the list's popup: the districts are listed anew.
        years->setFocus();
        QTest::keyClick(years, Qt::Key_F4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return years->view()->isVisible(); }, 2000)) << "the popup opens";
        QTest::keyClick(years->view(), Qt::Key_Return);
        EXPECT_EQ(w->text("ddlb_blk"), year);
        EXPECT_EQ(w->text("ddlb_block"), "") << "the year's districts were listed again";
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    // An empty year list: nothing chosen, no warning.
    testdb::exec(*tran_orcl, "DELETE FROM Korel_KeyVar;");
    auto w = open(1);
    EXPECT_TRUE(items(*w, "ddlb_blk").empty());
    QTest::keyClick(w->findChild<QComboBox*>("ddlb_blk"), Qt::Key_Down);
    EXPECT_FALSE(enabled(*w, "ddlb_block"));
    EXPECT_FALSE(enabled(*w, "cb_setvar"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(ConsoleOpen, AYearListsItsDistrictsAndADistrictEnablesProceed) {
    auto w = open(1);
    choose(*w, "ddlb_blk", "2010-11");
    EXPECT_EQ(w->gyear(), "2010-11");
    EXPECT_TRUE(enabled(*w, "cb_setvar"));
    EXPECT_TRUE(enabled(*w, "ddlb_block"));
    EXPECT_FALSE(enabled(*w, "cb_ok"));
    // Listed once each, sorted; 2303 has schools only in other years, 2399 is no district.
    EXPECT_EQ(items(*w, "ddlb_block"),
              (std::vector<std::string>{"0000 - All Districts", "2301 - East", "2302 - West"}));

    choose(*w, "ddlb_block", "2302 - West");
    EXPECT_EQ(w->tdistcd(), std::optional<std::string>("2302"));
    EXPECT_TRUE(enabled(*w, "cb_ok"));

    // Another year replaces the list, none of it chosen, but keeps the district and Proceed.
    choose(*w, "ddlb_blk", "2009-10");
    EXPECT_EQ(items(*w, "ddlb_block"), (std::vector<std::string>{"0000 - All Districts", "2303 - North"}));
    EXPECT_EQ(w->text("ddlb_block"), "");
    EXPECT_EQ(w->tdistcd(), std::optional<std::string>("2302"));
    EXPECT_TRUE(enabled(*w, "cb_ok"));

    choose(*w, "ddlb_block", "0000 - All Districts");
    EXPECT_EQ(w->tdistcd(), std::nullopt);
    EXPECT_TRUE(enabled(*w, "cb_ok"));

    choose(*w, "ddlb_blk", "2008-09"); // no school in Korel_Master for the year
    EXPECT_EQ(items(*w, "ddlb_block"), std::vector<std::string>{"0000 - All Districts"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(ConsoleOpen, TheImportListsTheDistrictsOfTheIntermediateDatabase) {
    auto w = open(2);
    choose(*w, "ddlb_blk", "2006-07");
    EXPECT_EQ(items(*w, "ddlb_block"), (std::vector<std::string>{"0000 - All Districts", "2302 - West"}));
    // The start of the import brought the file up: the population table of all levels is there.
    EXPECT_EQ(fx::queryIntermediate("SELECT name FROM sqlite_master WHERE name = 'Korel_Population_All'").size(), 1u);

    // The variant nothing calls adds the year's districts of the file to what the list holds,
    // neither emptying it nor heading it with all districts.
    w->findChild<QWidget*>("cb_ok")->setFocus();
    w->wf_populate_blocks();
    EXPECT_EQ(items(*w, "ddlb_block"), (std::vector<std::string>{"0000 - All Districts", "2302 - West", "2302 - West"}));
    EXPECT_TRUE(enabled(*w, "ddlb_block"));
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("ddlb_block"));
    EXPECT_EQ(w->text("ddlb_block"), "");
    // Without a connected file it adds nothing and says nothing.
    auto x = open(1);
    choose(*x, "ddlb_blk", "2010-11");
    x->wf_populate_blocks();
    EXPECT_EQ(items(*x, "ddlb_block"), (std::vector<std::string>{"0000 - All Districts", "2301 - East", "2302 - West"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(ConsoleOpen, EmptyChoicesWarnAndDisableProceed) {
    struct Case {
        const char* list;
        const char* title;
        const char* text;
    } cases[] = {
        {"ddlb_blk", "V A N U @ S - Warning!", "Please select a year to export data."},
        {"ddlb_block", "V A N U @ S - Warning!", "Please select a district to export data."},
        {"ddlb_enrlvl", "K O R E L", "Please select an Enrolment Level."},
        {"ddlb_dcf", "K O R E L", "Please select a format type to export data."},
    };
    // Starts from a complete choice, so that each empty choice has something to take away.
    auto w = open(1);
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "2301 - East");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The case before has disabled Proceed; without this the check at the end of the loop
        // would pass whatever the handler did.
        w->findChild<QPushButton*>("cb_ok")->setEnabled(true);
        dialogs.boxes.clear();
        auto* combo = w->findChild<QComboBox*>(c.list);
        combo->setCurrentIndex(-1);
        // Setting the index in code does not emit activated, which Qt keeps for the user's own
        // choice, so the signal is sent by hand.
        emit combo->activated(-1);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, c.title);
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_FALSE(enabled(*w, "cb_ok"));
    }
    // What the empty items leave: the year, the level and the format as they were; no district.
    EXPECT_EQ(w->gyear(), "2010-11");
    // Only the district is cleared by its empty choice; the year above survives although its list
    // was emptied too.
    EXPECT_EQ(w->tdistcd(), std::nullopt);
    EXPECT_EQ(w->enrLevel(), 2);
    EXPECT_TRUE(w->newdcf());
    EXPECT_FALSE(enabled(*w, "cb_setvar"));
}

TEST_P(ConsoleOpen, AnUnreachableFileEndsTheImportStart) {
    const std::string file = testdb::sqliteFile("T4RXport");
    struct Case {
        const char* label;
        std::function<void()> make;
        std::string reason; // what the box says after the fixed words
        bool noFile;
    } cases[] = {
        {"a folder in place of the file", [] { fx::breakIntermediate(); }, "unable to open database file: " + file,
         false},
        {"no file", [&] { std::filesystem::remove_all(file); },
         "The data source T4RXport names the database file " + file + ", which is not there.", true},
    };
    for (const auto& c : cases)
    for (int mode : {2, 4}) {
        SCOPED_TRACE(std::string(c.label) + ", mode " + std::to_string(mode));
        c.make();
        dialogs.boxes.clear();
        auto w = open(mode);
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_EQ(dialogs.boxes[0].title, "Test Database");
        EXPECT_EQ(dialogs.boxes[0].text.rfind("Unable to connect to source database. Terminating data processing.\n\n", 0), 0u);
        EXPECT_NE(dialogs.boxes[0].text.find(c.reason), std::string::npos) << dialogs.boxes[0].text;
        EXPECT_EQ(dialogs.boxes[1].title, w->titleText());
        const std::string fixed = "Unable to connect to source database.  Terminating merge data process.\n\n";
        EXPECT_EQ(dialogs.boxes[1].text.rfind(fixed, 0), 0u) << dialogs.boxes[1].text;
        EXPECT_NE(dialogs.boxes[1].text.find(c.reason), std::string::npos) << dialogs.boxes[1].text;
        if (c.noFile) {
            EXPECT_FALSE(std::filesystem::exists(file)) << "no file is made in its place";
        }
        EXPECT_EQ(label(*w, "st_mess"), "Destination connection failed");
        // A file that cannot be read is no release.
        EXPECT_EQ(label(*w, "st_3"), "(using intermediate database)");
        EXPECT_TRUE(items(*w, "ddlb_blk").empty());
        EXPECT_FALSE(enabled(*w, "cb_ok"));
    }
}

// The intermediate data source not defined, or its driver misspelled: the release test's box and the
// import start's give the data source and why after the driver manager's words. Each case is an
// odbc.ini of its own (the driver manager keeps what it read of a file for a while).
TEST_P(ConsoleOpen, AnIntermediateDataSourceTheDriverManagerCannotFindIsNamedWithWhy) {
    struct Restore {
        std::string ini = std::getenv("ODBCINI");
        ~Restore() { setenv("ODBCINI", ini.c_str(), 1); }
    } restore;
    std::ifstream in(restore.ini);
    const std::string sound((std::istreambuf_iterator<char>(in)), {});
    const std::string section = "[T4RXport]\nDriver=SQLite3\n";
    ASSERT_NE(sound.find(section), std::string::npos);
    const std::string gone = testdb::folder() + "/odbc-without-t4rxport.ini";
    const std::string typo = testdb::folder() + "/odbc-misspelled.ini";
    const std::string dm = "[unixODBC][Driver Manager]Data source name not found and no default driver specified\n\n";
    const struct {
        std::string ini;
        std::string section; // in place of the sound one
        std::string why;
    } cases[] = {
        {gone, "[T4RXport_old]\nDriver=SQLite3\n",
         dm + "The data source T4RXport is defined neither in " + gone +
             " (the user's data sources) nor in " + testdb::systemOdbcIni() + " (the system's)."},
        {typo, "[T4RXport]\nDriver=SQLtie3\n",
         dm + "The data source T4RXport, defined in " + typo +
             ", names the driver \"SQLtie3\", which is not installed: no ODBC driver of that name is registered in " +
             testdb::folder() + "/system/odbcinst.ini (odbcinst -q -d lists those that are)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        std::string text = sound;
        text.replace(text.find(section), section.size(), c.section);
        std::ofstream(c.ini) << text;
        setenv("ODBCINI", c.ini.c_str(), 1);
        dialogs.boxes.clear();
        auto w = open(2);
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_EQ(dialogs.boxes[0].title, "Test Database");
        EXPECT_EQ(dialogs.boxes[0].text, "Unable to connect to source database. Terminating data processing.\n\n" + c.why);
        EXPECT_EQ(dialogs.boxes[1].title, w->titleText());
        EXPECT_EQ(dialogs.boxes[1].text,
                  "Unable to connect to source database.  Terminating merge data process.\n\n" + c.why);
        EXPECT_EQ(label(*w, "st_mess"), "Destination connection failed");
    }
}

// The import start brings the file up to the newer tables and columns; what it could not give the
// file is listed in the messages as a run lists it.
TEST_P(ConsoleOpen, TheImportStartListsWhatItCouldNotCreate) {
    auto messages = [](QWidget& w) {
        std::vector<std::string> out;
        auto* l = w.findChild<QListWidget*>("lb_messages");
        // A missing list is treated as an empty one, so the size check that follows reports it
        // instead of a crash.
        for (int i = 0; l && i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
        return out;
    };
    {
        // The fixture's file has no Korel_Repeaters912 to take the caste columns.
        auto w = open(2);
        std::vector<std::string> lines = messages(*w);
        // One failure takes two lines: the statement that failed, then the database's reason,
        // indented by a tab.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Error in creating tables : Alter Table Korel_Repeaters912");
        EXPECT_EQ(lines[1].rfind("\t", 0), 0u);
        EXPECT_NE(lines[1].find("no such table: Korel_Repeaters912"), std::string::npos) << lines[1];
        EXPECT_FALSE(fx::items(*w, "ddlb_blk").empty()) << "the start goes on";
    }
    // With the table present, even with its two key columns only, the same start has somewhere to
    // add the others. The braces above have already ended the first window.
    fx::execIntermediate("CREATE TABLE Korel_Repeaters912 ( SchCd CHAR(11) NOT NULL, Ac_Year CHAR(7) NOT NULL );\n");
    auto w = open(2);
    EXPECT_TRUE(messages(*w).empty());
    // Two columns from the statement above and 48 added by the start, 50 in all. The stored
    // definition of this table agrees: 74 columns, of which 26 come before c1bsc, the first of the
    // 48.
    EXPECT_EQ(fx::queryIntermediate("SELECT name FROM pragma_table_info('Korel_Repeaters912')").size(), 2u + 48u);
}

TEST_P(ConsoleOpen, ExitClosesAtOnce) {
    auto w = open(1);
    w->findChild<QPushButton*>("cb_cancel")->click();
    // w keeps the window object after it closes, so its state can still be read.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(States, ConsoleOpen, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
