// The refresh window opened on the intermediate database: its controls, the release and the
// districts, the choices of district and year with their counts, Delete's checks and questions,
// and a database it cannot reach.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <set>

#include "fixture.h"
#include "support/access_keys.h"
#include "support/unreadable_files.h"
#include "support/testdb.h"

namespace {

using rfx::RefreshTest;

// Adds nothing to the fixture; it only gives these tests a suite name of their own, so they can be
// filtered apart from the other users of RefreshTest.
class RefreshOpen : public RefreshTest {};

TEST_F(RefreshOpen, ShowsTheReleaseAndTheDistrictsWithControlsAsDesigned) {
    auto w = open();
    EXPECT_EQ(w->objectName(), "w_delete");
    EXPECT_EQ(w->windowTitle().toStdString(), "Refresh Database (C:\\Korel\\T4RXport.Db)");
    EXPECT_TRUE(w->isModal());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(text(*w, "st_dbver"), " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 2.0");
    // The list holds four items while the status line counts 3: the fixed item 0000 is not a
    // fetched district and is left out of the count.
    EXPECT_EQ(items(*w, "ddlb_dist"),
              (std::vector<std::string>{"0000 - All Districts", "0901 - East", "0902 - West", "0903 - North"}));
    EXPECT_EQ(text(*w, "ddlb_dist"), "") << "nothing is chosen";
    EXPECT_EQ(text(*w, "st_mess"), "3 District(s) fetched successfully");
    EXPECT_TRUE(dlg.boxes.empty());
    // Two busy spells, each ended before the next begins. A spell left without its end would show
    // here as a missing false.
    EXPECT_EQ(dlg.busy, (std::vector<bool>{true, false, true, false}));

    struct Caption {
        const char* control;
        const char* text;
    } captions[] = {
        {"cbx_init", "&Erase Initialization Data also"}, {"cb_ok", "&Delete"},
        {"st_1", "Errors (if any) in deleting data "},  {"st_9", "Select &reason"},
        {"st_8", "Select &year"},                         {"st_7", "Select &District"},
        {"st_tch", ""},                                   {"st_sch", ""},
        {"st_vil", ""},                                   {"st_6", "Teachers"},
        {"st_5", "Schools"},                              {"st_3", "Villages"},
        {"st_2", "Vanu at State Level (Rel. 2.0)"},       {"st_1a", "Refresh i-Database"},
        {"cb_cancel", "&Cancel"},                         {"gb_3", "Total "},
        {"gb_1", "Delete data"},                          {"gb_2", ""},
    };
    for (const Caption& c : captions) EXPECT_EQ(text(*w, c.control), c.text) << c.control;
    EXPECT_FALSE(w->findChild<QCheckBox*>("cbx_init")->isChecked());
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
    // The years depend on the district, so their list stays empty until one is chosen. The reasons
    // do not, and are there from the start with none selected.
    EXPECT_TRUE(items(*w, "ddlb_yr").empty());
    EXPECT_TRUE(items(*w, "lb_msg").empty());
    EXPECT_EQ(items(*w, "ddlb_remark"),
              (std::vector<std::string>{"Wrong initialization - The Villages / Schools etc. are wrongly initialized.",
                                        "No more exist - The selected block does not exists or is merged.",
                                        "Wrong data entered - The data is wrongly entered."}));
    EXPECT_EQ(w->findChild<QComboBox*>("ddlb_remark")->currentIndex(), -1);

    // Collects the order in which Tab visits the controls. The focus chain is a ring, so the walk
    // starts at the district list and ends when it comes round to it; the do-while lets the
    // starting control be recorded before the first comparison.
    std::vector<std::string> order;
    QWidget* first = w->findChild<QWidget*>("ddlb_dist");
    QWidget* x = first;
    do {
        // The chain also holds labels, the window itself and hidden controls, none of which is a
        // Tab stop. cbx_init is absent from the expected order although it exists, so it must fail
        // one of these conditions.
        if ((x->focusPolicy() & Qt::TabFocus) && x->isVisibleTo(w.get()) && x != w.get())
            order.push_back(x->objectName().toStdString());
        x = x->nextInFocusChain();
    } while (x != first);
    EXPECT_EQ(order, (std::vector<std::string>{"ddlb_dist", "ddlb_remark", "cb_ok", "lb_msg", "ddlb_yr", "cb_cancel"}));
}

// The district table gets only its code and name columns and no rows, and it is in place before
// open() because the window reads it on opening. An empty table still yields the fixed item and a
// count of 0, unlike a file that cannot be read, where the status line stays blank.
TEST_F(RefreshOpen, AnOlderFileShowsRelease12AndAnEmptyDistrictTableNoDistricts) {
    testdb::resetIntermediate();
    rfx::execIntermediate("CREATE TABLE Korel_District ( DistCd VARCHAR(4), DistName VARCHAR(35) );\n");
    auto w = open();
    EXPECT_EQ(text(*w, "st_dbver"), " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 1.2");
    EXPECT_EQ(items(*w, "ddlb_dist"), std::vector<std::string>{"0000 - All Districts"});
    EXPECT_EQ(text(*w, "st_mess"), "0 District(s) fetched successfully");
}

// One window is taken through a chain of choices, and later steps rest on what earlier ones left
// behind: the counts kept for 0903, for instance, are those of 0901. Steps cannot be reordered
// without changing the expected values.
TEST_F(RefreshOpen, ADistrictListsItsYearsAndAYearShowsItsCounts) {
    auto w = open();
    auto* cb_ok = w->findChild<QPushButton*>("cb_ok");
    choose(*w, "ddlb_dist", "0901 - East");
    // The code is the part of the item before the dash: "0901 - East" gives "0901".
    EXPECT_EQ(w->iblkcd(), std::optional<std::string>("0901"));
    EXPECT_EQ(items(*w, "ddlb_yr"), (std::vector<std::string>{"2009-10", "2010-11"}));
    EXPECT_EQ(text(*w, "ddlb_yr"), "");
    EXPECT_EQ(text(*w, "st_mess"), "2 Academic year(s) fetched successfully");
    // A district alone is not enough to delete by, so Delete is disabled and the focus goes to the
    // year list, the next choice to make.
    EXPECT_FALSE(cb_ok->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("ddlb_yr"));

    choose(*w, "ddlb_yr", "2010-11");
    EXPECT_EQ(w->tyear(), "2010-11");
    // The counts belong to the district and year together: 0901 in 2010-11 has 2 villages, 3
    // schools and 2 teachers in the fixture.
    EXPECT_EQ(text(*w, "st_vil"), "2");
    EXPECT_EQ(text(*w, "st_sch"), "3");
    EXPECT_EQ(text(*w, "st_tch"), "2");
    EXPECT_EQ(text(*w, "st_mess"), "Select reason for deleting district");
    EXPECT_TRUE(cb_ok->isEnabled());
    // Completing the choice also selects the first reason, so the index goes from -1 to 0 without
    // the operator touching that list.
    EXPECT_EQ(w->findChild<QComboBox*>("ddlb_remark")->currentIndex(), 0);
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>("ddlb_remark"));

