#include "stage_runner.h"

#include <memory>

#include "console/intermediate_db.h"
#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/value.h"

namespace stages {
namespace {

using rt::Value;

// A run's pipeline object lives as long as the program: destroying a uo_pipe shows "0" in the
// counters, which would replace the totals the run leaves on show.
rt::pipe::Pipeline* keepForever(std::unique_ptr<rt::pipe::Pipeline> pipe) {
    static auto* kept = new std::vector<std::unique_ptr<rt::pipe::Pipeline>>;
    kept->push_back(std::move(pipe));
    return kept->back().get();
}


// Plain 32-bit additions, as the runtime's long adds.
std::int32_t add32(std::int32_t a, long b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

std::string countStatement(std::string_view table, std::string_view counted, bool yearly) {
    std::string sql = "Select Count ( " + std::string(counted) + " ) From " + std::string(table);
    if (yearly) sql += " Where Ac_Year = :gyear";
    return sql;
}

std::optional<bool> newFormat(const console::ConsolePort& console) {
    std::string item = rt::trim(console.text("ddlb_dcf"));
    if (item.empty()) return std::nullopt;
    return rt::toLong(item.substr(0, 1)) != 1;
}

std::string StageRunner::countsText(int failed, int notStarted) {
    std::string out;
    if (failed) out = std::to_string(failed) + (failed == 1 ? " stage failed." : " stages failed.");
    if (notStarted)
        out += (out.empty() ? "" : " ") + std::to_string(notStarted) +
               (notStarted == 1 ? " stage was not started." : " stages were not started.");
    return out;
}

StageRunner::StageRunner(const Transfer& transfer, console::ConsolePort& console)
    : transfer_(transfer), console_(console) {}

void StageRunner::run() {
    totRead_ = totWritten_ = totError_ = 0;
    failed_ = notStarted_ = 0;
    shown_ = false;
    stopReason_.clear();
    boxNotes_.clear();
    const std::string year = console_.gyear();
    const std::string title = console_.titleText();
    if (!transfer_.question.empty()) {
        std::string text = std::string(transfer_.question) + "for year \"" + year + "\"?";
        if (rt::messageBox("V A N U @ S - " + title, text, rt::Icon::Question, rt::Buttons::YesNo, 2) != 1) return;
    }
    console_.setText("st_mess", std::string(transfer_.connecting));
    if (!connect()) return;

    console_.clearErrorRows(); // empty and hidden: from here on it gathers this run's refused rows
    pipe_ = keepForever(std::make_unique<console::UoPipe>());
    const long long tstart = rt::cpuMillis();
    console_.setText("st_time", "0");
    for (const Stage& s : transfer_.stages) runStage(s);
    const long long tend = rt::cpuMillis();

    // The difference of two 32-bit readings, in seconds with one decimal.
    const auto elapsed = static_cast<std::int32_t>(tend - tstart);
    console_.setText("st_time", rt::formatNumber(elapsed / 1000.0, "##0.0"));
    console_.setText("st_read", std::to_string(totRead_));
    console_.setText("st_written", std::to_string(totWritten_));
    console_.setText("st_error", std::to_string(totError_));
    const std::string counts = countsText(failed_, notStarted_);
    if (!counts.empty()) console_.writeLog(counts + (stopReason_.empty() ? "" : " " + stopReason_));
    // Asked after the last line: a log that could not take it is told too.
    const std::string logFault = console_.logFault();
    if (transfer_.shutdownStep && console_.isChecked("cbx_shutdown")) {
        rt::dialogs().run("ShutDown.Exe", 2); // whatever it returns, the run ends here
        return;
    }
    const std::string done = std::string(transfer_.completion) + year + "'";
    const std::string logLine = logFault.empty() ? "" : "\n" + logFault;
    if (counts.empty()) {
        if (logFault.empty()) rt::messageBox(title, done + " completed.");
        else rt::messageBox(title, done + " completed." + logLine, rt::Icon::Exclamation);
        console_.setText("st_mess", "");
        return;
    }
    // Not "completed.": the status line keeps saying so after the box.
    console_.setText("st_mess", done + " over. " + counts);
    rt::messageBox(title,
                   done + " over.\n" + counts + (stopReason_.empty() ? "" : "\n" + stopReason_) + boxNotes_ + logLine,
                   rt::Icon::Exclamation);
}

bool StageRunner::connect() {
    rt::Transaction& x =
        console_.newXportDb(rt::kOdbcDbms, std::string(transfer_.database), console::kIntermediateDbParm);
    if (!console::connectIntermediate(console_, x, transfer_.connectFailure)) return false;
    console_.tranOrcl().clearPassingFault(); // a file in use during an earlier run may be free now
    source_ = transfer_.toIntermediate ? &console_.tranOrcl() : &x;
    destination_ = transfer_.toIntermediate ? &x : &console_.tranOrcl();
    return true;
}

std::string StageRunner::pipelineOf(const Stage& s) const {
    if (!s.pipelineNewFormat.empty() && newFormat(console_).value_or(false)) return s.pipelineNewFormat;
    return s.pipeline;
}

void StageRunner::runStage(const Stage& s) {
    // After a fault every statement on that connection would fail the same way, each after its wait.
    if (!stopReason_.empty()) {
        ++notStarted_;
        report(s.errorLine);
        report("\tNot started: " + stopReason_);
        return;
    }
    const std::string year = console_.gyear();
    console_.setText("st_mess", s.status);

    // The count only feeds st_tot; a count that fails leaves st_tot as it was and the stage goes on.
    std::vector<Value> in;
    if (s.count.find(":gyear") != std::string::npos) in.emplace_back(year);
    std::vector<Value> into;
    source_->selectInto(s.count, in, into);
    if (source_->SQLCode == 0 && !into.empty()) console_.setText("st_tot", into[0].text());

    pipe_->DataObject = pipelineOf(s);
    console_.setText("st_pipe", pipe_->DataObject);
    const auto istart =
        static_cast<std::int16_t>(pipe_->Start(*source_, *destination_, console_.errorRows(), {Value(year)}));
    // How the stage was written, where it is not the usual way (a driver that takes no arrays).
    if (!pipe_->notice.empty()) report("\t" + rt::oneLine(pipe_->notice));
    // A copy that ran but left rows behind has failed as much as one that did not start.
    const long refused = pipe_->RowsInError;
    if (istart != 1 || refused > 0) {
        ++failed_;
        if (istart != 1) console_.pipeError(istart, pipe_->DataObject);
        report(s.errorLine);
        if (istart != 1 && !pipe_->lastError.empty()) report("\t" + rt::oneLine(pipe_->lastError));
        // Rows sent with their commit when the connection went: neither written nor lost for sure;
        // rows the destination took back with its transaction: not in it.
        for (const std::string* note : {&pipe_->inDoubt, &pipe_->takenBack}) {
            if (note->empty()) continue;
            report("\t" + *note);
            boxNotes_ += "\n" + *note;
        }
        if (refused > 0) report("\t" + std::to_string(refused) + " rows refused by the destination");
        // Stages without the check do not reveal the grid, but keep it current once it shows.
        if ((s.errorRowsCheck || shown_) && console_.errorRows().size() > 0) {
            console_.showErrorRows();
            shown_ = true;
        }
    }
    if (stopReason_.empty()) {
        stopReason_ = rt::Transaction::firstFaultReason({source_, destination_});
        // in plain words: why this stage failed, and the ones after it
        if (!stopReason_.empty()) report("\t" + stopReason_);
    }
    totRead_ = add32(totRead_, rt::toLong(console_.text("st_read")));
    totWritten_ = add32(totWritten_, rt::toLong(console_.text("st_written")));
    totError_ = add32(totError_, rt::toLong(console_.text("st_error")));
}

void StageRunner::report(const std::string& line) {
    console_.addMessage(line);
    console_.writeLog(line);
}

void runTransfer(const Transfer& transfer, console::ConsolePort& console) { StageRunner(transfer, console).run(); }

} // namespace stages
