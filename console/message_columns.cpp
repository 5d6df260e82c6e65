/*
 * Draws list lines as aligned columns by measuring the tab-separated fields of the model's rows.
 * Model signals drive the measuring: it fills widths_, from which starts_ is summed, and painting
 * and size hints only read starts_. Both vectors belong to one font and one set of rows, so a
 * change to existing rows has to go through refit, while appended rows need only fit.
 */
#include "message_columns.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace console {
namespace {

// Empty parts are kept, so two tabs in a row still hold a column's place, and an empty text gives
// one empty field. The result therefore has at least one entry, which sizeHint relies on when it
// takes the last.
QStringList fields(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t')); }

// The blank between a column's widest field and the next column.
int gap(const QFontMetrics& fm) { return fm.horizontalAdvance(QStringLiteral("  ")); }

// The text's margin within the item, as the style leaves it on each side.
int margin(const QWidget* w) {
    QStyle* s = w ? w->style() : QApplication::style();
    return s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

} // namespace

MessageColumns::MessageColumns(QListWidget* list)
    : QStyledItemDelegate(list), list_(list), model_(list->model()) {
    // The view does not take ownership of a delegate; the list, passed to the base as parent,
    // deletes it.
    list->setItemDelegate(this);
    // New rows can only widen columns, so measuring them alone is enough. Removed or changed rows
    // may have held the widest field, which calls for measuring afresh.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int a, int b) { fit(a, b); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &MessageColumns::refit);
    connect(model_, &QAbstractItemModel::modelReset, this, &MessageColumns::refit);
    connect(model_, &QAbstractItemModel::dataChanged, this, &MessageColumns::refit);
}

int MessageColumns::roomForATableLine(const QListWidget& list) {
    const QFontMetrics fm(list.font());
    // The widest caption the table-driven transfers write.
    const int fields = fm.horizontalAdvance(QStringLiteral("Population Data (Including minority)")) + gap(fm) +
                       fm.horizontalAdvance(QStringLiteral("Read : 999999")) + gap(fm) +
                       fm.horizontalAdvance(QStringLiteral("Written : 999999"));
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    return fields + 2 * margin(&list) + 2 * list.frameWidth() + scrollBar;
}

// Widths only grow here. With widths 80 and 60 and a gap of 6, starts_ becomes 0, 86, 152: one
// entry more than widths_, for the last field.
void MessageColumns::fit(int first, int last) {
    const QFontMetrics fm(list_->font());
    bool wider = false;
    for (int r = first; r <= last; ++r) {
        const QStringList f = fields(model_->index(r, 0));
        // A field followed by another widens its column; the last field of a line widens nothing.
        for (int k = 0; k + 1 < f.size(); ++k) {
            // k rises from 0 in steps of one, so adding a single entry always suffices.
            if (k == static_cast<int>(widths_.size())) widths_.push_back(0);
            int w = fm.horizontalAdvance(f[k]);
            if (w > widths_[k]) widths_[k] = w, wider = true;
        }
    }
    // Unchanged widths leave starts_ valid, which spares a repaint for most lines of equal shape.
    if (!wider) return;
    starts_.assign(1, 0);
    for (int w : widths_) starts_.push_back(starts_.back() + w + gap(fm));
    list_->viewport()->update();
}

void MessageColumns::refit() {
    // Cleared first because fit never narrows a column.
    widths_.clear();
    starts_.clear();
    if (model_->rowCount() > 0) fit(0, model_->rowCount() - 1);
}

void MessageColumns::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStringList f = opt.text.split(QLatin1Char('\t'));
    opt.text.clear(); // the style draws the item's background, selection and focus; the fields come after
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    text.adjust(margin(w), 0, -margin(w), 0);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active)  ? QPalette::Normal
                                                                             : QPalette::Inactive;
    // The view's painter goes on to other items, so font, pen and clip must be put back.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
    // Fields are placed without regard to the item's right edge; the clip keeps them inside it.
    painter->setClipRect(opt.rect);
    for (int k = 0; k < f.size(); ++k) {
        if (f[k].isEmpty()) continue;
        // Until a line with a tab has been measured, starts_ is empty and a lone field sits at 0.
        int x = k < static_cast<int>(starts_.size()) ? starts_[k] : 0;
        QRect at(text.left() + x, text.top(), opt.fontMetrics.horizontalAdvance(f[k]) + 1, text.height());
        painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, f[k]);
    }
    painter->restore();
}

QSize MessageColumns::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QStringList f = fields(index);
    const int last = static_cast<int>(f.size()) - 1;
    const int start = last < static_cast<int>(starts_.size()) ? starts_[last] : 0;
    // The base hint measured the raw text, tabs included, so only its height is kept. With margin
    // 3, start 152 and a last field of 70, the width is 228.
    s.setWidth(2 * margin(option.widget) + start + option.fontMetrics.horizontalAdvance(f[last]));
    return s;
}

} // namespace console
