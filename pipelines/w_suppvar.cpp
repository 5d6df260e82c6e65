#include "w_suppvar.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/library.h"
#include "runtime/script/window.h"

namespace pp2k {
namespace {

// Columns of the retrieval, in order.
enum Col { kVarId, kAcYear, kVarType, kVarLen, kVarValidation, kVisibleYn, kVarValue, kVarGroup, kVarSeq, kVarDesc };

// The columns must stay in the order of Col, since show() and update() pick values by that index.
// A column added here also needs its enumerator and a larger row size in retrieve().
const char* kRetrieve =
    "SELECT \"KOREL_SUPPVAR\".\"VARID\", \"KOREL_SUPPVAR\".\"AC_YEAR\", \"KOREL_SUPPVAR\".\"VARTYPE\", "
    "\"KOREL_SUPPVAR\".\"VARLEN\", \"KOREL_SUPPVAR\".\"VARVALIDATION\", \"KOREL_SUPPVAR\".\"VISIBLE_YN\", "
    "\"KOREL_SUPPVAR\".\"VARVALUE\", \"KOREL_SUPPVAR\".\"VARGROUP\", \"KOREL_SUPPVAR\".\"VARSEQ\", "
    "\"KOREL_SUPPVAR\".\"VARDESC\" FROM \"KOREL_SUPPVAR\" WHERE \"KOREL_SUPPVAR\".\"AC_YEAR\" = :TYear";

// Code tables: the display value of a data value; a value outside the table shows as itself.
const QStringList kVisible{"1 - Yes", "2 - No"};
const QStringList kGroups{"1 - School Particulars", "2 - Infrastructure", "3 - Enrolment", "4 - Teachers"};
// Entries are numbered from 1, so value 2 of kVisible reads table[1], "2 - No", while 7 falls
// outside and shows as "7". Null becomes 0, which misses the range too and ends as an empty text.
QString codeText(const QStringList& table, const rt::Value& v) {
    long n = v.isNull() ? 0 : static_cast<long>(v.number());
    if (n >= 1 && n <= table.size()) return table[n - 1];
    return v.isNull() ? QString() : QString::fromStdString(v.text());
}
QString visibleText(const rt::Value& v) { return codeText(kVisible, v); }
QString groupText(const rt::Value& v) { return codeText(kGroups, v); }

// A description (VARDESC, 100 characters) wraps onto lines of about this many characters.
constexpr int kDescriptionLineChars = 50;
// Rows of two lines the grid shows at its opening size.
constexpr int kRowsInView = 8;

// The Visible Yn cell is edited through its code table.
class VisibleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* c = new QComboBox(parent);
        c->addItems({"1 - Yes", "2 - No"});
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The combo is not editable, so this selects the entry with exactly this text, and the
        // entries must be spelled as in kVisible. A text that matches neither, such as the empty
        // one of a null, leaves the first entry selected.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // Writing the text makes the table emit itemChanged, which is how the choice arrives in
        // SuppVarGrid::edited.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

SuppVarGrid::SuppVarGrid(QWidget* parent) : QWidget(parent) {
    setObjectName("dw_suppvar");
    header_ = new QLabel("State Defined Supplementary variables");
    header_->setObjectName("t_header");
    QFont f = header_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    header_->setFont(f);
    table_ = new QTableWidget(0, 4);
    table_->setObjectName("dw_settings_supvar09");
    table_->setHorizontalHeaderLabels({"Varid", "DCF Group / Section", "Variable Description", "Visible Yn"});
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->verticalHeader()->setVisible(false);
    // The table does not take ownership of a delegate by itself; passing table_ as the parent ties
    // their lifetimes.
    table_->setItemDelegateForColumn(3, new VisibleDelegate(table_));
    fitColumns();
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(header_);
    l->addWidget(table_);
    connect(table_, &QTableWidget::itemChanged, this, &SuppVarGrid::edited);
}

// The widths are fixed before any row is read, so that the window opens at a size that shows every
// text whole: a code column as wide as its header and its widest code text, the description wide
// enough for its header and wrapping onto further lines of its row.
void SuppVarGrid::fitColumns() {
    QHeaderView* h = table_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    table_->setWordWrap(true);
    // Row heights follow the wrapped text, so a long description grows its row instead of being
    // cut.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QFontMetrics fm = table_->fontMetrics();
    // The item's text stands this far from each side of its cell (the style's focus frame margin).
    const int margin = table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
    // The longest text plus the margin on both sides, and one pixel for the grid line when it is
    // shown: 120 pixels of text with a margin of 3 need 127.
    auto widest = [&](const QStringList& texts) {
        int w = 0;
        for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t) + 2 * margin + table_->showGrid());
        return w;
    };
    // One entry per table column, in column order; the loop below indexes this array by section,
    // so the two counts must agree.
    const int need[] = {widest({"999"}), widest(kGroups), fm.averageCharWidth() * kDescriptionLineChars,
                        widest(kVisible)};
    // Starts with the parts that are not columns, the frame on both sides and the vertical scroll
    // bar; the loop adds the final width of each section.
    int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < h->count(); ++c) {
        h->resizeSection(c, std::max(need[c], h->sectionSizeHint(c)));
        width += h->sectionSize(c);
    }
    table_->setMinimumWidth(width);
    // With a line spacing of 16, a margin of 3 and the grid shown, a row takes 32 + 6 + 1 = 39
    // pixels, and eight rows take 312.
    const int row = 2 * fm.lineSpacing() + 2 * margin + table_->showGrid();
    table_->setMinimumHeight(2 * table_->frameWidth() + h->sizeHint().height() +
                             table_->horizontalScrollBar()->sizeHint().height() + kRowsInView * row);
}

