// The console by keyboard (the accelerators of its captions) and its layout: whole texts at the
// size it opens with, and one layout when the error grid appears.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QScrollBar>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <map>
#include <ctime>
#include <optional>
#include <set>

#include "console/log_file.h"
#include "fixture.h"
#include "pipelines/w_suppvar.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/register.h"
#include "support/access_keys.h"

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

// Each caption's letter gives the focus to its control. A letter two controls share (s the user's
// database and Variables Settings, d the districts and the file) moves the focus from one to the
// other at each press, and presses no button.
TEST_F(ConsoleKeys, EachCaptionsLetterGivesTheFocusToItsControlAndASharedOneMovesItBetweenTwo) {
    struct Mode {
        int mode;
        const char* src;
        const char* dest;
    } modes[] = {{1, "&Source Database", "&Destination Database"}, {2, "De&stination database", "Source &database"}};
    struct Shared {
        Qt::Key key;
        std::set<std::string> controls;
    } shared[] = {{Qt::Key_S, {"sle_out", "cb_setvar"}}, {Qt::Key_D, {"ddlb_block", "sle_log"}}};
    for (const Mode& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        auto w = openActive(m.mode);
        ASSERT_EQ(w->findChild<QLabel*>("st_src")->text().toStdString(), m.src);
        ASSERT_EQ(w->findChild<QLabel*>("st_dest")->text().toStdString(), m.dest);
        choose(*w, "ddlb_blk", fx::items(*w, "ddlb_blk").front()); // the districts and Variables Settings take input
        auto press = [&](Qt::Key key) {
            QTest::keyClick(w.get(), key, Qt::AltModifier);
            QApplication::processEvents();
            if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                EXPECT_EQ(e->selectedText(), e->text()) << "a box that gets the focus by its letter selects its text";
            }
            return focusName();
        };
        EXPECT_EQ(press(Qt::Key_M), "lb_messages");
        EXPECT_EQ(press(Qt::Key_Y), "ddlb_blk");
        for (const Shared& s : shared) {
            SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
            const std::string first = press(s.key), second = press(s.key);
            EXPECT_EQ((std::set<std::string>{first, second}), s.controls);
            EXPECT_EQ(press(s.key), first) << "the third press is back at the first";
        }
        EXPECT_TRUE(dialogs.boxes.empty()) << "a letter of a list or a box only moves the focus";
        EXPECT_EQ(QApplication::activeModalWidget(), w.get()) << "Variables Settings was not pressed";
        EXPECT_EQ(w->findChild<QLineEdit*>("sle_out")->text().toStdString(), "scott's database");
    }
}

