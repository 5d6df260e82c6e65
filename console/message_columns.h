#pragma once
// The message list's lines in columns: a line's tab-separated fields ("Village Codes", "Read : 36",
// "Written : 36") start at the same place as the fields of that column on every other line, as
// a list box's tab stops put them, each column beyond the widest field before it. The items keep
// their text, tabs and all. GUI thread only.
#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemModel;
class QListWidget;

namespace console {

class MessageColumns : public QStyledItemDelegate {
public:
    // Becomes the list's delegate and follows the rows added to it.
    explicit MessageColumns(QListWidget* list);

    // The width of a list that shows a table's line whole beside its vertical scroll bar: the
    // widest caption of the transfers, "Read : " and "Written : " with counts of six digits.
    static int roomForATableLine(const QListWidget& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void fit(int first, int last); // widens the columns for these rows
    void refit();                  // the columns of all rows anew

    QListWidget* list_;
    // The list's model, whose rows the columns are read from: deleted as the list's child, it empties
    // itself when the list's own part is already gone, and so must not be asked of through the list.
    QAbstractItemModel* model_;
    std::vector<int> widths_; // the widest field of each column that another field follows
    std::vector<int> starts_; // where each column starts, from the text's left edge; the first at 0
};

} // namespace console