// Reads the year into rows_ first and draws it afterwards. filling_ stays set throughout, because
// filling cells emits itemChanged and edited() would take the drawn values for the operator's
// input. Edits not yet written by update() are dropped with the old rows.
long SuppVarGrid::retrieve(const std::string& year) {
    filling_ = true;
    rows_.clear();
    table_->setRowCount(0);
    long result = -1;
    if (trans_) {
        rt::Cursor c(*trans_, kRetrieve);
        c.open({rt::Value(year)});
        std::vector<rt::Value> row;
        for (c.fetch(row); trans_->SQLCode == 0; c.fetch(row)) {
            // Pads a short row, so that every index of Col, up to kVarDesc (9), stays in range.
            row.resize(10);
            rows_.push_back({row, false});
        }
        // 100 marks the regular end of the rows, so a year without variables gives 0, not -1.
        // After any other code the rows read so far are discarded, so that a partial year is not
        // shown.
        if (trans_->SQLCode == 100) result = static_cast<long>(rows_.size());
        else rows_.clear();
    }
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) show(r);
    filling_ = false;
    return result;
}

// Draws row r from rows_ by replacing its four items. setItem deletes the item it displaces, so a
// pointer to an old item must not be used afterwards. Both callers set filling_ around it.
void SuppVarGrid::show(int r) {
    const auto& v = rows_[r].values;
    auto cell = [&](int col, const QString& text, bool input) {
        auto* item = new QTableWidgetItem(text);
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (input) fl |= Qt::ItemIsEditable;
        item->setFlags(fl);
        table_->setItem(r, col, item);
        return item;
    };
    cell(0, QString::fromStdString(v[kVarId].text()), false);
    cell(1, groupText(v[kVarGroup]), false);
    cell(2, QString::fromStdString(rt::trim(v[kVarDesc].text())), false);
    QTableWidgetItem* vis = cell(3, visibleText(v[kVisibleYn]), true);
    // Off (2) shows white on red, anything else black on white.
    bool off = !v[kVisibleYn].isNull() && v[kVisibleYn].number() == 2;
    vis->setBackground(off ? QColor(255, 0, 0) : QColor(255, 255, 255));
    vis->setForeground(off ? QColor(255, 255, 255) : QColor(0, 0, 0));
}

