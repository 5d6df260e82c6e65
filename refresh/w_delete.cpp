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

#include "erase_data.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/window.h"
#include "truncate_tables.h"

namespace refresh {
namespace {

constexpr const char* kAllDistricts = "0000 - All Districts";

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
    l->setMinimumWidth(60);
    return l;
}

void colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// A sorted list keeps its items in ascending order of the text, whatever the order of insertion.
void addSorted(QComboBox* c, const QString& item) {
    int i = 0;
    while (i < c->count() && c->itemText(i) < item) ++i;
    int current = c->currentIndex();
    c->insertItem(i, item);
    c->setCurrentIndex(current < 0 ? -1 : (current >= i ? current + 1 : current)); // adding selects nothing
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

// The district code as a host value: null ("0000 - All Districts") matches every code through Nvl.
rt::Value codeValue(const std::optional<std::string>& iblkcd) { return iblkcd ? rt::Value(*iblkcd) : rt::Value(); }

} // namespace

w_delete::w_delete(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("w_delete");
    setWindowTitle("Refresh Database (C:\\Korel\\T4RXport.Db)");
    setFont(QFont("MS Sans Serif", 8));
    rt::fillBackground(*this, QColor(192, 192, 192));
    buildControls();
    layoutControls();
    connect(ddlb_dist, &QComboBox::activated, this, &w_delete::ddlb_dist_selectionchanged);
    connect(ddlb_yr, &QComboBox::activated, this, &w_delete::ddlb_yr_selectionchanged);
    connect(cb_ok, &QPushButton::clicked, this, &w_delete::cb_ok_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &w_delete::cb_cancel_clicked);
    events_.defineEvent("ue_postopen", [this] { return ue_postopen(); });
    events_.defineEvent("ue_erasedata", [this] { return ue_erasedata(); });
    events_.defineEvent("ue_truncate", [this] { return ue_truncate(); });
    resize(670, 480); // 2926 by 1917 window units
    openEvent();
}

void w_delete::buildControls() {
    st_dbver = label("st_dbver", "(C:\\Korel\\T4RXport\\T4RXport.Db)");
    st_dbver->setFont(QFont("Arial", 8, QFont::Bold));
    cbx_init = named(new QCheckBox("&Erase Initialization Data also"), "cbx_init");
    colour(cbx_init, QPalette::WindowText, Qt::red);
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
    ddlb_remark->setCurrentIndex(-1);
    st_8 = label("st_8", "Select &year");
    st_7 = label("st_7", "Select &District");
    ddlb_yr = named(new QComboBox, "ddlb_yr");
    ddlb_dist = named(new QComboBox, "ddlb_dist");
    ddlb_dist->addItem(kAllDistricts);
    ddlb_dist->setCurrentIndex(-1);
    // Wide enough for any item: a four-character code, " - " and a district name of up to 35.
    ddlb_dist->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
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
    for (QPushButton* b : {cb_ok, cb_cancel}) b->setAutoDefault(false);
}

void w_delete::layoutControls() {
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gb_2);
    auto* all = new QVBoxLayout(gb_2);

    auto* head = new QVBoxLayout;
    head->addWidget(st_1a, 0, Qt::AlignRight);
    head->addWidget(st_2, 0, Qt::AlignRight);
    all->addLayout(head);

    auto* totals = new QGridLayout(gb_3);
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
    work->setRowStretch(3, 1);
    all->addWidget(gb_1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_cancel);
    buttons->addWidget(st_mess, 1, Qt::AlignCenter);
    buttons->addWidget(cb_ok);
    all->addLayout(buttons);

