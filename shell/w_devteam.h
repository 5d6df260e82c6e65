#pragma once
// The development team: who built and supports the system and how to reach them. The contact text
// that has the focus shows in red. Done closes it. GUI thread only.
#include <QPlainTextEdit>
#include <QPushButton>

#include "runtime/script/response_window.h"

namespace shell {

class w_devteam : public rt::ResponseWindow {
public:
    explicit w_devteam(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPlainTextEdit *mle_3, *mle_nav1, *mle_4;
    QPushButton* cb_proceed;
};

} // namespace shell
