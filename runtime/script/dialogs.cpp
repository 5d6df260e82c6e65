#include "runtime/script/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QTextDocument>

#include <cstdlib>

#include "runtime/script/settings.h"

namespace rt {

static QtDialogs qtDialogs;
static Dialogs* current = nullptr;

Dialogs& dialogs() { return current ? *current : qtDialogs; }
void setDialogs(Dialogs* d) { current = d; }

int messageBox(const std::string& title, const std::string& text, Icon icon, Buttons buttons, int defaultButton) {
    return dialogs().messageBox({title, text, icon, buttons, defaultButton});
}

// When T4RX_BOX_TRACE names a file, each box's title and text are added to it as one line (title,
// tab, text with its line breaks as "\n"): what the operator was shown, for a test that drives
// the program itself.
static void traceBox(const MessageBoxCall& c) {
    const char* file = std::getenv("T4RX_BOX_TRACE");
    if (!file || !*file) return;
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    QString text = QString::fromStdString(c.text).replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\\n");
    f.write((QString::fromStdString(c.title) + '\t' + text + '\n').toUtf8());
}

int QtDialogs::messageBox(const MessageBoxCall& c) {
    traceBox(c);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(c.title));
    // A lone carriage return is a line break in the scripts' texts.
    box.setText(QString::fromStdString(c.text).replace("\r\n", "\n").replace('\r', '\n'));
    switch (c.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::StopSign: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<QMessageBox::StandardButton> order;
    switch (c.buttons) {
    case Buttons::OK: order = {QMessageBox::Ok}; break;
    case Buttons::OKCancel: order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case Buttons::YesNo: order = {QMessageBox::Yes, QMessageBox::No}; break;
    case Buttons::YesNoCancel: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case Buttons::RetryCancel: order = {QMessageBox::Retry, QMessageBox::Cancel}; break;
    case Buttons::AbortRetryIgnore: order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    }
    QMessageBox::StandardButtons set;
    for (auto b : order) set |= b;
    box.setStandardButtons(set);
    int def = std::clamp(c.defaultButton, 1, static_cast<int>(order.size()));
    box.setDefaultButton(order[def - 1]);
    // A box raised while the busy pointer is up (a refused sign-on) shows the arrow over itself.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    if (busy) QApplication::restoreOverrideCursor();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == pressed) return static_cast<int>(i + 1);
    return static_cast<int>(order.size()); // closed by the window frame: the last (cancelling) button
}

bool QtDialogs::fileOpen(const std::string& title, const std::string& extension, const std::string& filter,
                         std::string& path, std::string& file) {
    // Filters come as "Text Files (*.TXT),*.TXT": description and pattern pairs.
    QString f = QString::fromStdString(filter);
    QStringList parts = f.split(',');
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2) qtFilters << parts[i].section('(', 0, 0).trimmed() + " (" +
                                                              QString(parts[i + 1]).replace(';', ' ') + ")";
    QFileDialog dlg(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(path),
                    qtFilters.join(";;"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QString::fromStdString(extension)); // a name typed without one gets it
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    QString chosen = dlg.selectedFiles().front();
    path = chosen.toStdString();
    file = QFileInfo(chosen).fileName().toStdString();
    return true;
}

bool QtDialogs::print(const std::string& jobName, QTextDocument& doc) {
    // The job goes to the default printer, with no printer dialog, as the system prints.
    QPrinter printer;
    printer.setDocName(QString::fromStdString(jobName));
    if (!printer.isValid()) return false;
    doc.print(&printer);
    return true;
}

int QtDialogs::run(const std::string& command, int) {
    std::vector<std::string> argv = resolveCommand(command);
    if (argv.empty()) return -1;
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    return QProcess::startDetached(QString::fromStdString(argv[0]), args) ? 1 : -1;
}

void QtDialogs::setBusy(bool busy) {
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

} // namespace rt
