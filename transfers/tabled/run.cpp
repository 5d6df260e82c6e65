#include "run.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "transfers/steps/step_runner.h"

namespace tabled {
namespace {

using rt::Value;
using steps::Step;

const steps::Wording kTableWording{
    .counts = {.failed = {"# table failed.", "# tables failed."},
               .notStarted = {"# table was not started.", "# tables were not started."}},
    .tableLines = true,
};

constexpr std::string_view kRead = "st_read", kWritten = "st_written", kError = "st_error";

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// What the run reads of the console, once: its steps are made from it.
struct Choice {
    Value year, district; // district null: all districts
    int level;            // ii_enrlevel
};

Choice choiceOf(const console::ConsolePort& console) {
    const std::optional<std::string> dist = console.tdistcd();
    return {Value(console.gyear()), dist ? Value(*dist) : Value(), console.enrLevel()};
}

// The entries of the transfer table; classes 9 to 12 are left out at enrolment level 1 (nothing
// shown, started or logged), while the status texts keep each entry's number.
void addEntries(const Direction& d, const Choice& c, std::vector<Step>& out) {
    for (int i = 1; i <= kEntries; ++i) {
        const Entry& e = d.entries[i - 1];
        if (c.level == 1 && endsWith(rt::upper(e.name), d.levelOneSuffix)) continue;
        Step s;
        s.status = std::string(d.verb) + std::string(e.caption) + " " + std::to_string(i) + " of " +
                   std::to_string(kEntries);
        s.pipeline = std::string(e.name);
        // The year, the district and the caste id: null in the export, 0 in the import.
        s.args = {c.year, c.district, d.isExport ? Value() : Value(0)};
        s.errorLine = std::string(d.errorHead) + std::string(e.caption) + " : " + s.pipeline;
        s.label = std::string(e.caption);
        // The export shows "0" between its tables; the import keeps the finished table's counts.
        if (d.isExport) {
            s.zeroBefore = {kRead, kWritten};
            s.zeroAfter = {kRead, kWritten, kError};
        } else {
            s.zeroBefore = {kRead, kWritten, kError};
        }
        out.push_back(std::move(s));
    }
}

bool groupRuns(const Group& g, const console::ConsolePort& console) {
    switch (g.when) {
    case GroupWhen::CasteTicked: return console.isChecked("cbx_enragebycaste");
    case GroupWhen::CasteNotTicked: return !console.isChecked("cbx_enragebycaste");
    case GroupWhen::SuppVarTicked: return console.isChecked("cbx_suppvar");
    case GroupWhen::AttendanceTicked: return console.isChecked("cbx_attendance");
    }
    return false;
}

// The row count shown before a group, on the group's source, by the year and the district.
void setCount(const Direction& d, const Group& g, const Choice& c, Step& s) {
    // The intermediate database names the null test IsNull; the dialect layer reads both.
    const std::string nvl = d.isExport ? "Nvl" : "IsNull";
    const std::string yearAndDistrict =
        "Ac_Year = :gyear And SubStr(SchCd, 1, 4) Like " + nvl + "(:tdistcd, '%')";
    s.countArgs = {c.year, c.district};
    switch (g.count) {
    case GroupCount::None: return;
    case GroupCount::AgeByCasteAll:
        s.count = "Select Count(*) From Korel_EnrAgeByCaste Where " + yearAndDistrict;
        return;
    case GroupCount::AgeByCasteZero:
        s.count = "Select Count(*) From Korel_EnrAgeByCaste Where " + yearAndDistrict + " And CasteId = 0";
        return;
    case GroupCount::SuppVar:
        s.count = "Select Count(schcd) From Korel_SuppVarEntry Where " + yearAndDistrict +
                  " And VarId In (Select Distinct VarId From Korel_SuppVar Where Ac_Year = :gyear And " + nvl +
                  "(Visible_YN, 2) = 1)";
        s.countArgs.push_back(c.year);
        return;
    }
}

// The optional groups whose boxes let them run; their counters are not reset after them.
void addGroups(const Direction& d, const Choice& c, const console::ConsolePort& console,
               std::vector<Step>& out) {
    for (const Group& g : d.groups) {
        if (!groupRuns(g, console)) continue;
        Step s;
        s.status = std::string(g.status);
        s.pipeline = std::string(g.definition);
        s.zeroBefore = {kRead, kWritten, kError};
        setCount(d, g, c, s);
        s.args = {c.year, c.district};
        if (g.casteZero) s.args.emplace_back(0);
        s.errorLine = std::string(g.errorLine);
        s.label = std::string(g.label);
        out.push_back(std::move(s));
    }
}

std::vector<Step> stepsOf(const Direction& d, const console::ConsolePort& console) {
    const Choice c = choiceOf(console);
    std::vector<Step> out;
    addEntries(d, c, out);
    addGroups(d, c, console, out);
    return out;
}

// The lists of year and district stay locked from the start of a run to its completion box.
void lockLists(console::ConsolePort& console, bool locked) {
    console.setEnabled("ddlb_blk", !locked);
    console.setEnabled("ddlb_block", !locked);
}

} // namespace

void run(const Direction& d, console::ConsolePort& console) {
    lockLists(console, true);
    console.setText("st_mess", "Connecting to destination database...");
    steps::StepRunner runner(console, kTableWording);
    if (!runner.connect(d.isExport, "\\Korel\\T4rXport\\T4rXport.Db", "Connectstring='DSN=T4rXport'",
                        d.connectFailure))
        return;
    if (d.isExport) runner.createTables();
    console.setCasteId(0);
    runner.openPipe();
    console.setText("st_time", "0");
    console.writeLog("District Name : " + rt::trim(console.text("ddlb_block")));
    runner.run(stepsOf(d, console));

    const std::string counts = runner.counts();
    if (d.isExport)
        console.setText("st_mess", "Exporting of Data over." + (counts.empty() ? "" : " " + counts));
    runner.closeLog();
    std::string extra;
    if (console.isChecked("cbx_shutdown")) {
        if (rt::dialogs().run("ShutDown.Exe -s", 0) == 1) return; // the lists stay locked, no box
        // The machine stays on: end as without the box, and say why.
        extra = "\nShutDown.Exe -s could not be started.";
    }
    lockLists(console, false);
    const std::string title = console.titleText();
    runner.endBox(title, title + " over.", extra);
}

void ue_upload_data_todb_2k6(console::ConsolePort& console) { run(exportDirection(), console); }
void ue_download_data_fromdb_2k6(console::ConsolePort& console) { run(importDirection(), console); }

} // namespace tabled
