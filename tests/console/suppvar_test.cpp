// The supplementary-variables window: the years, the grid, the ON and OFF actions and saving.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

#include "fixture.h"
#include "pipelines/w_suppvar.h"
#include "runtime/script/window.h"

namespace {

// Runs every test once for each state database. The fixture owns the connection tran_orcl, and the
// window works on that same connection, so the tests see its uncommitted changes through it.
class SuppVar : public fx::StateTest {
protected:
    void SetUp() override {
        fx::StateTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the code below would go on with a connection that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        rt::Library& l = testLibrary();
        l.addObject("tran_orcl", tran_orcl.get());
        // Replaces the centring function and notes the window's size at the moment of the call.
        // Comparing it later with the final size shows whether the window was resized after it had
        // been centred.
        l.addObject("f_center_screen", rt::WindowFunction([this](QWidget& w) {
                          centred.push_back(&w);
                          centredSize = w.size();
                      }));
        pp2k::registerSuppVar(l);
        // Two variables for 2010-11, one visible (1) and one not (2), one variable for 2008-09 and
        // none for 2009-10, which the tests use as the empty year. The sixth value is VISIBLE_YN,
        // the eighth the group.
        testdb::exec(*tran_orcl, R"(
INSERT INTO KOREL_SUPPVAR VALUES ( 1, '2010-11', 1, 3, 'x', 1, 'v', 1, 1, 'Has a library' );
INSERT INTO KOREL_SUPPVAR VALUES ( 2, '2010-11', 2, 10, 'x', 2, 'v', 3, 2, 'Teachers trained' );
INSERT INTO KOREL_SUPPVAR VALUES ( 3, '2008-09', 1, 3, 'x', 2, 'v', 4, 1, 'Old variable' );
)");
    }
    std::unique_ptr<pp2k::W_suppvar> openSuppVar() {
        auto w = std::make_unique<pp2k::W_suppvar>();
        w->show();
        // Lets the pending show and layout events run, so that the sizes and cell positions
        // measured afterwards are final.
        QApplication::processEvents();
        return w;
    }
    // The grid's rows as shown, by Varid.
    static std::vector<std::string> shown(QWidget& w) {
        auto* t = w.findChild<QTableWidget*>("dw_settings_supvar09");
        std::vector<std::string> out;
        for (int r = 0; r < t->rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < 4; ++c) line += (c ? " | " : "") + t->item(r, c)->text().toStdString();
            QTableWidgetItem* vis = t->item(r, 3);
            line += vis->background().color() == QColor(255, 0, 0) && vis->foreground().color() == QColor(255, 255, 255)
                        ? " (white on red)"
                        : vis->background().color() == QColor(255, 255, 255) ? " (black on white)" : " (?)";
            out.push_back(line);
        }
        // The lines are compared without regard to the grid's row order. The sort is by text,
        // which matches the numbers only while the Varids have the same number of digits.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Counts over a second connection, which sees only what tran_orcl has committed. This is how
    // the tests tell a committed change from one still pending.
    long committedVisible(int value) {
        rt::Transaction t;
        testdb::connectState(t, GetParam());
        std::vector<rt::Value> n;
        t.selectInto("SELECT Count(*) FROM KOREL_SUPPVAR WHERE AC_YEAR = '2010-11' AND VISIBLE_YN = :v", {rt::Value(value)},
                     n);
        EXPECT_EQ(t.SQLCode, 0) << t.SQLErrText;
        // -1 cannot be a count, so a query that returned no row fails the caller's comparison
        // instead of passing for zero.
        return n.empty() ? -1 : static_cast<long>(n[0].number());
    }
    std::vector<QWidget*> centred;
    QSize centredSize;
};

// What the operator sees of the grid: each header and each cell inside the viewport, a header no
// narrower than its text needs (or it is elided), a cell's text in the room its margins leave,
// wrapped at word boundaries where the column wraps.
void expectWholeTexts(QTableWidget& t) {
    QHeaderView* h = t.horizontalHeader();
    for (int c = 0; c < t.columnCount(); ++c) {
        QString head = t.horizontalHeaderItem(c)->text();
        // A negative position means the column starts left of the visible area, as it would in a
        // grid scrolled sideways.
        EXPECT_GE(h->sectionViewportPosition(c), 0) << head.toStdString();
        EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), h->viewport()->width())
            << head.toStdString() << ": cut at the right edge";
        // The size hint is the width the header needs for its whole text; anything less shows
        // dots.
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << head.toStdString() << ": elided";
    }
    // Qt's item delegate keeps this margin on either side of a cell's text, so the text has less
    // room than the cell's rectangle.
    const int margin = t.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &t) + 1;
    const QRect view = t.viewport()->rect();
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            const QString text = t.item(r, c)->text();
            const QRect cell = t.visualRect(t.model()->index(r, c));
            EXPECT_TRUE(view.contains(cell)) << r << "," << c << " out of view: " << text.toStdString();
            const QRect room = cell.adjusted(margin, 0, -margin, 0);
            // The result may be larger than the rectangle passed in: a word too long for a line
            // widens it, and extra lines make it taller. With 20 pixels of height, a text wrapped
            // to two lines of 15 needs 30 and fails the height check below.
            const QRect need = t.fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
            EXPECT_LE(need.width(), room.width()) << r << "," << c << " cut: " << text.toStdString();
            EXPECT_LE(need.height(), room.height()) << r << "," << c << " cut: " << text.toStdString();
        }
}