void SuppVarGrid::edited(QTableWidgetItem* item) {
    if (filling_ || item->column() != 3) return;
    int r = item->row();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return;
    // Only the leading digit counts: "2 - No" gives 2. A text that does not start with 1 or 2
    // leaves the stored value as it was.
    long n = rt::toLong(item->text().left(1).toStdString());
    if (n != 1 && n != 2) return;
    rows_[r].values[kVisibleYn] = rt::Value(n);
    rows_[r].changed = true;
    // show() sets new items and colours, which emit itemChanged again; the flag stops edited()
    // from calling itself.
    filling_ = true;
    show(r);
    filling_ = false;
}

// Writes each changed row with its own statement and carries on after a failure. A failed row
// keeps its mark, so a later call tries it again, while rows already written are skipped. With
// nothing changed the result is 1.
int SuppVarGrid::update() {
    if (!trans_) return -1;
    int result = 1;
    for (Row& row : rows_) {
        if (!row.changed) continue;
        trans_->execute("UPDATE KOREL_SUPPVAR SET VISIBLE_YN = :visible WHERE VARID = :varid AND AC_YEAR = :year",
                        {row.values[kVisibleYn], row.values[kVarId], row.values[kAcYear]});
        if (trans_->SQLCode != 0) result = -1;
        else row.changed = false;
    }
    return result;
}

W_suppvar::W_suppvar(QWidget* parent) : QDialog(parent) {
    setObjectName("w_suppvar");
    setModal(false);
    setWindowTitle("State Defined Supplementary Variables");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    rt::fillBackground(*this, Qt::white);

    st_2 = new QLabel("Selection :");
    st_2->setObjectName("st_2");
    st_2->setEnabled(false);
    st_1 = new QLabel("Select Academic Year :");
    st_1->setObjectName("st_1");
    st_1->setEnabled(false);
    ddlb_blk = new QComboBox;
    ddlb_blk->setObjectName("ddlb_blk");
    ddlb_selectcbx = new QComboBox;
    ddlb_selectcbx->setObjectName("ddlb_selectcbx");
    // Sorted: the "0" item comes first.
    ddlb_selectcbx->addItems({"0 - Select an Action to perform", "1 - ON - Make All Visible ON",
                              "2 - OFF - Make All Visible OFF"});
    // No action shows until a retrieval that finds rows selects the "0" entry.
    ddlb_selectcbx->setCurrentIndex(-1);
    cb_cancel = new QPushButton("&Close");
    cb_cancel->setObjectName("cb_cancel");
    cb_cancel->setAutoDefault(false);
    // In a Qt caption "&&" shows one ampersand, while a single one marks the mnemonic letter.
    cb_save = new QPushButton("&Save && Close");
    cb_save->setObjectName("cb_save");
    cb_save->setDefault(true);
    dw_suppvar = new SuppVarGrid;
    p_1 = new QLabel;
    p_1->setObjectName("p_1");
    p_1->setToolTip("c:\\korel2010\\korel2010.bmp");

    auto* g = new QGridLayout(this);
    g->addWidget(st_1, 0, 0);
    g->addWidget(ddlb_blk, 0, 1);
    g->addWidget(st_2, 0, 2);
    g->addWidget(ddlb_selectcbx, 0, 3);
    g->addWidget(dw_suppvar, 1, 0, 1, 4);
    g->addWidget(p_1, 2, 0, 1, 4);
    g->addWidget(cb_cancel, 3, 0);
    g->addWidget(cb_save, 3, 3);

    QWidget* order[] = {cb_cancel, ddlb_selectcbx, dw_suppvar->table(), ddlb_blk, cb_save};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // activated fires only for a choice made by the user, so the setCurrentIndex calls in this
    // class do not start these two handlers.
    connect(ddlb_blk, &QComboBox::activated, this, &W_suppvar::ddlb_blk_selectionchanged);
    connect(ddlb_selectcbx, &QComboBox::activated, this, &W_suppvar::ddlb_selectcbx_selectionchanged);
    connect(cb_save, &QPushButton::clicked, this, &W_suppvar::cb_save_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &W_suppvar::cb_cancel_clicked);
    events_.defineEvent("ue_postopen", [this] { return ue_postopen(); });

    // open: centred at the size the layout gives the window, the size it shows with
    adjustSize();
    rt::callWindowFunction("f_center_screen", *this);
    // Posted, not called, so that the constructor is done before the database is read.
    events_.postEvent("Ue_PostOpen");
}