    QWidget* order[] = {ddlb_dist, ddlb_remark, cb_ok, lb_msg, ddlb_yr, cb_cancel};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The open event: centred, then the post-open event is queued so that the window is on the
// screen before any database work begins.
void w_delete::openEvent() {
    rt::callWindowFunction("f_center_screen", *this);
    rt::dialogs().setBusy(true);
    events_.postEvent("Ue_PostOpen");
    rt::dialogs().setBusy(false);
}

rt::Transaction& w_delete::transaction() {
    if (!testxport_db_) testxport_db_ = std::make_unique<rt::Transaction>();
    return *testxport_db_;
}

long w_delete::ue_postopen() {
    testxport_db_ = std::make_unique<rt::Transaction>();
    rt::Transaction& t = *testxport_db_;
    console::setIntermediateProperties(t, console::kReleaseTestDatabase);
    console::ReleaseFound found = console::testRelease(t);
    if (!found.readable()) { // no release shown and no district to choose: nothing runs on the file
        console::showUnreadable(found);
        unreadable_ = found;
        return 1;
    }
    unreadable_.reset();
    st_dbver->setText(found.release == 1 ? " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 1.2"
                                         : " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 2.0");

    rt::dialogs().setBusy(true);
    setStatus("Retreving District Info...");
    int count = 0;
    rt::Cursor dname_cur(t, "Select DistCD ,DistName From Korel_District");
    dname_cur.open();
    std::vector<rt::Value> row;
    for (dname_cur.fetch(row); t.SQLCode == 0; dname_cur.fetch(row)) {
        addSorted(ddlb_dist, q((row.size() > 0 ? row[0].text() : "") + " - " + (row.size() > 1 ? row[1].text() : "")));
        ++count;
    }
    dname_cur.close();
    setStatus(std::to_string(count) + " District(s) fetched successfully");
    rt::dialogs().setBusy(false);
    return 1;
}

void w_delete::chooseFirstReason() {
    cb_ok->setEnabled(true);
    ddlb_remark->setFocus();
    ddlb_remark->setCurrentIndex(0);
}

void w_delete::ddlb_dist_selectionchanged() {
    std::string item = rt::trim(s(ddlb_dist->currentText()));
    iblkcd_ = rt::left(item, 4);
    ddlb_yr->clear();
    rt::dialogs().setBusy(true);
    setStatus("Retreving Years...");
    if (*iblkcd_ == "0000") {
        iblkcd_.reset();
        setStatus("Select reason for deleting district");
        rt::dialogs().setBusy(false);
        chooseFirstReason();
        return;
    }
    rt::Transaction& t = transaction();
    int count = 0;
    rt::Cursor yr_cur(t, "Select Distinct Ac_Year From Korel_KeyVar Where DistCd Like Nvl ( :iblkcd ,'%' )");
    yr_cur.open({codeValue(iblkcd_)});
    std::vector<rt::Value> row;
    for (yr_cur.fetch(row); t.SQLCode == 0; yr_cur.fetch(row)) {
        addSorted(ddlb_yr, q(row.empty() ? std::string() : row[0].text()));
        ++count;
    }
    yr_cur.close();
    cb_ok->setEnabled(false);
    setStatus(std::to_string(count) + " Academic year(s) fetched successfully");
    ddlb_yr->setFocus();
    rt::dialogs().setBusy(false);
}

void w_delete::ddlb_yr_selectionchanged() {
    setStatus("Retrieving total information...");
    tyear_ = rt::trim(s(ddlb_yr->currentText()));
    rt::dialogs().setBusy(true);
    rt::Transaction& t = transaction();
    // A count that fails leaves its boxes as they were.
    std::vector<rt::Value> totals;
    t.selectInto("Select Count ( Distinct VilCd ) ,Count ( SchCd ) From Korel_KeyVar "
                 "Where DistCd Like Nvl ( :iblkcd ,'%' ) And Ac_Year = :tyear",
                 {codeValue(iblkcd_), rt::Value(tyear_)}, totals);
    if (totals.size() == 2) {
        st_vil->setText(q(totals[0].text()));
        st_sch->setText(q(totals[1].text()));
    }
    setStatus("Retrieving teachers information...");
    std::vector<rt::Value> teachers;
    t.selectInto("Select Count ( * ) From Korel_Teacher "
                 "Where SubStr ( SchCd ,1 ,4 ) Like Nvl ( :iblkcd ,'%' ) And Ac_Year = :tyear",
                 {codeValue(iblkcd_), rt::Value(tyear_)}, teachers);
    if (teachers.size() == 1) st_tch->setText(q(teachers[0].text()));
    setStatus("Select reason for deleting district");
    rt::dialogs().setBusy(false);
    chooseFirstReason();
}

void w_delete::cb_ok_clicked() {
    auto ask = [](const std::string& title, const std::string& text) {
        return rt::messageBox(title, text, rt::Icon::Question, rt::Buttons::YesNo, 2) != 2;
    };
    if (unreadable_) { // the file could not be read when the window opened: the same box again
        console::showUnreadable(*unreadable_);
        return;
    }
    if (!iblkcd_) {
        if (ask("Truncate Database", "Are you sure to truncate database ")) triggerEvent("Ue_Truncate");
        return;
    }
    std::string district = rt::trim(s(ddlb_dist->currentText()));
    if (district.empty()) {
        rt::messageBox("Select District", "District not specified !");
        ddlb_dist->setFocus();
        return;
    }
    if (rt::trim(s(ddlb_yr->currentText())).empty()) {
        rt::messageBox("Select year", "Academic year not specified !");
        ddlb_yr->setFocus();
        return;
    }
    if (ask("Delete District", "Are you sure to delete data for District '" + district + "' ?"))
        triggerEvent("Ue_EraseData");
}

void w_delete::cb_cancel_clicked() { done(QDialog::Rejected); }

long w_delete::ue_erasedata() {
    EraseChoice choice;
    choice.distCd = iblkcd_.value_or(std::string());
    choice.year = tyear_;
    choice.districtItem = s(ddlb_dist->currentText());
    choice.initData = cbx_init->isChecked();
    endOfRun("Delete Data", "Deletion of data", eraseData(transaction(), *this, choice));
    return 1;
}

long w_delete::ue_truncate() {
    endOfRun("Refresh Database", "Refreshing of Database", truncateTables(transaction(), *this));
    return 1;
}

// "<what> Complete." when every statement took effect; otherwise "<what> over." and what was not
// done: a run never says complete when it changed nothing or not all it was asked. The box ends
// with the reason when a fault of the file or connection stopped the run.
void w_delete::endOfRun(const char* title, const std::string& what, const Outcome& run) {
    if (run.counts.empty()) {
        setStatus(what + " Complete.");
        rt::messageBox(title, what + " Complete.");
        return;
    }
    setStatus(what + " over. " + run.counts);
    rt::messageBox(title, what + " over.\n" + run.counts + (run.reason.empty() ? "" : "\n" + run.reason),
                   rt::Icon::Exclamation);
}

void w_delete::addMessage(const std::string& line) { lb_msg->addItem(q(line)); }

void w_delete::setStatus(const std::string& text) {
    st_mess->setText(q(text));
    rt::paintWindows(); // the work events run long: the windows paint, the operator's input waits
}

void w_delete::redrawMessages() { lb_msg->setUpdatesEnabled(true); }

} // namespace refresh
