#pragma once
// The frame window: a multiple-document frame with the main menu m_xport, its toolbar and the
// MicroHelp status line. Nothing is ever opened in its client area. It has no close handling of
// its own: closing it ends the application without a question. GUI thread only.
#include <QMainWindow>
#include <QMdiArea>

#include "m_xport.h"

namespace shell {

class w_main : public QMainWindow {
public:
    explicit w_main(QWidget* parent = nullptr);

private:
    m_xport* menu_;
    QMdiArea* mdi_1;
};

} // namespace shell
