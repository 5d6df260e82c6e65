#pragma once
// The log viewer: shows a text file (as a rule a transfer's log file) and prints it on request.
// Opened with the file's name in message().StringParm; an empty name (after trimming) asks for a
// file first. Not modal; belongs to the window that opens it. Never writes the file. GUI thread only.
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <string>

namespace shell {

class w_viewlog : public QWidget {
public:
    explicit w_viewlog(QWidget* parent = nullptr);
    const std::string& fileName() const { return isfilename; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void cb_1_clicked();

    std::string isfilename;
    QPushButton* cb_1;
    QTextEdit* rte_1;
};

// InsertDocument of the viewer: the file's whole text, or empty when it cannot be read. A Windows
// path ("C:\Xport_...Txt") is read from the folder that stands for its drive.
QString readLogFile(const std::string& name);

} // namespace shell
