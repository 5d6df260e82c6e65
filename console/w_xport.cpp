#include "w_xport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "create_tables.h"
#include "insert_school.h"
#include "intermediate_db.h"
#include "log_file.h"
#include "pipe_error.h"
#include "runtime/builtins.h"
#include "runtime/dialogs.h"
#include "runtime/library.h"
#include "runtime/window.h"
#include "shell/globals.h"
#include "uo_pipe.h"

namespace console {
namespace {

template <class W> W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QLabel* label(const char* name, const QString& text, bool bordered = false) {
    auto* l = named(new QLabel(text), name);
    if (bordered) l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

// A sorted list keeps its items in ascending order of the text, whatever the order of insertion.
void addSorted(QComboBox* c, const QString& item) {
    int i = 0;
    while (i < c->count() && c->itemText(i) < item) ++i;
    c->insertItem(i, item);
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// The texts of the modes: title_text and the two captions (empty: the design text stays).
struct Mode {
    const char* title;
    const char* src;
    const char* dest;
};
const Mode* modeOf(int process) {
    static const Mode modes[] = {
        {"Export School and Village data", nullptr, nullptr},
        {"Import School and Village data", "De&stination database", "Source &database"},
        {"Export Village data", nullptr, nullptr},
        {"Import Village data", "De&stination database", "Source &database"},
    };
    return process >= 1 && process <= 4 ? &modes[process - 1] : nullptr;
}

} // namespace

W_xport::W_xport(QWidget* parent) : QDialog(parent) {
    setObjectName("w_xport");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Export Data");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    buildControls();
    layoutControls();
    connectControls();
    events_.defineEvent("ue_postopen", [this] { return ue_postopen(); });
    setW_xport(this);
    openEvent();
}

W_xport::~W_xport() {
    if (console::w_xport() == this) setW_xport(nullptr);
}

void W_xport::buildControls() {
    st_date = label("st_date", "21.02.2011");
    st_date->setStyleSheet("background-color: rgb(128,0,0); color: rgb(255,255,0);");
    cb_setvar = named(new QPushButton, "cb_setvar"); // its caption comes with the open event
    cb_setvar->setEnabled(false);
    cbx_attendance = named(new QCheckBox("Attendance Data"), "cbx_attendance");
    cbx_attendance->setChecked(true);
    cbx_attendance->setEnabled(false);
    cbx_enragebycaste = named(new QCheckBox("Enr by Age by Caste (Gen,SC,ST,OBC,Muslim)"), "cbx_enragebycaste");
    cbx_suppvar = named(new QCheckBox("State Defined Variables"), "cbx_suppvar");
    ddlb_enrlvl = named(new QComboBox, "ddlb_enrlvl");
    for (const char* i : {"2 - Class 1 - 12", "1 - Class 1 - 8"}) addSorted(ddlb_enrlvl, i);
    ddlb_enrlvl->setCurrentIndex(-1);
    ddlb_enrlvl->setVisible(false);
    st_enrlvl = label("st_enrlvl", "Enrolment to Export / Import");
    st_enrlvl->setVisible(false);
    cbx_shutdown = named(new QCheckBox("Shutdo&wn computer when export/import process is completed."), "cbx_shutdown");
    st_pipe = label("st_pipe", "", true);
    cb_viewlog = named(new QPushButton("&View Log"), "cb_viewlog");
    st_logfile = label("st_logfile", "");
    st_dcfver = label("st_dcfver", "Data Capture Format version");
    st_dcfver->setVisible(false);
    st_11 = label("st_11", "Select &District(s)");
    ddlb_block = named(new QComboBox, "ddlb_block");
    ddlb_block->addItem("00 - All Blocks");
    ddlb_block->setEnabled(false);
    // Wide enough for any item: a four-character code, " - " and a district name of up to 35.
    ddlb_block->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ddlb_block->setMinimumContentsLength(42);
    st_12 = label("st_12", "Total rows");
    st_tot = label("st_tot", "", true);
    rb_append = named(new QRadioButton("&Append"), "rb_append");
    rb_append->setChecked(true);
    st_10 = label("st_10", "", true);
    st_9 = label("st_9", "State name");
    sle_dist = named(new QLineEdit, "sle_dist");
    sle_dist->setReadOnly(true);
    st_8 = label("st_8", "Tablespace name");
    st_tblspace = label("st_tblspace", "", true);
    st_7a = label("st_7a", "User name");
    st_user = label("st_user", "", true);
    st_7 = label("st_7", "Time (Secs.)");
    st_6 = label("st_6", "Errors");
    st_5 = label("st_5", "Written");
    st_4 = label("st_4", "Read");
    st_1 = label("st_1", "&Messages");
    lb_messages = named(new QListWidget, "lb_messages");
    lb_messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lb_messages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_error = named(new QTableWidget, "dw_error");
    dw_error->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_error->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dw_error->setVisible(false);
    // Its place is kept while it is hidden, so that the window does not change when it appears.
    QSizePolicy keep = dw_error->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    dw_error->setSizePolicy(keep);
    dw_error->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dw_error->verticalHeader()->setVisible(false);
    st_time = label("st_time", "", true);
    st_error = label("st_error", "", true);
    st_written = label("st_written", "", true);
    st_read = label("st_read", "", true);
    st_3 = label("st_3", "(using intermediate database)");
    st_blk = label("st_blk", "&Years");
    ddlb_blk = named(new QComboBox, "ddlb_blk");
    st_mess = label("st_mess", "", true);
    sle_log = named(new QLineEdit("\\Korel\\T4RXport\\T4RXport.Db"), "sle_log");
    sle_log->setReadOnly(true);
    st_dest = label("st_dest", "&Destination Database");
    sle_out = named(new QLineEdit("Users database"), "sle_out");
    sle_out->setReadOnly(true);
    st_src = label("st_src", "&Source Database");
    st_2 = label("st_2", "   Vanu at State Level (Rel. 2010)");
    st_2->setStyleSheet("background-color: rgb(255,0,0); color: rgb(255,255,0);");
    st_1a = label("st_1a", "Export school && Village data");
    QFont title("Times New Roman", 20, QFont::Bold, true);
    st_1a->setFont(title);
    cb_ok = named(new QPushButton("&Proceed"), "cb_ok");
    cb_ok->setEnabled(false);
    cb_cancel = named(new QPushButton("E&xit"), "cb_cancel");
    gb_1 = named(new QGroupBox("Read write status"), "gb_1");
    gb_ts = named(new QGroupBox("Settings..."), "gb_ts");
    ddlb_dcf = named(new QComboBox, "ddlb_dcf");
    for (const char* i : {"2 - Vanu 2.0", "1 - Vanu 1.2"}) addSorted(ddlb_dcf, i);
    ddlb_dcf->setCurrentIndex(-1);
    ddlb_dcf->setVisible(false);
    // The picture the main library carries as "c:\korel2010\korel2010.bmp".
    p_1 = label("p_1", "");
    p_1->setToolTip("c:\\korel2010\\korel2010.bmp");

    // Accelerators: y years, d districts, m messages, s and d the two database boxes.
    st_blk->setBuddy(ddlb_blk);
    st_11->setBuddy(ddlb_block);
    st_1->setBuddy(lb_messages);
    st_src->setBuddy(sle_out);
    st_dest->setBuddy(sle_log);

    // Only these controls are tab stops, in this order; Enter presses Proceed.
    for (QWidget* w : std::initializer_list<QWidget*>{cbx_attendance, cbx_enragebycaste, cbx_suppvar, cbx_shutdown,
                                                      sle_dist, sle_log, sle_out})
        w->setFocusPolicy(Qt::ClickFocus);
    for (QPushButton* b : {cb_setvar, cb_viewlog, cb_cancel}) b->setAutoDefault(false);
    cb_ok->setAutoDefault(false);
    cb_ok->setDefault(true);

    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == st_date || w == st_2) continue;
        w->setAutoFillBackground(false);
    }
}

void W_xport::layoutControls() {
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // The error grid's corner holds a few refused rows, their reasons wrapped (fitErrorReason).
    QFontMetrics fm(dw_error->font());
    dw_error->setFixedSize(fm.horizontalAdvance(QLatin1Char('x')) * 44, fm.lineSpacing() * 7);
    head->addWidget(dw_error, 0, 0, 3, 1);
    head->addWidget(st_1a, 0, 1, 1, 2);
    head->addWidget(st_3, 1, 1, 1, 2);
    head->addWidget(st_2, 2, 1);
    head->addWidget(st_date, 2, 2);
    top->addLayout(head);

    auto* settings = new QGridLayout(gb_ts);
    auto* left = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{st_src, sle_out, st_9, sle_dist, st_dest, sle_log, st_11,
                                                      ddlb_block, st_pipe})
        left->addWidget(w);
    auto* middle = new QVBoxLayout;
    middle->addWidget(st_blk);
    middle->addWidget(ddlb_blk);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    auto* msgHead = new QHBoxLayout;
    msgHead->addWidget(st_1);
    msgHead->addWidget(st_logfile, 1);
    right->addLayout(msgHead);
    right->addWidget(lb_messages);
    right->addWidget(cbx_attendance);
    right->addWidget(cbx_enragebycaste);
    // The option row, with the bordered st_10 drawn behind it.
    auto* row = new QWidget;
    auto* options = new QHBoxLayout(row);
    options->addWidget(rb_append);
    options->addWidget(cbx_suppvar);
    options->addWidget(cb_setvar);
    auto* framed = new QGridLayout;
    framed->addWidget(st_10, 0, 0);
    framed->addWidget(row, 0, 0);
    row->raise();
    right->addLayout(framed);
    auto* hidden = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{st_enrlvl, ddlb_enrlvl, st_dcfver, ddlb_dcf})
        hidden->addWidget(w);
    right->addLayout(hidden);
    right->addWidget(st_mess);
    settings->addLayout(left, 0, 0);
    settings->addLayout(middle, 0, 1);
    settings->addLayout(right, 0, 2);
    top->addWidget(gb_ts);

    auto* status = new QGridLayout(gb_1);
    QLabel* heads[] = {st_4, st_5, st_6, st_12, st_7, st_7a, st_8};
    QLabel* boxes[] = {st_read, st_written, st_error, st_tot, st_time, st_user, st_tblspace};
    for (int i = 0; i < 7; ++i) {
        status->addWidget(heads[i], 0, i);
        status->addWidget(boxes[i], 1, i);
    }
    top->addWidget(gb_1);
    top->addWidget(cbx_shutdown);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_cancel);
    buttons->addStretch();
    buttons->addWidget(cb_viewlog);
    buttons->addStretch();
    buttons->addWidget(cb_ok);
    top->addLayout(buttons);
    top->addWidget(p_1);

    // The tab order, once every control is in the window.
    QWidget* order[] = {ddlb_blk, ddlb_block, rb_append, ddlb_enrlvl, ddlb_dcf, cb_ok,
                        cb_viewlog, cb_setvar, cb_cancel, dw_error, lb_messages};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void W_xport::connectControls() {
    connect(ddlb_blk, &QComboBox::activated, this, &W_xport::ddlb_blk_selectionchanged);
    connect(ddlb_block, &QComboBox::activated, this, &W_xport::ddlb_block_selectionchanged);
    connect(ddlb_enrlvl, &QComboBox::activated, this, &W_xport::ddlb_enrlvl_selectionchanged);
    connect(ddlb_dcf, &QComboBox::activated, this, &W_xport::ddlb_dcf_selectionchanged);
    connect(cb_setvar, &QPushButton::clicked, this, &W_xport::cb_setvar_clicked);
    connect(cb_viewlog, &QPushButton::clicked, this, &W_xport::cb_viewlog_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &W_xport::cb_cancel_clicked);
    connect(cb_ok, &QPushButton::clicked, this, &W_xport::cb_ok_clicked);
    connect(dw_error->model(), &QAbstractItemModel::headerDataChanged, this, &W_xport::fitErrorReason);
}

