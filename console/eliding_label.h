#pragma once
// A label whose text never widens its window: it gets the width the layout gives it and shows a
// text too long for it shortened in the middle ("C:\Xport_Chhatrapati…_30September2026.Txt"),
// the whole text as its tip. text() is always the whole text. GUI thread only.
#include <QLabel>

namespace console {

class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);
    // The text as drawn in the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    QRect textRect() const;
};

} // namespace console
