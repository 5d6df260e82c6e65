#pragma once
// The one runner of the transfers' steps, under the fixed-stage transfers (stages/stage_transfer.h)
// and the table-driven ones (tabled/run.h). Each step shows its status text, counts its table on
// the source, starts one stored definition through the run's pipeline object and reports what came
// of it, always in this order, each line to the log and then to the message list:
//   - how its table was written, when not the usual way (a driver that takes no arrays);
//   - when it failed (its start failed, or the destination refused rows): the console's box for a
//     failed start, the step's error line, the pipeline's words, the rows whose commit was never
//     answered, the rows the destination took back, the number of rows it refused;
//   - when it met a fault of a connection as a whole: the fault's reason;
//   - in the kinds that write one, its table's line with the rows read and written.
// The counts are read back from the console's counters, which the pipeline object writes: they are
// what the operator sees. Once a fault is met the steps after it are not tried but listed at once,
// each with its error line and the fault's reason. A frame connects through the runner, runs its
// steps and ends with the runner's log line and box; what differs between the frames (a question,
// the totals and the elapsed time, the lists locked during the run, the shutdown) is theirs.
// Talks to the console only through ConsolePort. GUI thread only: it runs inside the console event
// that Proceed triggers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_port.h"
#include "runtime/core/value.h"
#include "tally.h"

namespace steps {

// One step: one table copied by one stored definition.
struct Step {
    std::string status;          // st_mess while it runs
    std::string pipeline;        // the definition started (DataObject), shown in st_pipe
    std::vector<rt::Value> args; // its retrieval arguments, in order
    // A singleton count run on the source before the start, shown in st_tot ("" for none). Its
    // outcome is not the step's: a count that fails leaves st_tot as it was and the step goes on.
    std::string count;
    std::vector<rt::Value> countArgs;
    std::string errorLine;      // the step's first line when it fails or is not started
    bool errorRowsCheck = true; // a failed step shows dw_error when it holds rows
    std::string label;          // the head of its table's line, in the kinds that write one
    // The counters shown as "0" before the start, and after the step's lines.
    std::vector<std::string_view> zeroBefore = {}, zeroAfter = {};
};

// How a kind of transfer words its lines.
struct Wording {
    CountWords counts; // the end's: "# stage failed." / "# table failed."...
    // Each step ends with its table's line: its label, "\tRead : ", the rows read, "\tWritten : ",
    // the rows written, as the counters show them ("0" and "0" for a step not started).
    bool tableLines = false;
};

// Plain 32-bit sums of what the counters showed after each start, as the runtime's long adds.
struct Totals {
    std::int32_t read = 0, written = 0, error = 0;
};

class StepRunner {
public:
    StepRunner(console::ConsolePort& console, Wording wording);

    // A new xport_db (DBMS "ODBC", database, dbparm), connected; an earlier one is neither
    // disconnected nor destroyed. tran_orcl is the source when toIntermediate, the destination
    // otherwise. When it does not connect, st_mess and a box under title_text say so with the
    // caller's failure words and the driver's reason, and it returns false.
    bool connect(bool toIntermediate, const std::string& database, const std::string& dbparm,
                 std::string_view failure);
    // The creation of the newer tables in the intermediate database (after connect): each
    // statement that failed other than for its change being there already is a failed step, listed
    // with the database's words; a fault it meets leaves every step untried.
    void createTables();
    // dw_error emptied and hidden, to gather this run's refused rows, and the run's pipeline object
    // (kept after the run: the counters keep showing what the run left). Before run().
    void openPipe();
    // The steps, in order; every one is tried until a fault is met.
    void run(const std::vector<Step>& steps);

    const Totals& totals() const { return totals_; }
    bool allDone() const { return tally_.allDone(); }
    // The counts of the steps that failed and of those not started; "" when every step took effect.
    std::string counts() const { return tally_.counts(wording_.counts); }
    // The counts and the fault's reason as the log's last line (none when every step took effect);
    // then the log is asked whether it took every line written to it.
    void closeLog();
    // The end box under title: head; the counts and the fault's reason; what the pipeline said of
    // rows in doubt and rows taken back; the log that could not be written (closeLog); then extra.
    // A box that tells any of these shows the exclamation icon.
    void endBox(const std::string& title, const std::string& head, const std::string& extra = {}) const;

private:
    void runStep(const Step& step);
    void showCount(const Step& step);
    void reportFailure(const Step& step, int istart, long refused);
    void notStarted(const Step& step);
    void meetFault();
    void write(const std::string& line);

    console::ConsolePort& console_;
    const Wording wording_;
    rt::pipe::Pipeline* pipe_ = nullptr; // i_pipe
    rt::Transaction* source_ = nullptr;
    rt::Transaction* destination_ = nullptr;
    Tally tally_;
    Totals totals_;
    std::vector<std::string> boxNotes_; // rows in doubt, rows taken back: the end box says them again
    bool shown_ = false;                // the run has shown dw_error
    std::string logFault_;
};

} // namespace steps
