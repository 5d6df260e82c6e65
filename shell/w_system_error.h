#pragma once
// The system error window: the details of a runtime error from the global error object, a
// print-out of them, Exit The Program (ends the application) and Continue. Nothing in the system
// opens it. GUI thread only.
#include <QPushButton>
#include <QTableWidget>

#include <string>
#include <vector>

#include "runtime/script/response_window.h"

namespace shell {

class w_system_error : public rt::ResponseWindow {
public:
    explicit w_system_error(QWidget* parent = nullptr);

private:
    void cb_print_clicked();

    QTableWidget* dw_error; // d_system_error: one row of errornum, message, where, object, event, line
    QPushButton *cb_print, *cb_exit, *cb_continue;
};

// The eight lines of the print-out: heading with date and time, a blank line, then the six
// columns behind their labels.
std::vector<std::string> systemErrorReport(const std::vector<std::string>& columns, const std::string& date,
                                           const std::string& time);

} // namespace shell
