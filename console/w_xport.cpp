// w_xport: the window itself: its controls, their layout and wiring, and its events by name.
#include "w_xport.h"

#include <QButtonGroup>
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

#include "eliding_label.h"
#include "message_columns.h"
#include "runtime/core/library.h"
#include "uo_pipe.h"
#include "w_xport_text.h"
#include "runtime/script/window.h"

namespace console {
namespace {

// Gives a control the object name by which ConsolePort's functions find it, so the string must
// match what the transfers pass. It returns the pointer with its own type, so that making and
// naming fit in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QLabel* label(const char* name, const QString& text, bool bordered = false, QLabel* l = nullptr) {
    l = named(l ? l : new QLabel(text), name);
    if (bordered) l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

// The texts a run writes take the width the console opened with: a longer one is shortened.
QLabel* runText(const char* name, bool bordered) { return label(name, {}, bordered, new ElidingLabel); }

} // namespace

W_xport::W_xport(Session session, QWidget* parent) : QDialog(parent), session_(std::move(session)) {
    if (!session_.tranOrcl) {
        noTranOrcl_ = std::make_unique<rt::Transaction>();
        session_.tranOrcl = noTranOrcl_.get();
    }
    setObjectName("w_xport");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Export Data");
    rt::fillBackground(*this, Qt::white);
    buildControls();
    layoutControls();
    connectControls();
    events_.defineEvent("ue_postopen", [this] { return ue_postopen(); });
    setW_xport(this);
    openEvent();
}

W_xport::~W_xport() {
    // The global is cleared only while it still points here, so destroying one console does not
    // unregister another that has taken its place.
    if (console::w_xport() == this) setW_xport(nullptr);
}

void W_xport::buildControls() {
    st_date = label("st_date", "21.02.2011");
    st_date->setStyleSheet("background-color: rgb(128,0,0); color: rgb(255,255,0);");
    cb_setvar = named(new QPushButton("Variables &Settings"), "cb_setvar");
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
    st_pipe = runText("st_pipe", true);
    cb_viewlog = named(new QPushButton("&View Log"), "cb_viewlog");
    st_logfile = runText("st_logfile", false);
    // Room for the log of all districts on any day; a district's longer name is shortened.
    st_logfile->setMinimumWidth(
        st_logfile->fontMetrics().horizontalAdvance("Log file : C:\\Xport_All Districts_30September2026.Txt"));
    st_dcfver = label("st_dcfver", "Data Capture Format version");
    st_dcfver->setVisible(false);
    st_11 = label("st_11", "Select &District(s)");
    ddlb_block = named(new QComboBox, "ddlb_block");
    ddlb_block->addItem("00 - All Blocks");
    ddlb_block->setCurrentIndex(-1); // its item is not chosen: the list shows nothing
    ddlb_block->setEnabled(false);
    // Wide enough for an item of a four-character code, " - " and a district name of up to 35
    // characters, as names are written; the room beyond goes to the message list.
    ddlb_block->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ddlb_block->setMinimumContentsLength(34);
    st_12 = label("st_12", "Total rows");
    st_tot = label("st_tot", "", true);
    rb_append = named(new QRadioButton("&Append"), "rb_append");
    rb_append->setChecked(true);
    // Alone, a radio button would clear at a click like a check box; the checked button of an
    // exclusive group cannot be cleared, by a click, its letter or the program.
    auto* appendGroup = new QButtonGroup(this);
    appendGroup->setExclusive(true);
    appendGroup->addButton(rb_append);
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
    new MessageColumns(lb_messages); // a run's "Read :" and "Written :" stand in columns
    lb_messages->setMinimumWidth(MessageColumns::roomForATableLine(*lb_messages));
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
    st_mess = runText("st_mess", true);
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

    // Accelerators: y years, d districts, m messages, s the user's database, d the file, and s
    // Variables Settings. A letter two controls share moves the focus from one to the other.
    st_blk->setBuddy(ddlb_blk);
    st_11->setBuddy(ddlb_block);
    st_1->setBuddy(lb_messages);
    st_src->setBuddy(sle_out);
    st_dest->setBuddy(sle_log);

    // Only these controls are tab stops, in this order (layoutControls); Enter presses Proceed.
    for (QWidget* w : std::initializer_list<QWidget*>{cbx_attendance, cbx_shutdown, sle_dist, sle_log, sle_out})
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

    // The tab order, once every control is in the window; the two option boxes that have no letter
    // come last, so that the keyboard reaches every control that takes input (the shutdown box has
    // its letter, and Tab does not land on it).
    QWidget* order[] = {ddlb_blk,  ddlb_block, rb_append, ddlb_enrlvl, ddlb_dcf,          cb_ok, cb_viewlog,
                        cb_setvar, cb_cancel,  dw_error,  lb_messages, cbx_enragebycaste, cbx_suppvar};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The combo boxes are wired through activated, which is sent for the operator's choice alone.
// Filling a list or calling setText on it from a transfer therefore does not run the selection
// handlers.
void W_xport::connectControls() {
    connect(ddlb_blk, &QComboBox::activated, this, &W_xport::ddlb_blk_selectionchanged);
    connect(ddlb_block, &QComboBox::activated, this, &W_xport::ddlb_block_selectionchanged);
    connect(ddlb_enrlvl, &QComboBox::activated, this, &W_xport::ddlb_enrlvl_selectionchanged);
    connect(ddlb_dcf, &QComboBox::activated, this, &W_xport::ddlb_dcf_selectionchanged);
    connect(cb_setvar, &QPushButton::clicked, this, &W_xport::cb_setvar_clicked);
    connect(cb_viewlog, &QPushButton::clicked, this, &W_xport::cb_viewlog_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &W_xport::cb_cancel_clicked);
    connect(cb_ok, &QPushButton::clicked, this, &W_xport::cb_ok_clicked);
    // showErrorRows sets the header labels on each call, and that change sends this signal, so the
    // reason column is fitted anew without a direct call.
    connect(dw_error->model(), &QAbstractItemModel::headerDataChanged, this, &W_xport::fitErrorReason);
}

// The reason of a refused row wraps within what the grid shows beside the columns before it, so
// that it reads without scrolling sideways.
void W_xport::fitErrorReason() {
    QHeaderView* h = dw_error->horizontalHeader();
    int before = 0;
    // v is the place on the screen and c the column found there, so before adds up just the widths
    // to the left of the reason column.
    for (int v = 0; v < h->count(); ++v) {
        int c = h->logicalIndex(v);
        QTableWidgetItem* head = dw_error->horizontalHeaderItem(c);
        // A column may have no header item, hence the null test. If no column is headed "reason",
        // the widths stay as they are.
        if (head && head->text() == "reason") {
            // With 400 pixels to show and a table column of 100, the reason gets 300. If the
            // columns before it leave too little, the minimum section size applies, so the width
            // never turns negative. maximumViewportSize does not depend on how many rows the grid
            // holds.
            h->resizeSection(c, std::max(h->minimumSectionSize(), dw_error->maximumViewportSize().width() - before));
            return;
        }
        before += h->sectionSize(c);
    }
}

int W_xport::triggerEvent(std::string_view name) {
    // The window's own events come first, so a transfer registered under the same name would not
    // be reached.
    if (events_.hasEvent(name)) return events_.triggerEvent(name);
    // The transfer gets this window as its argument, and its outcome is not passed back: 1 says
    // that it ran, not that it succeeded.
    if (const TransferEvent* ev = rt::LibraryList::instance().find<TransferEvent>(name)) {
        (*ev)(*this);
        return 1;
    }
    return -1;
}

// QDialog calls this for Escape and for a close event. As the body hides nothing, both leave the
// window open, and close() does too; code that means to end the dialog has to go through done() or
// accept().
void W_xport::reject() {}

} // namespace console
