#pragma once
// One run of the refresh's statements on the window's transaction. A statement fails on any
// SQLCode other than 0: it becomes the line "Error in " + statement + " : " + SQLErrText and the run
// goes on. finish() commits only when no statement failed; otherwise, and when the commit itself
// fails, it rolls back, so that a failed run changes nothing, now or at a later run's commit.
// GUI thread only.
#include <string>

#include "refresh_port.h"
#include "runtime/transaction.h"

namespace refresh {

class StatementRun {
public:
    StatementRun(rt::Transaction& t, RefreshPort& port) : t_(t), port_(port) {}

    // Runs one statement built at run time, inside the run's transaction.
    void run(const std::string& cmdline);
    bool failed() const { return flagerror_; }
    // Commits when no statement failed and adds successLine, or failedCommitLine + "  Reason : " +
    // the database's text when the commit fails. Adds nothing after a failed statement.
    void finish(const std::string& successLine, const std::string& failedCommitLine);

private:
    rt::Transaction& t_;
    RefreshPort& port_;
    bool flagerror_ = false;
};

} // namespace refresh