    // The same district again: its years read anew into the emptied list.
    choose(*w, "ddlb_dist", "0901 - East");
    // Two items, not four: the list was emptied before the same two years were added again.
    EXPECT_EQ(items(*w, "ddlb_yr"), (std::vector<std::string>{"2009-10", "2010-11"}));
    EXPECT_FALSE(cb_ok->isEnabled()) << "until a year of the district is chosen";

    // A district without schools: no years, Delete disabled, the counts kept.
    choose(*w, "ddlb_dist", "0903 - North");
    EXPECT_TRUE(items(*w, "ddlb_yr").empty());
    EXPECT_EQ(text(*w, "st_mess"), "0 Academic year(s) fetched successfully");
    EXPECT_FALSE(cb_ok->isEnabled());
    // This 3 is still the school count of 0901 in 2010-11. Choosing a district does not reset the
    // counts; choosing a year sets them.
    EXPECT_EQ(text(*w, "st_sch"), "3");

    // All districts: the year list emptied, Delete enabled, the first reason chosen.
    choose(*w, "ddlb_dist", "0901 - East");
    // 0901 is chosen just before so that the year list is filled and Delete disabled; otherwise
    // the checks below would find the state that 0903 had already left.
    choose(*w, "ddlb_dist", "0000 - All Districts");
    // All districts is held as no code at all, not as the text "0000".
    EXPECT_EQ(w->iblkcd(), std::nullopt);
    EXPECT_TRUE(items(*w, "ddlb_yr").empty());
    EXPECT_TRUE(cb_ok->isEnabled());
    EXPECT_EQ(text(*w, "st_mess"), "Select reason for deleting district");
    EXPECT_EQ(w->findChild<QComboBox*>("ddlb_remark")->currentIndex(), 0);
    EXPECT_EQ(text(*w, "st_vil"), "2");
    EXPECT_TRUE(dlg.boxes.empty());
}

