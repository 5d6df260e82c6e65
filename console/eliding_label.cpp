#include "eliding_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace console {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    // The layout's width, whatever the text: a run's long names must not grow the console.
    QSizePolicy p = sizePolicy();
    p.setHorizontalPolicy(QSizePolicy::Ignored);
    setSizePolicy(p);
}

// Where QLabel puts its text: inside the frame and margin, after the indent a framed label has.
QRect ElidingLabel::textRect() const {
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int in = indent() >= 0 ? indent() : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    if (alignment() & Qt::AlignRight) r.setRight(r.right() - in);
    else r.setLeft(r.left() + in);
    return r;
}

QString ElidingLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, textRect(), alignment(), palette(), isEnabled(), shownText(), foregroundRole());
}

bool ElidingLabel::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText() != text()) QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

} // namespace console
