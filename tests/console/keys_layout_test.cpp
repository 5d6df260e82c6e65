// The console by keyboard (the accelerators of its captions) and its layout: whole texts at the
// size it opens with, and one layout when the error grid appears.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>

#include "fixture.h"

namespace {

class ConsoleKeys : public fx::ConsoleTest {
protected:
    void SetUp() override { setUpState(testdb::sqliteState()); }
    std::unique_ptr<console::W_xport> openActive(int mode) {
        auto w = open(mode);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
};

std::string focusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : "<none>";
}

TEST_F(ConsoleKeys, EachCaptionsLetterGivesTheFocusToItsControlInBothDirections) {
    struct Press {
        Qt::Key key;
        const char* focus;
    };
    // s and d are each shared: the caption's box comes first, then the next control with the letter.
    const std::vector<Press> presses = {
        {Qt::Key_M, "lb_messages"}, {Qt::Key_Y, "ddlb_blk"},   {Qt::Key_S, "sle_out"},    {Qt::Key_S, "cb_setvar"},
        {Qt::Key_D, "ddlb_block"},  {Qt::Key_D, "sle_log"},    {Qt::Key_D, "ddlb_block"}, {Qt::Key_S, "sle_out"},
    };
    struct Mode {
        int mode;
        const char* year;
        const char* src;
        const char* dest;
    } modes[] = {{1, "2010-11", "&Source Database", "&Destination Database"},
                 {2, "2006-07", "De&stination database", "Source &database"}};
    for (const Mode& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        auto w = openActive(m.mode);
        choose(*w, "ddlb_blk", m.year); // the district list and Variables Settings take input from now on
        ASSERT_EQ(w->findChild<QLabel*>("st_src")->text().toStdString(), m.src);
        ASSERT_EQ(w->findChild<QLabel*>("st_dest")->text().toStdString(), m.dest);
        for (const Press& p : presses) {
            QTest::keyClick(w.get(), p.key, Qt::AltModifier);
            QApplication::processEvents();
            EXPECT_EQ(focusName(), p.focus) << "Alt+" << QKeySequence(p.key).toString().toStdString();
            if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                EXPECT_EQ(e->selectedText(), e->text()) << "a box that gets the focus by its letter selects its text";
        }
        EXPECT_TRUE(dialogs.boxes.empty()) << "a shared letter only moves the focus: nothing is pressed";
        for (QWidget* t : QApplication::topLevelWidgets())
            EXPECT_FALSE(t->isVisible() && t->objectName() == "w_suppvar") << "Variables Settings was not pressed";
        EXPECT_EQ(w->findChild<QLineEdit*>("sle_out")->text().toStdString(), "scott's database");
    }
}

// Room for the text in each kind of control, as its style lays it out.
int room(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QMargins m = e->textMargins();
        int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        return e->width() - 2 * frame - m.left() - m.right() - 4; // the edit's own margin of 2 each side
    }
    auto* l = qobject_cast<QLabel*>(w);
    int indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return l->contentsRect().width() - 2 * l->margin() - indent;
}

TEST_F(ConsoleKeys, TextsShowWholeAtTheOpeningSizeAndTheErrorGridTakesNoNewRoom) {
    auto w = open(1);
    // The layout requests the start-up event posted, settled before anything is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QSize opened = w->size();
    auto* title = w->findChild<QLabel*>("st_1a");
    auto* banner = w->findChild<QLabel*>("st_2");
    const QRect titleAt = title->geometry(), bannerAt = banner->geometry();
    choose(*w, "ddlb_blk", "2010-11");

    // The longest texts these controls hold: a district of the longest name (35 characters), the
    // file, the longest pipeline name, the longest status line of a run.
    // The generated state writes a third of its names in Devanagari, some at the full width.
    const QString latinName = "2399 - Chhatrapati Sambhajinagar Rural (E)";
    const QString devanagariName = QString::fromUtf8("2398 - राजकीय प्राथमिक विद्यालय कन्या उच्च");
    ASSERT_EQ(latinName.size() - 7, 35);
    ASSERT_EQ(devanagariName.toStdU32String().size() - 7, 35u);
    auto* districts = w->findChild<QComboBox*>("ddlb_block");
    districts->addItem(latinName);
    districts->addItem(devanagariName);
    struct Shown {
        const char* control;
        QString text;
    } shown[] = {
        {"ddlb_block", "0000 - All Districts"},
        {"ddlb_block", latinName},
        {"ddlb_block", devanagariName},
        {"sle_log", "\\Korel\\T4RXport\\T4RXport.Db"},
        {"sle_out", "scott's database"},
        {"st_pipe", "p_zup_population_all_2k6_data_todb_m_2k6"},
        {"st_mess", "Exporting of Data over. 12 tables failed."},
        {"ddlb_blk", "2010-11"},
    };
    for (const Shown& s : shown) {
        QWidget* c = w->findChild<QWidget*>(s.control);
        ASSERT_TRUE(c) << s.control;
        EXPECT_LE(c->fontMetrics().horizontalAdvance(s.text), room(c)) << s.control << ": " << s.text.toStdString();
    }
    EXPECT_EQ(w->size(), opened) << "filling the lists does not change the window";

    // Refused rows of a wide table: the grid appears in its corner and nothing else moves.
    rt::pipe::ErrorRows& e = w->errorRows();
    auto wide = std::make_shared<std::vector<std::string>>();
    for (int c = 0; c < 12; ++c) wide->push_back("column" + std::to_string(c));
    const std::string reason = "UNIQUE constraint failed: korel_school.schcd, korel_school.ac_year";
    for (int r = 0; r < 3; ++r) {
        e.rows.push_back({"korel_school", wide, std::vector<std::string>(12, "value " + std::to_string(r)), reason});
    }
    w->showErrorRows();
    QApplication::processEvents();
    auto* grid = w->findChild<QTableWidget*>("dw_error");
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(w->size(), opened);
    EXPECT_EQ(title->geometry(), titleAt);
    EXPECT_EQ(banner->geometry(), bannerAt);

    // The reason reads without scrolling sideways: its column lies within the grid's width, and its
    // row is tall enough for the reason wrapped there.
    auto readsWhole = [&](const std::string& text) {
        int column = -1, row = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == "reason") column = c;
        for (int r = 0; column >= 0 && r < grid->rowCount(); ++r)
            if (grid->item(r, column) && grid->item(r, column)->text().toStdString() == text) row = r;
        ASSERT_GE(row, 0) << text << " is in the grid's reason column";
        EXPECT_GE(grid->columnViewportPosition(column), 0);
        EXPECT_LE(grid->columnViewportPosition(column) + grid->columnWidth(column), grid->viewport()->width());
        QFontMetrics fm(grid->font());
        QRect wrapped = fm.boundingRect(QRect(0, 0, grid->columnWidth(column) - 8, 1000), Qt::TextWordWrap,
                                        QString::fromStdString(text));
        EXPECT_GE(grid->rowHeight(row), wrapped.height()) << text;
    };
    readsWhole(reason);

    // A narrower table next: the same.
    e.clear();
    e.rows = {{"korel_district",
               std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"distcd", "distname"}),
               {"2301", "East"},
               "NOT NULL constraint failed: korel_district.distname"}};
    w->showErrorRows();
    QApplication::processEvents();
    readsWhole(e.rows[0].reason);
    EXPECT_EQ(w->size(), opened);
}

} // namespace
