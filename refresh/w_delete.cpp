/*
 * Builds the refresh window and serves as the port through which a running erase or emptying
 * reports. The constructor makes the controls, then lays them out, connects them and defines the
 * named events, and last queues the post-open event that starts the database work. A choice in
 * either list and a press of Delete reach their handlers through Qt signals, while the work events
 * are reached by name. Status texts repaint the windows at once, because the work holds the GUI
 * thread until it ends.
 */
#include "w_delete.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/window.h"
#include "w_delete_text.h"

namespace refresh {
namespace {

// The first four characters carry the meaning: ddlb_dist_selectionchanged cuts out "0000" and sets
// iblkcd_ to null, which turns Delete into the emptying of all tables.
constexpr const char* kAllDistricts = "0000 - All Districts";

// Returns the pointer with its own type, so that creating, naming and assigning a control fit in
// one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QLabel* label(const char* name, const QString& text) { return named(new QLabel(text), name); }

// A white count box with a lowered border.
QLabel* countBox(const char* name) {
    QLabel* l = label(name, "");
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    rt::fillBackground(*l, Qt::white);
    // Keeps the box visible while it has no count to show.
    l->setMinimumWidth(60);
    return l;
}

// Changes one role in a copy of the palette and sets the copy back, so the widget's other colours
// stay.
void colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

} // namespace

w_delete::w_delete(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("w_delete");
    setWindowTitle("Refresh Database (C:\\Korel\\T4RXport.Db)");
    setFont(QFont("MS Sans Serif", 8));
    rt::fillBackground(*this, QColor(192, 192, 192));
    buildControls();
    layoutControls();
    // activated comes only from the operator's choice, so setting the index or filling a list in
    // code does not run these handlers.
    connect(ddlb_dist, &QComboBox::activated, this, &w_delete::ddlb_dist_selectionchanged);
    connect(ddlb_yr, &QComboBox::activated, this, &w_delete::ddlb_yr_selectionchanged);
    connect(cb_ok, &QPushButton::clicked, this, &w_delete::cb_ok_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &w_delete::cb_cancel_clicked);
    events_.defineEvent("ue_postopen", [this] { return ue_postopen(); });
    events_.defineEvent("ue_erasedata", [this] { return ue_erasedata(); });
    events_.defineEvent("ue_truncate", [this] { return ue_truncate(); });
    resize(670, 480); // 2926 by 1917 window units
    // Last, since the event it queues must already be defined and uses the controls.
    openEvent();
}

void w_delete::buildControls() {
    // Shown until ue_postopen has read the release and replaces it.
    st_dbver = label("st_dbver", "(C:\\Korel\\T4RXport\\T4RXport.Db)");
    st_dbver->setFont(QFont("Arial", 8, QFont::Bold));
    cbx_init = named(new QCheckBox("&Erase Initialization Data also"), "cbx_init");
    colour(cbx_init, QPalette::WindowText, Qt::red);
    // Tab passes over the box, which is also absent from the tab order in layoutControls.
    cbx_init->setFocusPolicy(Qt::ClickFocus);
    cb_ok = named(new QPushButton("&Delete"), "cb_ok"); // D, the district list's too: a press moves the focus
    st_1 = label("st_1", "Errors (if any) in deleting data ");
    lb_msg = named(new QListWidget, "lb_msg");
    lb_msg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lb_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lb_msg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    st_mess = label("st_mess", "");
    st_9 = label("st_9", "Select &reason");
    ddlb_remark = named(new QComboBox, "ddlb_remark");
    for (const char* r : {"Wrong initialization - The Villages / Schools etc. are wrongly initialized.",
                          "No more exist - The selected block does not exists or is merged.",
                          "Wrong data entered - The data is wrongly entered."})
        ddlb_remark->addItem(r);
    // A combo box selects the first item put into it; -1 takes that back, so no reason shows until
    // chooseFirstReason picks one.
    ddlb_remark->setCurrentIndex(-1);
    st_8 = label("st_8", "Select &year");
    st_7 = label("st_7", "Select &District");
    ddlb_yr = named(new QComboBox, "ddlb_yr");
    ddlb_dist = named(new QComboBox, "ddlb_dist");
    ddlb_dist->addItem(kAllDistricts);
    ddlb_dist->setCurrentIndex(-1);
    // Wide enough for any item: a four-character code, " - " and a district name of up to 35.
    ddlb_dist->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // 4 + 3 + 35 = 42 characters.
    ddlb_dist->setMinimumContentsLength(42);
    st_tch = countBox("st_tch");
    st_sch = countBox("st_sch");
    st_vil = countBox("st_vil");
    st_6 = label("st_6", "Teachers");
    st_5 = label("st_5", "Schools");
    st_3 = label("st_3", "Villages");
    st_2 = label("st_2", "Vanu at State Level (Rel. 2.0)");
    st_2->setFont(QFont("Arial", 8));
    st_2->setStyleSheet("background-color: rgb(255,0,0); color: rgb(255,255,0);");
    st_1a = label("st_1a", "Refresh i-Database");
    st_1a->setFont(QFont("Times New Roman", 20, QFont::Bold, true));
    cb_cancel = named(new QPushButton("&Cancel"), "cb_cancel");
    gb_3 = named(new QGroupBox("Total "), "gb_3");
    gb_1 = named(new QGroupBox("Delete data"), "gb_1");
    gb_2 = named(new QGroupBox, "gb_2");

    // The lists take the focus with the mnemonics of their captions (D, y, r).
    st_7->setBuddy(ddlb_dist);
    st_8->setBuddy(ddlb_yr);
    st_9->setBuddy(ddlb_remark);
    // Buttons in a dialog are auto-default unless told otherwise; without this, Enter in a list
    // could press Delete or Cancel.
    for (QPushButton* b : {cb_ok, cb_cancel}) b->setAutoDefault(false);
}

// The controls were created without a parent. Placing them in a layout installed on a widget gives
// them that parent, which then owns and deletes them. The boxes nest: gb_2 holds gb_1, which holds
// gb_3.
void w_delete::layoutControls() {
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gb_2);
    auto* all = new QVBoxLayout(gb_2);

