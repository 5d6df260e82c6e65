#include "w_system_error.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>

#include "globals.h"
#include "halt.h"
#include "runtime/script/dialogs.h"

namespace shell {
namespace {
// These names and the labels below run in parallel: index 0 is "errornum" and "Error Number",
// index 5 "line" and "Line Number". Reordering one list without the other would print values
// behind the wrong labels.
const char* const kColumns[] = {"errornum", "message", "where", "object", "event", "line"};
const char* const kLabels[] = {"Error Number  : ", "Error Message : ", "Window/Menu   : ",
                               "Object        : ", "Event         : ", "Line Number   : "};
} // namespace

std::vector<std::string> systemErrorReport(const std::vector<std::string>& columns, const std::string& date,
                                           const std::string& time) {
    std::vector<std::string> lines{"System error message - " + date + " - " + time, " "};
    // Gives six lines whatever the input: with two columns passed, the last four labels stand with
    // nothing behind them, and a seventh column would be ignored.
    for (size_t i = 0; i < 6; ++i) lines.push_back(kLabels[i] + (i < columns.size() ? columns[i] : std::string()));
    return lines;
}

w_system_error::w_system_error(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("w_system_error");
    setWindowTitle("System Error");

    dw_error = new QTableWidget(0, 6, this);
    dw_error->setObjectName("dw_error");
    QStringList headers;
    for (const char* c : kColumns) headers << c;
    dw_error->setHorizontalHeaderLabels(headers);
    dw_error->horizontalHeader()->setStretchLastSection(true);
    // A disabled table can't be edited or selected, and it takes no focus, so the Tab key passes
    // it over although it comes first in the order below.
    dw_error->setEnabled(false);
    dw_error->setFrameShadow(QFrame::Sunken);
    cb_print = new QPushButton("&Print", this);
    cb_print->setObjectName("cb_print");
    cb_exit = new QPushButton("Exit The Program", this);
    cb_exit->setObjectName("cb_exit");
    cb_exit->setDefault(true);
    cb_continue = new QPushButton("&Continue", this);
    cb_continue->setObjectName("cb_continue");
    setTabOrder(dw_error, cb_continue);
    setTabOrder(cb_continue, cb_exit);
    setTabOrder(cb_exit, cb_print);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_exit);
    buttons->addWidget(cb_continue);
    buttons->addWidget(cb_print);
    auto* box = new QVBoxLayout(this);
    box->addWidget(dw_error);
    box->addLayout(buttons);
    resize(640, 220);

    connect(cb_print, &QPushButton::clicked, this, &w_system_error::cb_print_clicked);
    connect(cb_exit, &QPushButton::clicked, this, [] { haltClose(); });
    connect(cb_continue, &QPushButton::clicked, this, &QDialog::close);

    // Open event: one row from the error object, the columns set by name.
    app::ErrorInfo none;
    // Without an error object the row shows the values of a default ErrorInfo. The reference may
    // bind to "none", which therefore has to be declared outside this expression and outlive it.
    const app::ErrorInfo& e = app::globals().error ? *app::globals().error : none;
    dw_error->insertRow(0);
    // Finds the column by its name in kColumns; a name that isn't there sets nothing. The table
    // takes ownership of the new item.
    auto set = [&](const char* column, const std::string& v) {
        for (int c = 0; c < 6; ++c)
            if (std::string(kColumns[c]) == column) dw_error->setItem(0, c, new QTableWidgetItem(QString::fromStdString(v)));
    };
    set("errornum", std::to_string(e.Number));
    set("message", e.Text);
    set("where", e.WindowMenu);
    set("object", e.Object);
    set("event", e.ObjectEvent);
    set("line", std::to_string(e.Line));
    cb_exit->setFocus();
}

void w_system_error::cb_print_clicked() {
    std::vector<std::string> columns;
    for (int c = 0; c < 6; ++c) {
        // item() gives null for a cell that was never set; it becomes an empty string so that
        // later columns keep their index.
        QTableWidgetItem* item = dw_error->item(0, c);
        columns.push_back(item ? item->text().toStdString() : std::string());
    }
    // The date follows the system's regional short format, while the time is fixed to 24 hours
    // with seconds.
    std::string date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    std::string time = QTime::currentTime().toString("HH:mm:ss").toStdString();
    QString text;
    for (const std::string& l : systemErrorReport(columns, date, time)) text += QString::fromStdString(l) + "\n";
    // The document lives only until this method returns, so print has to be finished with it by
    // then.
    QTextDocument doc;
    doc.setPlainText(text);
    rt::dialogs().print("System Error", doc); // not examined: the window stays open as before
}

} // namespace shell