// The reason of a refused row wraps within what the grid shows beside the columns before it, so
// that it reads without scrolling sideways.
void W_xport::fitErrorReason() {
    QHeaderView* h = dw_error->horizontalHeader();
    int before = 0;
    for (int v = 0; v < h->count(); ++v) {
        int c = h->logicalIndex(v);
        QTableWidgetItem* head = dw_error->horizontalHeaderItem(c);
        if (head && head->text() == "reason") {
            h->resizeSection(c, std::max(h->minimumSectionSize(), dw_error->maximumViewportSize().width() - before));
            return;
        }
        before += h->sectionSize(c);
    }
}

// The open event: the mode, the title and the captions, then the start-up event is posted so that
// the window is on the screen before any database work begins.
void W_xport::openEvent() {
    adjustSize(); // the size the layout gives the window, which it shows with: centre that
    rt::callWindowFunction("f_center_screen", *this);
    iiprocess_ = static_cast<int>(rt::message().DoubleParm);
    if (const Mode* m = modeOf(iiprocess_)) {
        title_text_ = m->title;
        if (m->src) st_src->setText(m->src);
        if (m->dest) st_dest->setText(m->dest);
    }
    // After the captions: a letter shared with them (s) goes to the caption's box at the first press.
    cb_setvar->setText("Variables &Settings");
    setWindowTitle(q(title_text_));
    st_1a->setText(q(title_text_));
    st_date->setText(q(app::globals().sdatemodified));
    sle_out->setText(q(app::globals().usr_name + "'s database"));
    events_.postEvent("Ue_PostOpen");
}

