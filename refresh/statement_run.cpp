#include "statement_run.h"

namespace refresh {

void StatementRun::run(const std::string& cmdline) {
    port_.redrawMessages();
    // Not executeImmediate: that commits a TRUNCATE at once, as the server does, and the run must
    // keep every change inside its one transaction until finish() decides.
    t_.execute(cmdline);
    if (t_.SQLCode != 0) {
        flagerror_ = true;
        port_.addMessage("Error in " + cmdline + " : " + t_.SQLErrText);
    }
}

void StatementRun::finish(const std::string& successLine, const std::string& failedCommitLine) {
    if (flagerror_) {
        t_.rollback();
        return;
    }
    t_.commit();
    if (t_.SQLCode != 0) {
        port_.addMessage(failedCommitLine + "  Reason : " + t_.SQLErrText);
        t_.rollback();
        return;
    }
    port_.addMessage(successLine);
}

} // namespace refresh