// Each case gets a window of its own, so no choice carries over, and the row counts taken at the
// start must hold after every case.
TEST_F(RefreshOpen, DeleteChecksTheChoiceAndAnsweredNoChangesNothing) {
    const std::map<std::string, long> before = rfx::rowCounts();
    struct Case {
        const char* label;
        std::vector<std::string> choices; // district, then year
        bool callDirectly;                // Delete pressed while the window keeps it disabled
        std::vector<std::string> boxes;   // title: text
        const char* focus;
    } cases[] = {
        {"just opened", {}, false, {"Select District: District not specified !"}, "ddlb_dist"},
        {"no year", {"0901 - East"}, true, {"Select year: Academic year not specified !"}, "ddlb_yr"},
        {"a year, No", {"0902 - West", "2010-11"}, false,
         {"Delete District: Are you sure to delete data for District '0902 - West' ?"}, "cb_ok"},
        {"all districts, No", {"0000 - All Districts"}, false,
         {"Truncate Database: Are you sure to truncate database "}, "cb_ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = open();
        if (!c.choices.empty()) choose(*w, "ddlb_dist", c.choices[0]);
        if (c.choices.size() > 1) choose(*w, "ddlb_yr", c.choices[1]);
        std::string status = text(*w, "st_mess");
        // Drops the boxes shown while opening and choosing, so that the comparison below sees only
        // those Delete raised.
        dlg.boxes.clear();
        // Puts the focus on Delete beforehand, so its place afterwards tells what the handler did:
        // it moves to the list that lacks a choice, and stays on cb_ok when a question is answered
        // No.
        w->findChild<QWidget*>("cb_ok")->setFocus();
        // A disabled button ignores clicks, so the check for a missing year can only be reached by
        // calling the handler itself.
        if (c.callDirectly) w->cb_ok_clicked();
        else pressDelete(*w, {2});
        std::vector<std::string> boxes;
        for (const auto& b : dlg.boxes) {
            boxes.push_back(b.title + ": " + b.text);
            bool question = b.title == "Delete District" || b.title == "Truncate Database";
            EXPECT_EQ(b.icon, question ? rt::Icon::Question : rt::Icon::Information);
            EXPECT_EQ(b.buttons, question ? rt::Buttons::YesNo : rt::Buttons::OK);
            if (question) {
                // The second button, No, is the default, so pressing Enter without reading keeps
                // the data.
                EXPECT_EQ(b.defaultButton, 2);
            }
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>(c.focus));
        EXPECT_EQ(text(*w, "st_mess"), status);
        EXPECT_TRUE(items(*w, "lb_msg").empty());
        w.reset();
        EXPECT_EQ(rfx::rowCounts(), before);
    }
}

// A file the release test cannot read: the box gives the reason after the fixed words, no release is
// shown, and Delete runs nothing on it but says the same again.
TEST_F(RefreshOpen, AFileItCannotReadIsReportedAndNothingRunsOnIt) {
    std::map<std::string, long> before;
    // Builds a sound file and notes its rows in the same step, so that `before` describes the file
    // just made and not the one of an earlier case.
    auto sound = [&] {
        rfx::makeIntermediate(rfx::File::ProgramMade);
        before = rfx::rowCounts();
    };
    unreadable::forEach(testdb::sqliteFile("T4RXport"), sound, [&](const unreadable::Case& c, auto& holder) {
        dlg.boxes.clear();
        auto w = open();
        // Asserted, not expected: the next lines index the first box.
        ASSERT_EQ(dlg.boxes.size(), 1u);
        EXPECT_TRUE(unreadable::saysWhy(dlg.boxes[0], c));
        EXPECT_EQ(dlg.boxes[0].buttons, rt::Buttons::OK);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(text(*w, "st_dbver"), "(C:\\Korel\\T4RXport\\T4RXport.Db)") << "no release";
        EXPECT_EQ(items(*w, "ddlb_dist"), std::vector<std::string>{"0000 - All Districts"});
        // Blank, not "0 District(s) fetched successfully": a list that could not be read is told
        // apart from an empty one.
        EXPECT_EQ(text(*w, "st_mess"), "");

        // All districts needs no year, so Delete gets past the checks of the choice and meets the
        // file itself.
        choose(*w, "ddlb_dist", "0000 - All Districts");
        dlg.boxes.clear();
        // The answer given is Yes, so a question, if one were asked, would lead on to a run. The
        // single box below shows that none was.
        pressDelete(*w, {1});
        ASSERT_EQ(dlg.boxes.size(), 1u) << "no question, no run";
        EXPECT_TRUE(unreadable::saysWhy(dlg.boxes[0], c));
        EXPECT_TRUE(items(*w, "lb_msg").empty());
        w.reset();
        // The rows are compared only where a holder kept the file from being read. It is released
        // first, since counting has to open the same file.
        if (holder) {
            holder.reset();
            EXPECT_EQ(rfx::rowCounts(), before) << "nothing emptied";
        }
    });
}

TEST_F(RefreshOpen, CancelClosesTheWindowOfAFileItCannotRead) {
    rfx::breakIntermediate();
    auto w = open();
    // The window is on the screen and its start has met the file: the box said so.
    ASSERT_TRUE(w->isVisible());
    ASSERT_EQ(dlg.boxes.size(), 1u);
    EXPECT_EQ(dlg.boxes[0].title, "Test Database");
    // Compares only the start of the text; what follows the fixed words is left open and printed
    // on failure.
    EXPECT_EQ(dlg.boxes[0].text.rfind("Unable to connect to source database. Terminating data processing.", 0), 0u)
        << dlg.boxes[0].text;
    EXPECT_EQ(w->result(), 0) << "not closed yet";
    // Cancel closes it, as a response window answers Cancel.
    w->findChild<QPushButton*>("cb_cancel")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

} // namespace

namespace {

// By keyboard: D, y and r give the focus to their lists, each letter one control's (Delete's is
// l). The lists and the reasons show whole.
TEST_F(RefreshOpen, TheCaptionsLettersGiveTheFocusToTheListsAndTextsShowWhole) {
    auto w = open();
    // Alt shortcuts and QApplication::focusWidget() work on the active window only, hence the wait
    // before any key is sent.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // D is the district list's letter and Delete's: each press moves the focus between the two.
    EXPECT_EQ(testui::accessKeyFaults(*w), std::vector<std::string>{"w_delete: Alt+D is shared by cb_ok st_7"});
    auto press = [&](Qt::Key key) {
        QTest::keyClick(w.get(), key, Qt::AltModifier);
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : "<none>";
    };
    EXPECT_EQ(press(Qt::Key_Y), "ddlb_yr");
    EXPECT_EQ(press(Qt::Key_R), "ddlb_remark");
    // Which of the two gets the first press is not fixed, so the pair is compared as a set. The
    // third press returning to the first control shows that they alternate.
    const std::string first = press(Qt::Key_D), second = press(Qt::Key_D);
    EXPECT_EQ((std::set<std::string>{first, second}), (std::set<std::string>{"ddlb_dist", "cb_ok"}));
    EXPECT_EQ(press(Qt::Key_D), first);
    EXPECT_EQ(press(Qt::Key_Y), "ddlb_yr");
    // No district is chosen here, so a press of Delete would have raised "Select District". A
    // letter shared by two controls only moves the focus in Qt, without clicking.
    EXPECT_TRUE(dlg.boxes.empty()) << "Delete was not pressed";

    // Measures against the edit field the style reports, not the whole widget, because the frame
    // and the arrow take part of the width.
    auto fits = [](QComboBox* c, const QString& text) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return c->fontMetrics().horizontalAdvance(text) <= field.width();
    };
    auto* dist = w->findChild<QComboBox*>("ddlb_dist");
    // The second name is not in the fixture's list. Only its width is measured, as a sample of a
    // long district name.
    for (const char* item : {"0000 - All Districts", "0904 - Chhatrapati Sambhajinagar Rural"})
        EXPECT_TRUE(fits(dist, item)) << item;
    auto* remark = w->findChild<QComboBox*>("ddlb_remark");
    for (int i = 0; i < remark->count(); ++i) EXPECT_TRUE(fits(remark, remark->itemText(i))) << i;
}

} // namespace
