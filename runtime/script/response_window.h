#pragma once
// A response window: a modal dialog that Open waits on. Escape does not close it; only its own
// buttons (or its control menu, where it has one) do. GUI thread only.
#include <QDialog>

namespace rt {

class ResponseWindow : public QDialog {
public:
    ResponseWindow(QWidget* parent, Qt::WindowFlags flags);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace rt