// Every window the console opens, in every mode: a letter its captions show is one control's, but
// for the two the captions give two controls each (s, d).
TEST_F(ConsoleKeys, EachWindowSharesOnlyTheLettersItsCaptionsGiveTwoControls) {
    const std::vector<std::string> twice = {"w_xport: Alt+D is shared by st_11 st_dest",
                                            "w_xport: Alt+S is shared by cb_setvar st_src"};
    for (int mode : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        auto w = open(mode);
        EXPECT_EQ(testui::accessKeyFaults(*w), twice);
    }
    testLibrary().addObject("tran_orcl", tran_orcl.get());
    pp2k::registerSuppVar(testLibrary());
    pp2k::W_suppvar suppvar;
    suppvar.show();
    QApplication::processEvents();
    EXPECT_EQ(testui::accessKeyFaults(suppvar), std::vector<std::string>{});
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
    // file, the longest pipeline name, the longest status line of a run, the log file of all
    // districts on the day of the longest date.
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
        {"st_logfile", "Log file : C:\\Xport_All Districts_30September2026.Txt"},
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

namespace {

// A paint device that keeps where each piece of text is drawn, in the device's coordinates.
class DrawnTexts : public QPaintDevice {
public:
    struct Piece {
        QPointF at;
        QString text;
    };
    std::vector<Piece> pieces;
    explicit DrawnTexts(QSize size) : size_(size), engine_(this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(DrawnTexts* d) : d_(d) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override {
            if (s.state() & DirtyTransform) transform_ = s.transform();
        }
        // Only the text is kept: the rest draws nothing.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& t) override { d_->pieces.push_back({transform_.map(p), t.text()}); }
        Type type() const override { return User; }

    private:
        DrawnTexts* d_;
        QTransform transform_;
    };
    QSize size_;
    mutable Engine engine_;
};

// The lines of a run in the message list: each column of fields starts at one x on every line,
// beyond the widest field before it; a line of one field or a detail line after a tab does not
// push the columns out.
TEST_F(ConsoleKeys, TheMessageListsFieldsStandInColumns) {
    auto w = open(1);
    const std::vector<std::string> lines = {
        "District Info.\tRead : 1\tWritten : 1",
        "Village Codes\tRead : 36\tWritten : 36",
        "Error in exporting Enr. Medium (1-8) : p_zup_enrmedinstr_data_todb_m",
        "\tp_zup_enrmedinstr_data_todb_m: the retrieval on KOREL_ENRMEDINSTR failed: no such table",
        "Population Data (Including minority)\tRead : 2\tWritten : 2",
        "KeyVar Data\tRead : 200\tWritten : 200",
    };
    for (const std::string& l : lines) w->addMessage(l);
    auto* list = w->findChild<QListWidget*>("lb_messages");
    list->horizontalScrollBar()->setValue(0);
    list->setMinimumHeight(list->sizeHintForRow(0) * 10); // every line in sight
    QApplication::processEvents();
    DrawnTexts drawn(list->viewport()->size());
    list->viewport()->render(&drawn);

    std::map<QString, std::vector<qreal>> starts; // "Read" and "Written": where each is drawn
    qreal widestFirst = 0, firstAt = -1;
    const QFontMetrics fm(list->font());
    for (const DrawnTexts::Piece& p : drawn.pieces) {
        for (const char* head : {"Read :", "Written :"})
            if (p.text.startsWith(head)) starts[head].push_back(p.at.x());
        if (p.text == "Population Data (Including minority)") {
            firstAt = p.at.x();
            widestFirst = fm.horizontalAdvance(p.text);
        }
    }
    ASSERT_EQ(starts["Read :"].size(), 4u) << "each table's line shows its read count";
    ASSERT_EQ(starts["Written :"].size(), 4u);
    for (const char* head : {"Read :", "Written :"})
        for (qreal x : starts[head]) EXPECT_EQ(x, starts[head].front()) << head << " stands in one column";
    ASSERT_GE(firstAt, 0);
    EXPECT_GT(starts["Read :"].front(), firstAt + widestFirst) << "beyond the widest table name";
    EXPECT_GT(starts["Written :"].front(), starts["Read :"].front() + fm.horizontalAdvance("Read : 200"));
    EXPECT_LT(starts["Written :"].front(), firstAt + fm.horizontalAdvance(QString::fromStdString(lines[3])))
        << "the detail line does not push the columns out";
    EXPECT_EQ(list->item(1)->text().toStdString(), lines[1]) << "the item keeps its text";
}

// A real export of a generated state of one year: the table-driven transfers, and the stored
// definitions of the program's libraries.
class ConsoleRun : public fx::RealStateTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override {
        setUpRealState(GetParam(), {"2010-11"});
        if (IsSkipped() || HasFatalFailure()) return;
        tabled::registerObjects(testLibrary());
        testlibs::appendStoredLibraries(rt::LibraryList::instance()); // the definitions, as the host has them
    }
    std::unique_ptr<console::W_xport> openActive() {
        auto w = open(1);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Waits until the run's closing box has been shown (within 60 s); its text.
    std::string endOfRun(const std::string& title) {
        auto ended = [&] { return !dialogs.boxes.empty() && dialogs.boxes.back().title == title && dialogs.boxes.size() > 1; };
        EXPECT_TRUE(QTest::qWaitFor(ended, 60000)) << "the run ended";
        return ended() ? dialogs.boxes.back().text : std::string();
    }
};

// Open, the year, a district, Proceed and Yes: the console of one year needs no other key and no
// click; the year list's own Down chooses its one year.
TEST_P(ConsoleRun, AConsoleOfOneYearProceedsByKeyboardAlone) {
    auto w = openActive();
    ASSERT_EQ(fx::items(*w, "ddlb_blk"), std::vector<std::string>{"2010-11"});
    ASSERT_EQ(focusName(), "ddlb_blk");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the one year
    EXPECT_EQ(w->gyear(), "2010-11");
    ASSERT_EQ(focusName(), "ddlb_block");
    auto* districts = w->findChild<QComboBox*>("ddlb_block");
    ASSERT_GE(districts->count(), 2) << "all districts and the state's own";
    const std::string district = districts->itemText(1).toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // all districts
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the first district
    EXPECT_EQ(w->text("ddlb_block"), district);
    EXPECT_EQ(w->tdistcd(), std::optional<std::string>(district.substr(0, 4)));
    ASSERT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
    dialogs.boxes.clear();
    dialogs.answers = {1}; // Yes
    QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);

    // The generated state lacks the older tables a few entries read: the box may count them.
    const std::string title = "Export School and Village data";
    EXPECT_EQ(endOfRun(title).rfind(title + " over.", 0), 0u);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.front().text.rfind("Are You sure to export data to intermediate database ?", 0), 0u);
    EXPECT_EQ(fx::queryIntermediate("SELECT DISTINCT substr(schcd, 1, 4) FROM korel_keyvar"),
              std::vector<std::string>{district.substr(0, 4)})
        << "the district's schools were exported";
}

