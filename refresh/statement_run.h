#pragma once
// One run of the refresh's statements on the window's transaction. A statement fails on any
// SQLCode other than 0: it becomes the line "Error in " + statement + " : " + SQLErrText and the run
// goes on. A failed statement changes nothing, so it does not undo the others: finish() commits
// what those that succeeded changed, and rolls back when the commit itself fails or nothing
// succeeded, so that nothing of a run is left pending for a later run's commit.
// A failure of the file or connection as a whole (the file in use, its disk full, the file
// read-only, the connection lost) would fail every later statement the same way, each after its
// wait: the statements after it are not run but listed as "Not done: " + statement, and counted
// apart, as the transfers count their tables (transfers/steps/tally.h).
// GUI thread only.
#include <string>

#include "refresh_port.h"
#include "runtime/data/transaction.h"
#include "transfers/steps/tally.h"

namespace refresh {

// What the end of a run says of it.
struct Outcome {
    std::string counts; // the statements that left no change and those not run; "" when every one took effect
    std::string reason; // the fault of the file or connection the run met; "" when none
};

class StatementRun {
public:
    // A file in use during an earlier run may be free now.
    StatementRun(rt::Transaction& t, RefreshPort& port) : t_(t), port_(port) { t_.clearPassingFault(); }

    // Runs one statement built at run time, inside the run's transaction.
    void run(const std::string& cmdline);
    // Commits, then adds successLine when every statement succeeded, or failedCommitLine +
    // "  Reason : " + the database's text when the commit fails. Then says, in the words given, how
    // many statements run left no change in the database (those that failed, or every one run when
    // the commit failed) and how many a fault left unrun, followed by the reason of the fault that
    // stopped the statements.
    Outcome finish(const std::string& successLine, const std::string& failedCommitLine,
                   const steps::CountWords& words);

private:
    // The statements run whose change is not in the database.
    int notInDatabase(const std::string& successLine, const std::string& failedCommitLine);

    rt::Transaction& t_;
    RefreshPort& port_;
    int ran_ = 0, failed_ = 0;
    steps::Tally tally_;
};

} // namespace refresh
