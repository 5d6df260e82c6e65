#pragma once
// Message boxes, the file-open dialog, printing and Run go through this interface: Qt widgets in
// the program, a scripted fake in tests. GUI thread only.
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QTextDocument;
class QWidget;

namespace rt {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageBoxCall {
    std::string title, text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::OK;
    int defaultButton = 1;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns the number of the button pressed, 1 for the first (OK, Yes...), 2 for the second...
    // The two-argument form of the scripts is the information icon with OK.
    virtual int messageBox(const MessageBoxCall& call) = 0;
    // GetFileOpenName: false when the operator cancels. path names the folder the dialog starts in
    // (empty: the working folder) and gets the full path chosen, file its name.
    virtual bool fileOpen(const std::string& title, const std::string& extension, const std::string& filter,
                          std::string& path, std::string& file) = 0;
    // Prints a document as one job; false when the job could not be started or was cancelled.
    virtual bool print(const std::string& jobName, QTextDocument& doc) = 0;
    // Run: starts a program without a shell and without waiting. Returns 1 when it started, -1 if not.
    virtual int run(const std::string& command, int windowState) = 0;
    // Pointer shapes: busy (hourglass) or the arrow.
    virtual void setBusy(bool busy) = 0;
};

Dialogs& dialogs();
void setDialogs(Dialogs* d); // nullptr restores the Qt implementation

int messageBox(const std::string& title, const std::string& text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::OK, int defaultButton = 1);

// Qt implementation used by the program. With T4RX_BOX_TRACE set to a file name, each message box
// also adds its title and text to that file, for tests that drive the program itself.
class QtDialogs : public Dialogs {
public:
    int messageBox(const MessageBoxCall& call) override;
    bool fileOpen(const std::string& title, const std::string& extension, const std::string& filter,
                  std::string& path, std::string& file) override;
    bool print(const std::string& jobName, QTextDocument& doc) override;
    int run(const std::string& command, int windowState) override;
    void setBusy(bool busy) override;
};

} // namespace rt