// `width` characters of Devanagari words, as the state writes its descriptions.
QString devanagari(int width) {
    const QString words = QString::fromUtf8("राजकीय प्राथमिक विद्यालय कन्या उच्च माध्यमिक ग्राम श्रीमती सरस्वती नगर ");
    QString s;
    while (s.size() < width) s += words;
    // size() and truncate() count UTF-16 units, not bytes. Each of these characters is one unit
    // but three bytes in UTF-8, so 100 of them are 300 bytes.
    s.truncate(width);
    // A blank at the end could not be seen in the grid, so a full stop takes its place and the
    // length stays the same. With a width of 0 the string is empty and the index is never used.
    if (s.endsWith(' ')) s[width - 1] = '.';
    return s;
}

TEST_P(SuppVar, OpensOnTheNewestYearWithItsVariables) {
    auto w = openSuppVar();
    EXPECT_EQ(w->windowTitle().toStdString(), "State Defined Supplementary Variables");
    // Comparing the whole list also proves that the window was centred exactly once.
    EXPECT_EQ(centred, std::vector<QWidget*>{w.get()});
    EXPECT_EQ(centredSize, w->size()); // centred at the size it shows with
    EXPECT_FALSE(w->isModal());
    // 2009-10 is listed although it has no variables: the years do not come from KOREL_SUPPVAR.
    EXPECT_EQ(fx::items(*w, "ddlb_blk"), (std::vector<std::string>{"2010-11", "2009-10", "2008-09"}));
    EXPECT_EQ(w->findChild<QComboBox*>("ddlb_blk")->currentText(), "2010-11");
    EXPECT_EQ(fx::items(*w, "ddlb_selectcbx"),
              (std::vector<std::string>{"0 - Select an Action to perform", "1 - ON - Make All Visible ON",
                                        "2 - OFF - Make All Visible OFF"}));
    EXPECT_EQ(w->findChild<QComboBox*>("ddlb_selectcbx")->currentText(), "0 - Select an Action to perform");
    auto* t = w->findChild<QTableWidget*>("dw_settings_supvar09");
    QStringList heads;
    for (int c = 0; c < t->columnCount(); ++c) heads << t->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, (QStringList{"Varid", "DCF Group / Section", "Variable Description", "Visible Yn"}));
    expectWholeTexts(*t);
    EXPECT_EQ(shown(*w), (std::vector<std::string>{
                             "1 | 1 - School Particulars | Has a library | 1 - Yes (black on white)",
                             "2 | 3 - Enrolment | Teachers trained | 2 - No (white on red)"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(SuppVar, ShowsWholeTextsAtTheOpeningSize) {
    // Every group, descriptions at the full 100 characters of VARDESC in Devanagari and in Latin
    // letters with quotes, and a short one.
    const QString deva = devanagari(100);
    QString latin = "St. Mary's \"Adarsh\" school building in use, rooms with electricity and drinking water ";
    while (latin.size() < 100) latin += 'x';
    // The loop above only appends, so a starting text longer than 100 characters would pass
    // through it unchanged; this stops the test then.
    ASSERT_EQ(deva.size(), 100);
    ASSERT_EQ(latin.size(), 100);
    auto& orcl = *tran_orcl;
    // Removes the two rows from SetUp, so that the grid holds exactly the four inserted below.
    testdb::exec(orcl, "DELETE FROM KOREL_SUPPVAR WHERE AC_YEAR = '2010-11';\n");
    const QString descs[] = {deva, latin, deva.left(50), "Toilets"};
    for (int v = 1; v <= 4; ++v) {
        // Bound values let the apostrophe and the quotes in the Latin text through without
        // escaping. The rows get Varids 101 to 104 and groups 1 to 4, and v % 2 + 1 makes
        // VISIBLE_YN alternate 2, 1, 2, 1.
        orcl.execute("INSERT INTO KOREL_SUPPVAR VALUES ( :id, '2010-11', 1, 3, 'x', :vis, 'v', :grp, 1, :desc )",
                     {rt::Value(static_cast<long>(100 + v)), rt::Value(static_cast<long>(v % 2 + 1)),
                      rt::Value(static_cast<long>(v)), rt::Value(descs[v - 1].toStdString())});
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    }
    auto w = openSuppVar();
    auto* t = w->findChild<QTableWidget*>("dw_settings_supvar09");
    // Must hold before the loop below, which reads four rows and would dereference a null item if
    // one were missing.
    ASSERT_EQ(t->rowCount(), 4);
    QStringList shownDescs;
    for (int r = 0; r < 4; ++r) shownDescs << t->item(r, 2)->text();
    for (const QString& d : descs) EXPECT_TRUE(shownDescs.contains(d)) << d.toStdString();
    EXPECT_EQ(centredSize, w->size()); // the size it was centred at is the size it shows the texts at
    // The available geometry leaves out task bars and the like, and the frame geometry compared
    // with it includes the title bar and borders.
    const QSize screen = w->screen()->availableGeometry().size();
    EXPECT_TRUE(w->frameGeometry().width() <= screen.width() && w->frameGeometry().height() <= screen.height())
        << w->width() << "x" << w->height() << " on a screen of " << screen.width() << "x" << screen.height();
    expectWholeTexts(*t);
}

TEST_P(SuppVar, OnAndOffSwitchEveryVariableOfTheYearAndCommit) {
    auto w = openSuppVar();
    // Choosing the entry is the whole action; there is no button to press. The count of 2 on the
    // other connection shows that it was committed as well.
    choose(*w, "ddlb_selectcbx", "1 - ON - Make All Visible ON");
    EXPECT_EQ(committedVisible(1), 2);
    EXPECT_EQ(shown(*w), (std::vector<std::string>{
                             "1 | 1 - School Particulars | Has a library | 1 - Yes (black on white)",
                             "2 | 3 - Enrolment | Teachers trained | 1 - Yes (black on white)"}));
    choose(*w, "ddlb_selectcbx", "2 - OFF - Make All Visible OFF");
    EXPECT_EQ(committedVisible(2), 2);
    EXPECT_EQ(shown(*w), (std::vector<std::string>{
                             "1 | 1 - School Particulars | Has a library | 2 - No (white on red)",
                             "2 | 3 - Enrolment | Teachers trained | 2 - No (white on red)"}));
    // Another year's variables are left as they were.
    std::vector<rt::Value> old;
    tran_orcl->selectInto("SELECT VISIBLE_YN FROM KOREL_SUPPVAR WHERE VARID = 3", {}, old);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].number(), 2);

    // "0" only reads the grid again.
    testdb::exec(*tran_orcl, "UPDATE KOREL_SUPPVAR SET VISIBLE_YN = 1 WHERE VARID = 1;\n");
    choose(*w, "ddlb_selectcbx", "0 - Select an Action to perform");
    EXPECT_EQ(shown(*w).front(), "1 | 1 - School Particulars | Has a library | 1 - Yes (black on white)");
    // After OFF both variables stood at 2 and the UPDATE set one of them to 1. One row still at 2
    // shows that choosing "0" wrote nothing.
    EXPECT_EQ(committedVisible(2), 1);
}

TEST_P(SuppVar, AYearWithoutVariablesDisablesTheActionsForGood) {
    auto w = openSuppVar();
    // The list offers this year, but KOREL_SUPPVAR has no row for it.
    choose(*w, "ddlb_blk", "2009-10");
    EXPECT_FALSE(w->findChild<QComboBox*>("ddlb_selectcbx")->isEnabled());
    EXPECT_TRUE(shown(*w).empty());
    choose(*w, "ddlb_blk", "2010-11");
    EXPECT_EQ(shown(*w).size(), 2u);
    // Going back to a year with variables fills the grid again but does not enable the actions.
    EXPECT_FALSE(w->findChild<QComboBox*>("ddlb_selectcbx")->isEnabled());
}

TEST_P(SuppVar, AnEmptyYearTableWarnsAtOnce) {
    // Done before the window opens, since the years are read and the warning is raised while it
    // opens, without any choice by the operator.
    testdb::exec(*tran_orcl, "DELETE FROM Korel_KeyVar;\n");
    auto w = openSuppVar();
    EXPECT_TRUE(fx::items(*w, "ddlb_blk").empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "V A N U @ S - Warning!");
    EXPECT_EQ(dialogs.boxes[0].text, "Please select a year to export data.");
}

TEST_P(SuppVar, SaveWritesTheChangedRowsAndCloses) {
    auto w = openSuppVar();
    auto* t = w->findChild<QTableWidget*>("dw_settings_supvar09");
    // The row order is not fixed, so the row of Varid 1 is looked up among the two.
    int row = t->item(0, 0)->text() == "1" ? 0 : 1;
    // Setting the item's text stands for the operator's edit. The window reacts to the change by
    // recolouring the cell, before anything is saved.
    t->item(row, 3)->setText("2 - No");
    EXPECT_EQ(shown(*w).front(), "1 | 1 - School Particulars | Has a library | 2 - No (white on red)");
    w->findChild<QPushButton*>("cb_save")->click();
    EXPECT_FALSE(w->isVisible());
    std::vector<rt::Value> v;
    // Read over the window's own connection, which sees its pending change.
    tran_orcl->selectInto("SELECT VISIBLE_YN FROM KOREL_SUPPVAR WHERE VARID = 1", {}, v);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].number(), 2);
    // No COMMIT of its own: the change waits in tran_orcl's transaction.
    EXPECT_EQ(committedVisible(1), 1);
}

TEST_P(SuppVar, TheConsoleOpensItByNameBesideItself) {
    auto console = open(1);
    choose(*console, "ddlb_blk", "2010-11");
    console->findChild<QPushButton*>("cb_setvar")->click();
    // Found as a child of the console under its object name, so the console owns the window and
    // the test must not delete it.
    auto* s = console->findChild<pp2k::W_suppvar*>("w_suppvar");
    ASSERT_TRUE(s);
    QApplication::processEvents();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isModal());
    EXPECT_EQ(shown(*s).size(), 2u);
}

// The label becomes the end of each test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, SuppVar, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