class ConsoleRunTwoYears : public ConsoleRun {
protected:
    void SetUp() override {
        setUpRealState(GetParam(), {"2009-10", "2010-11"});
        if (IsSkipped() || HasFatalFailure()) return;
        tabled::registerObjects(testLibrary());
        testlibs::appendStoredLibraries(rt::LibraryList::instance());
    }
};

// The older of two years by keyboard: its letter takes the keyboard back to the years after the
// first Down chose the newer one.
TEST_P(ConsoleRunTwoYears, AConsoleOfTwoYearsProceedsByKeyboardAlone) {
    auto w = openActive();
    ASSERT_EQ(fx::items(*w, "ddlb_blk"), (std::vector<std::string>{"2010-11", "2009-10"}));
    ASSERT_EQ(focusName(), "ddlb_blk");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w->gyear(), "2010-11");
    QTest::keyClick(w.get(), Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(focusName(), "ddlb_blk");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w->gyear(), "2009-10");
    ASSERT_EQ(focusName(), "ddlb_block");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // all districts
    EXPECT_EQ(w->text("ddlb_block"), "0000 - All Districts");
    dialogs.boxes.clear();
    dialogs.answers = {1};
    QTest::keyClick(w.get(), Qt::Key_Return); // Proceed, the default button
    const std::string title = "Export School and Village data";
    EXPECT_EQ(endOfRun(title).rfind(title + " over.", 0), 0u);
    EXPECT_EQ(fx::queryIntermediate("SELECT DISTINCT ac_year FROM korel_keyvar"), std::vector<std::string>{"2009-10"});
}

INSTANTIATE_TEST_SUITE_P(States, ConsoleRunTwoYears, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

// The texts a run writes (the pipeline's name, the log file's, the status line, the counters, the
// table lines) take no more room than the console opened with: a district of the longest name (35
// characters) run on the day of the longest date.
TEST_P(ConsoleRun, TheConsoleKeepsItsSizeThroughARun) {
    const std::string name = "Chhatrapati Sambhajinagar Rural (E)";
    ASSERT_EQ(name.size(), 35u);
    testdb::exec(*tran_orcl, "UPDATE KOREL_DISTRICT SET DISTNAME = '" + name + "';");
    console::setLogClock([] {
        std::tm tm{};
        tm.tm_year = 2026 - 1900, tm.tm_mon = 8, tm.tm_mday = 30, tm.tm_hour = 12, tm.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&tm));
    });
    auto w = openActive();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QSize opened = w->size();
    choose(*w, "ddlb_blk", "2010-11");
    auto* districts = w->findChild<QComboBox*>("ddlb_block");
    ASSERT_GE(districts->count(), 2);
    choose(*w, "ddlb_block", districts->itemText(1).toStdString());
    dialogs.answers = {1};
    w->findChild<QPushButton*>("cb_ok")->click();
    EXPECT_EQ(w->findChild<QLabel*>("st_logfile")->text().toStdString(),
              "Log file : C:\\Xport_" + name + "_30September2026.Txt")
        << "the run ran";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->size(), opened);
    EXPECT_GE(w->findChild<QListWidget*>("lb_messages")->count(), 40);
}

INSTANTIATE_TEST_SUITE_P(States, ConsoleRun, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
