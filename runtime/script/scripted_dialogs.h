#pragma once
// A Dialogs that tests (and the benchmarks) script: no window opens.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "runtime/script/dialogs.h"

namespace rt {

// Test double: records every call and answers from queues (a message box with no queued answer
// gets its default button; a file dialog with none is cancelled). Printing writes a PDF into
// printFolder when it is set. Run records the command and never starts it.
class ScriptedDialogs : public Dialogs {
public:
    std::vector<MessageBoxCall> boxes;
    std::deque<int> answers;
    std::deque<std::string> files; // full paths
    std::vector<std::string> fileFolders; // the folder each file dialog started in
    std::vector<std::string> printed; // job names
    std::string printFolder;
    std::vector<std::pair<std::string, int>> runs;
    int runResult = 1;
    std::vector<bool> busy;

    int messageBox(const MessageBoxCall& call) override;
    bool fileOpen(const std::string& title, const std::string& extension, const std::string& filter,
                  std::string& path, std::string& file) override;
    bool print(const std::string& jobName, QTextDocument& doc) override;
    int run(const std::string& command, int windowState) override;
    void setBusy(bool b) override { busy.push_back(b); }
};

} // namespace rt
