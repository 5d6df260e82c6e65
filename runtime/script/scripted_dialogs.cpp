/*
 * Answers dialog calls at once from queues and fields filled beforehand, and keeps a record of
 * what it was called with.
 */
#include "scripted_dialogs.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>

namespace rt {

int ScriptedDialogs::messageBox(const MessageBoxCall& c) {
    boxes.push_back(c);
    if (answers.empty()) return c.defaultButton;
    int a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedDialogs::fileOpen(const std::string&, const std::string&, const std::string&, std::string& path,
                               std::string& file) {
    // Recorded before path is overwritten with the chosen file; a cancelled dialog is recorded
    // too.
    fileFolders.push_back(path);
    if (files.empty()) return false;
    path = files.front();
    files.pop_front();
    file = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    return true;
}

bool ScriptedDialogs::print(const std::string& jobName, QTextDocument& doc) {
    printed.push_back(jobName);
    if (printFolder.empty()) return true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The job was already added above, so numbering starts at 1: the first job becomes 1.pdf.
    printer.setOutputFileName(QString::fromStdString(printFolder + "/" + std::to_string(printed.size()) + ".pdf"));
    doc.print(&printer);
    return true;
}

int ScriptedDialogs::run(const std::string& command, int windowState) {
    runs.emplace_back(command, windowState);
    return runResult;
}

} // namespace rt
