#include "statement_run.h"

namespace refresh {

void StatementRun::run(const std::string& cmdline) {
    port_.redrawMessages();
    if (tally_.stopped()) {
        tally_.notStarted();
        port_.addMessage("Not done: " + cmdline);
        return;
    }
    ++ran_;
    // Not executeImmediate: that commits a TRUNCATE at once, as the server does, and the run must
    // keep every change inside its one transaction until finish() decides.
    t_.execute(cmdline);
    if (t_.SQLCode != 0) {
        ++failed_;
        port_.addMessage("Error in " + cmdline + " : " + t_.SQLErrText);
        tally_.meet(t_.faultReason());
    }
}

Outcome StatementRun::finish(const std::string& successLine, const std::string& failedCommitLine,
                             const steps::CountWords& words) {
    tally_.failed(notInDatabase(successLine, failedCommitLine));
    const std::string counts = tally_.counts(words);
    if (!counts.empty()) port_.addMessage(counts);
    if (!tally_.reason().empty()) port_.addMessage(tally_.reason());
    // The box names the file's fault also when the commit met it.
    return {counts, t_.faultReason()};
}

int StatementRun::notInDatabase(const std::string& successLine, const std::string& failedCommitLine) {
    if (failed_ == ran_) {
        t_.rollback();
        return failed_;
    }
    t_.commit();
    if (t_.SQLCode != 0) {
        port_.addMessage(failedCommitLine + "  Reason : " + t_.SQLErrText);
        t_.rollback();
        return ran_;
    }
    if (!failed_) port_.addMessage(successLine);
    return failed_;
}

} // namespace refresh
