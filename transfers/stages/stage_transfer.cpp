#include "stage_transfer.h"

#include "console/intermediate_db.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "transfers/steps/step_runner.h"

namespace stages {
namespace {

using rt::Value;

const steps::Wording kStageWording{
    .counts = {.failed = {"# stage failed.", "# stages failed."},
               .notStarted = {"# stage was not started.", "# stages were not started."}},
    .tableLines = false,
};

// The run's steps: each stage with the year, and the definition of the format the console shows.
std::vector<steps::Step> stepsOf(const Transfer& t, const console::ConsolePort& console) {
    const Value year(console.gyear());
    const bool newer = newFormat(console).value_or(false);
    std::vector<steps::Step> out;
    for (const Stage& s : t.stages) {
        steps::Step step;
        step.status = s.status;
        step.pipeline = !s.pipelineNewFormat.empty() && newer ? s.pipelineNewFormat : s.pipeline;
        step.args = {year};
        step.count = s.count;
        if (s.count.find(":gyear") != std::string::npos) step.countArgs = {year};
        step.errorLine = s.errorLine;
        step.errorRowsCheck = s.errorRowsCheck;
        out.push_back(std::move(step));
    }
    return out;
}

// "Question for year \"<gyear>\"?": true when the operator answers Yes.
bool confirmed(const Transfer& t, const console::ConsolePort& console) {
    if (t.question.empty()) return true;
    const std::string text = std::string(t.question) + "for year \"" + console.gyear() + "\"?";
    const std::string title = "V A N U @ S - " + console.titleText();
    return rt::messageBox(title, text, rt::Icon::Question, rt::Buttons::YesNo, 2) == 1;
}

// The elapsed seconds with one decimal, then the totals in place of the last stage's counts.
void showTotals(console::ConsolePort& console, long long tstart, const steps::Totals& totals) {
    // The difference of two 32-bit readings, as the runtime's long subtracts.
    const auto elapsed = static_cast<std::int32_t>(rt::cpuMillis() - tstart);
    console.setText("st_time", rt::formatNumber(elapsed / 1000.0, "##0.0"));
    console.setText("st_read", std::to_string(totals.read));
    console.setText("st_written", std::to_string(totals.written));
    console.setText("st_error", std::to_string(totals.error));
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

void runTransfer(const Transfer& t, console::ConsolePort& console) {
    if (!confirmed(t, console)) return;
    console.setText("st_mess", std::string(t.connecting));
    steps::StepRunner runner(console, kStageWording);
    const std::string database(t.database);
    if (!runner.connect(t.toIntermediate, database, console::kIntermediateDbParm, t.connectFailure)) return;
    runner.openPipe();
    const long long tstart = rt::cpuMillis();
    console.setText("st_time", "0");
    runner.run(stepsOf(t, console));
    showTotals(console, tstart, runner.totals());
    runner.closeLog();

    if (t.shutdownStep && console.isChecked("cbx_shutdown")) {
        rt::dialogs().run("ShutDown.Exe", 2);
        return;
    }
    const std::string title = console.titleText();
    const std::string done = std::string(t.completion) + console.gyear() + "'";
    if (runner.allDone()) {
        runner.endBox(title, done + " completed.");
        console.setText("st_mess", "");
        return;
    }
    // Not "completed.": the status line keeps saying so after the box.
    console.setText("st_mess", done + " over. " + runner.counts());
    runner.endBox(title, done + " over.");
}

} // namespace stages
