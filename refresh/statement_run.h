#pragma once
// One run of the refresh's statements on the window's transaction. A statement fails on any
// SQLCode other than 0: it becomes the line "Error in " + statement + " : " + SQLErrText and the run
// goes on. A failed statement changes nothing, so it does not undo the others: finish() commits
// what those that succeeded changed, and rolls back when the commit itself fails or nothing
// succeeded, so that nothing of a run is left pending for a later run's commit.
// A failure of the file or connection as a whole (the file in use, its disk full, the file
// read-only, the connection lost) would fail every later statement the same way, each after its
// wait: the statements after it are not run but listed as "Not done: " + statement, and reason()
// gives the one sentence that says why.
// GUI thread only.
#include <string>

#include "refresh_port.h"
#include "runtime/data/transaction.h"

namespace refresh {

class StatementRun {
public:
    // A file in use during an earlier run may be free now.
    StatementRun(rt::Transaction& t, RefreshPort& port) : t_(t), port_(port) { t_.clearPassingFault(); }

    // Runs one statement built at run time, inside the run's transaction.
    void run(const std::string& cmdline);
    // Commits, then adds successLine when every statement succeeded, or failedCommitLine +
    // "  Reason : " + the database's text when the commit fails. Returns the number of statements
    // run whose change is not in the database: those that failed, or every one run when the commit
    // failed. The statements not run after a fault are counted apart, by notDone().
    int finish(const std::string& successLine, const std::string& failedCommitLine);
    // The statements listed "Not done: " after a fault.
    int notDone() const { return notDone_; }
    // Why the run stopped trying; "" when it ran every statement.
    const std::string& reason() const { return stopReason_; }

private:
    rt::Transaction& t_;
    RefreshPort& port_;
    int ran_ = 0, failed_ = 0, notDone_ = 0;
    std::string stopReason_;
};

} // namespace refresh