    auto* head = new QVBoxLayout;
    head->addWidget(st_1a, 0, Qt::AlignRight);
    head->addWidget(st_2, 0, Qt::AlignRight);
    all->addLayout(head);

    auto* totals = new QGridLayout(gb_3);
    // The two arrays are matched by index: at i = 1 the caption "Schools" stands above st_sch.
    QLabel* caps[] = {st_3, st_5, st_6};
    QLabel* boxes[] = {st_vil, st_sch, st_tch};
    for (int i = 0; i < 3; ++i) {
        totals->addWidget(caps[i], 0, i);
        totals->addWidget(boxes[i], 1, i);
    }

    auto* work = new QGridLayout(gb_1);
    auto* dist = new QVBoxLayout;
    dist->addWidget(st_7);
    dist->addWidget(ddlb_dist);
    auto* year = new QVBoxLayout;
    year->addWidget(st_8);
    year->addWidget(ddlb_yr);
    work->addLayout(dist, 0, 0);
    work->addLayout(year, 0, 1);
    work->addWidget(gb_3, 0, 2);
    auto* reason = new QVBoxLayout;
    reason->addWidget(st_9);
    reason->addWidget(ddlb_remark);
    work->addLayout(reason, 1, 0, 1, 2);
    work->addWidget(cbx_init, 1, 2);
    work->addWidget(st_1, 2, 0);
    work->addWidget(st_dbver, 2, 1, 1, 2, Qt::AlignRight);
    work->addWidget(lb_msg, 3, 0, 1, 3);
    work->setColumnStretch(0, 2);
    // Row 3 is the error list; it takes the spare height when the window grows.
    work->setRowStretch(3, 1);
    all->addWidget(gb_1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_cancel);
    buttons->addWidget(st_mess, 1, Qt::AlignCenter);
    buttons->addWidget(cb_ok);
    all->addLayout(buttons);

    // This has to follow the layouts, because setTabOrder needs both widgets in the same window.
    // Six controls give five linked pairs.
    QWidget* order[] = {ddlb_dist, ddlb_remark, cb_ok, lb_msg, ddlb_yr, cb_cancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The open event: centred, then the post-open event is queued so that the window is on the
// screen before any database work begins.
void w_delete::openEvent() {
    rt::callWindowFunction("f_center_screen", *this);
    rt::dialogs().setBusy(true);
    // Only queued here: the busy pointer is off again before the event runs, and ue_postopen sets
    // its own.
    events_.postEvent("Ue_PostOpen");
    rt::dialogs().setBusy(false);
}

// Makes an unconnected transaction on first use, so callers always get an object and a failure
// shows as an SQLCode. ue_postopen puts a new object in its place, so a reference must not be kept
// across that event.
rt::Transaction& w_delete::transaction() {
    if (!testxport_db_) testxport_db_ = std::make_unique<rt::Transaction>();
    return *testxport_db_;
}

// Calls done() directly because reject() is overridden to do nothing.
void w_delete::cb_cancel_clicked() { done(QDialog::Rejected); }

void w_delete::addMessage(const std::string& line) { lb_msg->addItem(q(line)); }

void w_delete::setStatus(const std::string& text) {
    st_mess->setText(q(text));
    rt::paintWindows(); // the work events run long: the windows paint, the operator's input waits
}

// StatementRun calls this before each statement; when updates are already enabled it changes
// nothing.
void w_delete::redrawMessages() { lb_msg->setUpdatesEnabled(true); }

} // namespace refresh