// Looks the transaction up on each call and keeps no copy. The result is null both when the name
// is not found and when the entry found holds a null pointer, so callers test it.
rt::Transaction* W_suppvar::tranOrcl() const {
    rt::Transaction* const* t = rt::LibraryList::instance().find<rt::Transaction*>("tran_orcl");
    return t ? *t : nullptr;
}

long W_suppvar::ue_postopen() {
    if (rt::Transaction* t = tranOrcl()) {
        rt::Cursor yr_cur(*t, "Select Distinct Ac_Year From Korel_KeyVar Order By Ac_Year Desc");
        yr_cur.open();
        std::vector<rt::Value> row;
        for (yr_cur.fetch(row); t->SQLCode == 0; yr_cur.fetch(row))
            ddlb_blk->addItem(QString::fromStdString(row.empty() ? "" : row[0].text()));
        ddlb_blk->setFocus();
        yr_cur.close();
    }
    // The years come in descending order, so entry 0 is the latest. Without a year or a
    // transaction the list stays empty, and the handler called next shows its warning.
    ddlb_blk->setCurrentIndex(ddlb_blk->count() > 0 ? 0 : -1);
    ddlb_blk_selectionchanged();
    return 1;
}

void W_suppvar::ddlb_blk_selectionchanged() {
    std::string tyear = rt::trim(ddlb_blk->currentText().toStdString());
    if (tyear.empty()) {
        rt::messageBox("V A N U @ S - Warning!", "Please select a year to export data.");
        return;
    }
    // Set before each retrieval, so the grid works with the transaction registered at that moment;
    // with a null one retrieve() returns -1.
    dw_suppvar->setTransObject(tranOrcl());
    long rows = dw_suppvar->retrieve(tyear);
    if (rows > 0) ddlb_selectcbx->setCurrentIndex(0);
    else ddlb_selectcbx->setEnabled(false);
}

void W_suppvar::ddlb_selectcbx_selectionchanged() {
    std::string tyear = rt::trim(ddlb_blk->currentText().toStdString());
    std::string action = rt::trim(ddlb_selectcbx->currentText().toStdString());
    long item2select = 0;
    // The first character of the entry is the choice: "2 - OFF - Make All Visible OFF" gives 2.
    // With 0 no update runs and the year is only read again.
    if (!action.empty()) item2select = rt::toLong(action.substr(0, 1));
    else ddlb_selectcbx->setFocus();
    rt::Transaction* t = tranOrcl();
    if (t && (item2select == 1 || item2select == 2)) {
        // Changes the whole year in the database at once, without passing through rows_; the
        // retrieval at the end brings the new values into the grid.
        t->execute(item2select == 1 ? "update Korel_SuppVar Set Visible_YN =1 Where Ac_Year =:tyear"
                                    : "update Korel_SuppVar Set Visible_YN =2 Where Ac_Year =:tyear",
                   {rt::Value(tyear)});
        t->commit();
    }
    dw_suppvar->retrieve(tyear);
}

void W_suppvar::cb_save_clicked() {
    dw_suppvar->update();
    close();
}

void W_suppvar::cb_cancel_clicked() { close(); }

void registerSuppVar(rt::Library& lib) {
    lib.addObject("w_suppvar", rt::WindowFactory([](QWidget* parent) -> QWidget* { return new W_suppvar(parent); }));
}

} // namespace pp2k