int W_xport::triggerEvent(std::string_view name) {
    if (events_.hasEvent(name)) return events_.triggerEvent(name);
    if (const TransferEvent* ev = rt::LibraryList::instance().find<TransferEvent>(name)) {
        (*ev)(*this);
        return 1;
    }
    return -1;
}

void W_xport::reject() {}

// ---- ConsolePort ----

QWidget* W_xport::control(std::string_view name) const {
    return findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool W_xport::isChecked(std::string_view name) const {
    auto* b = qobject_cast<QAbstractButton*>(control(name));
    return b && b->isChecked();
}

std::string W_xport::text(std::string_view name) const {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) return s(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return s(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return s(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return s(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return s(g->title());
    return {};
}

void W_xport::setText(std::string_view name, const std::string& t) {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q(t));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q(t));
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(c->findText(q(t)));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q(t));
}

void W_xport::setEnabled(std::string_view name, bool enabled) {
    if (QWidget* w = control(name)) w->setEnabled(enabled);
}

void W_xport::setVisible(std::string_view name, bool visible) {
    if (QWidget* w = control(name)) w->setVisible(visible);
}

// A run adds a table's line as the table ends: it shows at once, the operator's input still waiting.
void W_xport::addMessage(const std::string& line) {
    lb_messages->addItem(q(line));
    laidOut_ = false;
    repaint();
}

rt::Transaction& W_xport::newXportDb(const std::string& dbms, const std::string& database,
                                     const std::string& dbparm) {
    // The object replaced goes with its connection: an intermediate database file kept open by an
    // idle connection would hold the readers' lock against the next run's writes.
    xport_db_ = std::make_unique<rt::Transaction>();
    xport_db_->DBMS = dbms;
    xport_db_->Database = database;
    xport_db_->DBParm = dbparm;
    return *xport_db_;
}

rt::Transaction& W_xport::tranOrcl() {
    auto& g = app::globals();
    if (!g.tran_orcl) g.tran_orcl = std::make_unique<rt::Transaction>();
    return *g.tran_orcl;
}

// Every refused row of the run with its table and reason; the values under the column names of
// their table, which head each group of rows from one start.
void W_xport::showErrorRows() {
    const auto& e = errorRows_;
    auto columnsOf = [&](size_t r) { return r < e.rowColumns.size() ? e.rowColumns[r].get() : nullptr; };
    size_t width = 0, lines = 0;
    const std::vector<std::string>* group = nullptr;
    for (size_t r = 0; r < e.rows.size(); ++r) {
        const std::vector<std::string>* cols = columnsOf(r);
        if (cols && cols != group) ++lines;
        group = cols;
        width = std::max({width, e.rows[r].size(), cols ? cols->size() : 0});
        ++lines;
    }
    dw_error->clear();
    dw_error->setColumnCount(static_cast<int>(width) + 2);
    QStringList heads{"table", "reason"};
    for (size_t c = 0; c < width; ++c) heads << "";
    dw_error->setHorizontalHeaderLabels(heads);
    dw_error->setRowCount(static_cast<int>(lines));
    int line = 0;
    auto addLine = [&](const std::string& table, const std::string& reason, const std::vector<std::string>& values,
                       bool heading) {
        std::vector<std::string> cells{table, reason};
        cells.insert(cells.end(), values.begin(), values.end());
        for (size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            if (heading) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            dw_error->setItem(line, static_cast<int>(c), item);
        }
        ++line;
    };
    group = nullptr;
    for (size_t r = 0; r < e.rows.size(); ++r) {
        const std::string table = r < e.tables.size() ? e.tables[r] : std::string();
        const std::vector<std::string>* cols = columnsOf(r);
        if (cols && cols != group) addLine(table, "", *cols, true);
        group = cols;
        addLine(table, r < e.reasons.size() ? e.reasons[r] : "", e.rows[r], false);
    }
    dw_error->setVisible(true);
    laidOut_ = false;
}

void W_xport::clearErrorRows() {
    errorRows_.clear();
    dw_error->clearContents();
    dw_error->setRowCount(0);
    dw_error->setVisible(false);
}

std::vector<CreationFailure> W_xport::createTables() {
    std::vector<CreationFailure> failures = wf_create_tables_new();
    if (xport_db_ && xport_db_->fault() != rt::Fault::None) return failures;
    for (CreationFailure& f : wf_create_tables_2010()) failures.push_back(std::move(f));
    return failures;
}

void W_xport::writeLog(const std::string& line) { fileWriteLine(ilfilenum_, line); }

// Every window paints what changed or was uncovered; the operator's input waits for the run's end.
// Item views lay out new rows on a timer, and this painting leaves timers for later: the lists are
// laid out here, once after each change, so that their rows show during a run.
void W_xport::repaint() {
    if (!laidOut_) {
        lb_messages->doItemsLayout();
        dw_error->doItemsLayout();
        laidOut_ = true;
    }
    rt::paintWindows();
}

// ---- Start-up ----

void W_xport::fillYears(rt::Transaction& t, const std::string& sql) {
    for (const std::string& y : fetchColumn(t, sql)) ddlb_blk->addItem(q(y));
    ddlb_blk->setFocus();
}

long W_xport::ue_postopen() {
    auto& g = app::globals();
    rt::Transaction& orcl = tranOrcl();
    st_user->setText(q(rt::upper(g.usr_name)));
    std::vector<rt::Value> tblspname;
    orcl.selectInto("SELECT Default_TableSpace FROM Dba_Users WHERE UserName = Upper(:usr_name)",
                    {rt::Value(g.usr_name)}, tblspname);
    st_tblspace->setText(q(rt::upper(orcl.SQLCode == 0 && !tblspname.empty() ? tblspname[0].text() : "")));

    // A file that cannot be read is shown as no release: its box names the reason and Proceed,
    // which tests the file again, refuses to run on it.
    wf_test_database();

    std::string tstcd;
    auto stateInto = [&](rt::Transaction& t, const char* sql) {
        std::vector<rt::Value> row;
        t.selectInto(sql, {}, row);
        if (t.SQLCode != 0) return;
        if (row.size() > 0) sle_dist->setText(q(row[0].text()));
        if (row.size() > 1) tstcd = row[1].text();
    };
    const char* failure = "Unable to connect to source database.  Terminating merge data process.";
    switch (iiprocess_) {
    case 1:
        stateInto(orcl, "Select Distinct Upper ( StatName ) ,SubStr ( DistCd ,1 ,2 ) From Korel_District Where RowNum =1");
        fillYears(orcl, "Select Distinct Ac_Year From Korel_KeyVar Order By Ac_Year Desc");
        break;
    case 2: {
        rt::Transaction& x = newXportDb(rt::kOdbcDbms, kImportDatabase, kIntermediateDbParm);
        if (!connectIntermediate(*this, x, failure)) return 1;
        // A table or column the file could not be given is listed as a run lists it.
        for (const CreationFailure& f : wf_create_tables_new())
            for (const std::string& line : creationFailureLines(f)) addMessage(line);
        stateInto(x, "Select Distinct Upper ( StatName ) ,SubStr ( DistCd ,1 ,2 ) From Korel_District");
        fillYears(x, "Select Distinct Ac_Year From Korel_KeyVar");
        break;
    }
    case 3:
        stateInto(orcl, "Select Distinct Upper ( StatName ) From Korel_District Where RowNum =1");
        fillYears(orcl, "Select Distinct Ac_Year From Korel_VilMaster");
        break;
    case 4: {
        rt::Transaction xportvil_db;
        setIntermediateProperties(xportvil_db, kImportDatabase);
        if (!connectIntermediate(*this, xportvil_db, failure)) return 1;
        stateInto(xportvil_db, "Select Distinct Upper ( StatName ) From Korel_District");
        if (xportvil_db.SQLCode != 0) rt::messageBox("Error in declare", xportvil_db.SQLErrText);
        fillYears(xportvil_db, "Select Distinct Ac_Year From Korel_VilMaster");
        break;
    }
    default:
        break;
    }
    ddlb_enrlvl->setCurrentIndex(1);
    ddlb_enrlvl_selectionchanged();
    // No format is chosen while the file could not be read: there is nothing to warn of yet.
    if (ddlb_dcf->currentIndex() >= 0) ddlb_dcf_selectionchanged();
    if (tstcd == "23") cbx_attendance->setChecked(true);
    return 1;
}

// ---- Settings events ----

void W_xport::ddlb_blk_selectionchanged() {
    std::string item = rt::trim(s(ddlb_blk->currentText()));
    if (item.empty()) {
        cb_setvar->setEnabled(false);
        rt::messageBox("V A N U @ S - Warning!", "Please select a year to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    gyear_ = item;
    cb_setvar->setEnabled(true);
    // The mode the menu opened the console with, as the message object holds it.
    int mode = static_cast<int>(rt::message().DoubleParm);
    if (mode == 1 || mode == 3) wf_populate_blocks_fromora();
    else if (mode == 2 || mode == 4) wf_populate_blocks_fromdb();
}

void W_xport::ddlb_block_selectionchanged() {
    tdistcd_.reset();
    std::string item = rt::trim(s(ddlb_block->currentText()));
    if (item.empty()) {
        rt::messageBox("V A N U @ S - Warning!", "Please select a district to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    tdistcd_ = rt::left(item, 4);
    if (*tdistcd_ == "0000") tdistcd_.reset();
    cb_ok->setEnabled(true);
}

void W_xport::ddlb_enrlvl_selectionchanged() {
    std::string item = rt::trim(s(ddlb_enrlvl->currentText()));
    if (item.empty()) {
        rt::messageBox("K O R E L", "Please select an Enrolment Level.");
        cb_ok->setEnabled(false);
        return;
    }
    ii_enrlevel_ = static_cast<int>(rt::toLong(item.substr(0, 1)));
}

void W_xport::ddlb_dcf_selectionchanged() {
    std::string item = rt::trim(s(ddlb_dcf->currentText()));
    if (item.empty()) {
        rt::messageBox("K O R E L", "Please select a format type to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    newdcf_ = rt::toLong(item.substr(0, 1)) != 1;
}

void W_xport::cb_setvar_clicked() { rt::openWindow("w_suppvar", this); }

void W_xport::cb_viewlog_clicked() {
    rt::message().StringParm = isfilename_;
    rt::openWindow("w_viewlog", this);
}

void W_xport::cb_cancel_clicked() { done(QDialog::Rejected); }

// ---- District lists ----

void W_xport::fillDistricts(rt::Transaction* t) {
    std::vector<std::string> items = districtItems(t, gyear_);
    ddlb_block->clear();
    addSorted(ddlb_block, "0000 - All Districts");
    for (const std::string& i : items) addSorted(ddlb_block, q(i));
    ddlb_block->setEnabled(true);
    ddlb_block->setFocus();
}

void W_xport::wf_populate_blocks_fromora() { fillDistricts(&tranOrcl()); }
void W_xport::wf_populate_blocks_fromdb() { fillDistricts(xport_db_.get()); }

void W_xport::wf_populate_blocks() {
    for (const std::string& i : districtItems(xport_db_.get(), gyear_)) addSorted(ddlb_block, q(i));
    ddlb_block->setEnabled(true);
    ddlb_block->setFocus();
}

// ---- Release test ----

int W_xport::wf_test_database() {
    rt::dialogs().setBusy(true);
    // The test connection is closed when the test is over: an idle connection to the file would
    // keep a reader's lock on it.
    rt::Transaction testxport_db;
    setIntermediateProperties(testxport_db, kReleaseTestDatabase);
    st_mess->setText("Connecting to intermediate database");
    ReleaseFound found =
        testRelease(testxport_db, kReleaseProbe, [this] { st_mess->setText("Checking version of intermediate database"); });
    st_mess->setText("");
    rt::dialogs().setBusy(false);
    return showFound(found);
}

// The caption and the format of a release; the format's event sets newdcf.
void W_xport::showRelease(int release) {
    st_3->setText(release == 1 ? "(using intermediate database Rel. 1.2) " : "(using intermediate database Rel. 2010) ");
    ddlb_dcf->setCurrentIndex(release == 1 ? 0 : 1);
    ddlb_dcf_selectionchanged();
}

// What a release test found, on the console: the release in the caption and the format, or the
// box with the reason for a file that could not be read (the caption and format left as they are).
int W_xport::showFound(const ReleaseFound& found) {
    if (!found.readable()) {
        showUnreadable(found);
        return 0;
    }
    showRelease(found.release);
    return found.release;
}

// The same test against an older intermediate database or the state's server, by a singleton of
// the column itself (several rows count as release 1.2), with no pointer and no status text.
int W_xport::testOlderRelease(rt::Transaction& t) {
    return showFound(testRelease(t, "Select DistVar1 From Vanu2k_District"));
}

int W_xport::wf_test_database_db() {
    rt::Transaction testxport_db;
    testxport_db.DBMS = rt::kOdbcDbms;
    testxport_db.Database = "\\Vanu2001\\VanuXprt\\VanuXprt.Db";
    testxport_db.DBParm = "Connectstring='DSN=VanuXprt'";
    return testOlderRelease(testxport_db);
}

int W_xport::wf_test_database_ora() {
    const auto& g = app::globals();
    rt::Transaction testxport_ora;
    testxport_ora.DBMS = rt::kOracleDbms;
    testxport_ora.ServerName = g.cnt_string;
    testxport_ora.UserID = g.usr_name;
    testxport_ora.LogID = g.usr_name;
    testxport_ora.LogPass = g.usr_pass;
    testxport_ora.DBParm = "Connectstring='DSN=" + g.cnt_string + "'";
    return testOlderRelease(testxport_ora);
}

// ---- Table creation, default rows, error texts ----

std::vector<CreationFailure> W_xport::wf_create_tables_new() {
    rt::Transaction unconnected;
    std::vector<CreationFailure> failures;
    createTablesNew(xport_db_ ? *xport_db_ : unconnected, &failures);
    return failures;
}

std::vector<CreationFailure> W_xport::wf_create_tables_2010() {
    rt::Transaction unconnected; // every statement fails on it, as on an xport_db never connected
    std::vector<CreationFailure> failures;
    createTables2010(xport_db_ ? *xport_db_ : unconnected, [this] { lb_messages->setUpdatesEnabled(true); },
                     &failures);
    return failures;
}

int W_xport::wf_insert_school() { return insertSchoolDefaults(tranOrcl()); }

void W_xport::wf_pipe_error(std::optional<int> err_val, const std::string& err_object) {
    rt::messageBox(pipeErrorTitle(title_text_), pipeErrorMessage(err_val, err_object));
}

// ---- Proceed ----

void W_xport::cb_ok_clicked() {
    rt::dialogs().setBusy(true);
    int release = wf_test_database();
    if (release == 0) { // its box has said why; nothing runs on a file that cannot be read
        rt::dialogs().setBusy(false);
        return;
    }
    std::string dbver = std::string("C:\\Korel\\T4RXport\\T4RXport.Db Release ") + (release == 1 ? "1.2" : "2.0");
    std::string ddlbtext = s(ddlb_block->currentText());
    std::string tdistname = rt::mid(ddlbtext, 8);

    struct Dispatch {
        const char* question; // nullptr: no confirmation
        bool withFile;
        const char* event12;
        const char* event2010;
    };
    static const Dispatch table[] = {
        {"Are You sure to export data to intermediate database ?", true, "Ue_Upload_School_Data_ToDb_M",
         "Ue_Upload_Data_ToDb_2k6"},
        {"Are You sure to import data from intermediate database ?", true, "Ue_Download_School_Data_FromDb_M",
         "Ue_Download_Data_FromDb_2k6"},
        {"Are You sure to export village data to intermediate database ?", false, "Ue_Upload_Village_Data_ToDb_M",
         nullptr},
        {nullptr, false, "Ue_Download_Village_Data_FromDb_M", nullptr},
    };
    if (iiprocess_ < 1 || iiprocess_ > 4) {
        rt::dialogs().setBusy(false);
        return;
    }
    const Dispatch& d = table[iiprocess_ - 1];
    if (d.question) {
        std::string text = d.question;
        if (d.withFile) text += "\rFile = " + dbver;
        if (rt::messageBox(title_text_, text, rt::Icon::Question, rt::Buttons::YesNo, 1) != 1) {
            rt::dialogs().setBusy(false);
            return;
        }
    }
    cb_ok->setEnabled(false);
    cb_cancel->setEnabled(false);
    if (rb_append->isChecked()) {
        // Every run writes its failures to a log file of its own, the fixed-stage ones too.
        bool isExport = iiprocess_ == 1 || iiprocess_ == 3;
        TimePoint now = logNow();
        isfilename_ = logFileName(isExport, tdistname, now);
        ilfilenum_ = fileOpenReplace(isfilename_);
        if (ilfilenum_ > 0) {
            st_logfile->setText(q("Log file : " + isfilename_));
            cb_viewlog->setEnabled(true);
        } else {
            cb_viewlog->setEnabled(false);
            rt::messageBox("FileOpen : " + isfilename_ + std::to_string(ilfilenum_), "Error in opening " + isfilename_);
        }
        auto& g = app::globals();
        for (const std::string& line : logHeader(isExport, now, g.usr_name, g.cnt_string, dbver))
            fileWriteLine(ilfilenum_, line);
        triggerEvent(d.withFile && newdcf_ ? d.event2010 : d.event12);
    }
    cb_ok->setEnabled(true);
    cb_cancel->setEnabled(true);
    rt::dialogs().setBusy(false);
}

} // namespace console
