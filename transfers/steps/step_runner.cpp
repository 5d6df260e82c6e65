#include "step_runner.h"

#include <memory>

#include "console/intermediate_db.h"
#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"

namespace steps {
namespace {

// A run's pipeline object lives as long as the program: destroying a uo_pipe shows "0" in the
// counters, which would replace what the run leaves on show (the totals, the last table's counts).
rt::pipe::Pipeline* keepForever(std::unique_ptr<rt::pipe::Pipeline> pipe) {
    static auto* kept = new std::vector<std::unique_ptr<rt::pipe::Pipeline>>;
    kept->push_back(std::move(pipe));
    return kept->back().get();
}

// Plain 32-bit additions, as the runtime's long adds.
std::int32_t add32(std::int32_t a, long b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::string tableLine(const std::string& label, const std::string& read, const std::string& written) {
    return label + "\tRead : " + read + "\tWritten : " + written;
}

} // namespace

StepRunner::StepRunner(console::ConsolePort& console, Wording wording)
    : console_(console), wording_(wording) {}

bool StepRunner::connect(bool toIntermediate, const std::string& database, const std::string& dbparm,
                         std::string_view failure) {
    rt::Transaction& x = console_.newXportDb(rt::kOdbcDbms, database, dbparm);
    if (!console::connectIntermediate(console_, x, failure)) return false;
    console_.tranOrcl().clearPassingFault(); // a file in use during an earlier run may be free now
    source_ = toIntermediate ? &console_.tranOrcl() : &x;
    destination_ = toIntermediate ? &x : &console_.tranOrcl();
    return true;
}

void StepRunner::createTables() {
    // A statement that fails leaves the file short of a table or column: a failed step.
    for (const console::CreationFailure& f : console_.createTables()) {
        tally_.failed();
        for (const std::string& line : console::creationFailureLines(f)) write(line);
    }
    meetFault();
}

void StepRunner::openPipe() {
    console_.clearErrorRows();
    pipe_ = keepForever(std::make_unique<console::UoPipe>());
}

void StepRunner::run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (tally_.stopped()) notStarted(s);
        else runStep(s);
    }
}

void StepRunner::runStep(const Step& s) {
    console_.setText("st_mess", s.status);
    pipe_->DataObject = s.pipeline;
    console_.setText("st_pipe", pipe_->DataObject);
    for (std::string_view counter : s.zeroBefore) console_.setText(counter, "0");
    showCount(s);
    const auto istart =
        static_cast<std::int16_t>(pipe_->Start(*source_, *destination_, console_.errorRows(), s.args));
    // What the counters show once the start has returned: the counts the operator sees.
    const std::string read = console_.text("st_read"), written = console_.text("st_written"),
                      error = console_.text("st_error");

    if (!pipe_->notice.empty()) write("\t" + rt::oneLine(pipe_->notice));
    // A copy that ran but left rows behind has failed as much as one that did not start.
    const long refused = rt::toLong(error);
    if (istart != 1 || refused > 0) reportFailure(s, istart, refused);
    meetFault();
    if (wording_.tableLines) write(tableLine(s.label, read, written));
    for (std::string_view counter : s.zeroAfter) console_.setText(counter, "0");

    totals_.read = add32(totals_.read, rt::toLong(read));
    totals_.written = add32(totals_.written, rt::toLong(written));
    totals_.error = add32(totals_.error, refused);
}

void StepRunner::showCount(const Step& s) {
    if (s.count.empty()) return;
    std::vector<rt::Value> into;
    source_->selectInto(s.count, s.countArgs, into);
    if (source_->SQLCode == 0 && !into.empty()) console_.setText("st_tot", into[0].text());
}

void StepRunner::reportFailure(const Step& s, int istart, long refused) {
    tally_.failed();
    if (istart != 1) console_.pipeError(istart, pipe_->DataObject);
    write(s.errorLine);
    if (istart != 1 && !pipe_->lastError.empty()) write("\t" + rt::oneLine(pipe_->lastError));
    // Rows sent with their commit when the connection went: neither written nor lost for sure;
    // rows the destination took back with its transaction: not in it.
    for (const std::string* note : {&pipe_->inDoubt, &pipe_->takenBack}) {
        if (note->empty()) continue;
        write("\t" + *note);
        boxNotes_.push_back(*note);
    }
    if (refused > 0) write("\t" + std::to_string(refused) + " rows refused by the destination");
    // Steps without the check do not reveal the grid, but keep it current once it shows.
    if ((s.errorRowsCheck || shown_) && console_.errorRows().size() > 0) {
        console_.showErrorRows();
        shown_ = true;
    }
}

void StepRunner::notStarted(const Step& s) {
    tally_.notStarted();
    write(s.errorLine);
    write("\tNot started: " + tally_.reason());
    if (wording_.tableLines) write(tableLine(s.label, "0", "0"));
}

// After a fault every statement on that connection would fail the same way, each after its wait
// (the busy wait of a file in use, the statement timeout of a stalled server): the step that met it
// says why, and no step after it is tried.
void StepRunner::meetFault() {
    const std::string reason = rt::Transaction::firstFaultReason({source_, destination_});
    if (tally_.meet(reason)) write("\t" + reason);
}

// The log first, as the console writes a table's line: a line the list shows is in the file.
void StepRunner::write(const std::string& line) {
    console_.writeLog(line);
    console_.addMessage(line);
}

void StepRunner::closeLog() {
    const std::string c = counts();
    if (!c.empty()) console_.writeLog(c + (tally_.reason().empty() ? "" : " " + tally_.reason()));
    // Asked after the last line: a log that could not take it is told too.
    logFault_ = console_.logFault();
}

void StepRunner::endBox(const std::string& title, const std::string& head, const std::string& extra) const {
    const std::string c = counts();
    std::string text = head;
    if (!c.empty()) text += "\n" + c + (tally_.reason().empty() ? "" : "\n" + tally_.reason());
    for (const std::string& note : boxNotes_) text += "\n" + note;
    if (!logFault_.empty()) text += "\n" + logFault_;
    text += extra;
    if (c.empty() && logFault_.empty()) rt::messageBox(title, text);
    else rt::messageBox(title, text, rt::Icon::Exclamation);
}

} // namespace steps
