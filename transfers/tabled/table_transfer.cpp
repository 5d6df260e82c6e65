#include "table_transfer.h"

#include <vector>

#include "console/intermediate_db.h"
#include "console/uo_pipe.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/value.h"

namespace tabled {
namespace {

using rt::Value;

// A pipeline object lives as long as the program: the console's counters show the last table's
// counts after the run, which a destroyed uo_pipe would reset.
void keepForever(std::unique_ptr<rt::pipe::Pipeline> pipe) {
    static auto* kept = new std::vector<std::unique_ptr<rt::pipe::Pipeline>>;
    kept->push_back(std::move(pipe));
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "1 table failed. 77 tables were not started.": the tables tried and failed, then those a fault
// left untried; either part only when it counts any.
std::string countsText(int failed, int notStarted) {
    std::string out;
    if (failed) out = std::to_string(failed) + (failed == 1 ? " table failed." : " tables failed.");
    if (notStarted)
        out += (out.empty() ? "" : " ") + std::to_string(notStarted) +
               (notStarted == 1 ? " table was not started." : " tables were not started.");
    return out;
}


} // namespace

TableTransfer::TableTransfer(const Direction& direction, console::ConsolePort& console, PipeFactory makePipe)
    : dir_(direction), console_(console), makePipe_(std::move(makePipe)) {
    if (!makePipe_) makePipe_ = [] { return std::make_unique<console::UoPipe>(); };
}

void TableTransfer::run() {
    failed_ = notStarted_ = 0;
    totrows_ = 0;
    stopReason_.clear();
    boxNotes_.clear();
    console_.setEnabled("ddlb_blk", false);
    console_.setEnabled("ddlb_block", false);
    console_.setText("st_mess", "Connecting to destination database...");
    if (!connect()) return;
    if (dir_.isExport) {
        // A statement that fails for another reason than its change being there already leaves the
        // file short of a table or column: listed like a failed table, with the database's words.
        for (const console::CreationFailure& f : console_.createTables()) {
            ++failed_;
            for (const std::string& line : console::creationFailureLines(f)) writeLine(line);
        }
        noteFault();
    }
    console_.clearErrorRows(); // empty and hidden: from here on it gathers this run's refused rows

    console_.setCasteId(0);
    auto pipe = makePipe_();
    pipe_ = pipe.get();
    keepForever(std::move(pipe));
    console_.setText("st_time", "0");
    console_.writeLog("District Name : " + rt::trim(console_.text("ddlb_block")));

    for (int i = 1; i <= kEntries; ++i) {
        const Entry& e = dir_.entries[i - 1];
        // Classes 9 to 12 are left out at enrolment level 1: nothing shown, started or logged.
        if (console_.enrLevel() == 1 && endsWith(rt::upper(e.name), dir_.levelOneSuffix)) continue;
        if (!stopReason_.empty()) {
            notTried(std::string(dir_.errorHead) + std::string(e.caption) + " : " + std::string(e.name), e.caption);
            continue;
        }
        runEntry(i, e);
        noteFault();
    }
    for (const Group& g : dir_.groups) {
        if (!groupRuns(g)) continue;
        if (!stopReason_.empty()) {
            notTried(g.errorLine, g.label);
            continue;
        }
        runGroup(g);
        noteFault();
    }
    end();
}

bool TableTransfer::connect() {
    // An earlier xport_db is neither disconnected nor destroyed: the console keeps it.
    rt::Transaction& x =
        console_.newXportDb(rt::kOdbcDbms, "\\Korel\\T4rXport\\T4rXport.Db", "Connectstring='DSN=T4rXport'");
    if (!console::connectIntermediate(console_, x, dir_.connectFailure)) return false;
    console_.tranOrcl().clearPassingFault(); // a file in use during an earlier run may be free now
    source_ = dir_.isExport ? &console_.tranOrcl() : &x;
    destination_ = dir_.isExport ? &x : &console_.tranOrcl();
    return true;
}

void TableTransfer::runEntry(int number, const Entry& e) {
    console_.setText("st_mess", std::string(dir_.verb) + std::string(e.caption) + " " + std::to_string(number) +
                                    " of " + std::to_string(kEntries));
    pipe_->DataObject = std::string(e.name);
    console_.setText("st_pipe", pipe_->DataObject);
    console_.setText("st_read", "0");
    console_.setText("st_written", "0");
    if (!dir_.isExport) console_.setText("st_error", "0");

    // The year, the district (null: all) and the caste id: null in the export, 0 in the import.
    std::optional<std::string> dist = console_.tdistcd();
    std::vector<Value> args{Value(console_.gyear()), dist ? Value(*dist) : Value(),
                            dir_.isExport ? Value() : Value(0)};
    int istart = pipe_->Start(*source_, *destination_, console_.errorRows(), args);
    finishTable(istart, std::string(dir_.errorHead) + std::string(e.caption) + " : " + pipe_->DataObject,
                e.caption);
    // The export shows "0" between its tables; the import keeps the finished table's counts.
    if (dir_.isExport)
        for (const char* f : {"st_read", "st_written", "st_error"}) console_.setText(f, "0");
}

bool TableTransfer::groupRuns(const Group& g) const {
    switch (g.when) {
    case GroupWhen::CasteTicked: return console_.isChecked("cbx_enragebycaste");
    case GroupWhen::CasteNotTicked: return !console_.isChecked("cbx_enragebycaste");
    case GroupWhen::SuppVarTicked: return console_.isChecked("cbx_suppvar");
    case GroupWhen::AttendanceTicked: return console_.isChecked("cbx_attendance");
    }
    return false;
}

void TableTransfer::runGroup(const Group& g) {
    console_.setText("st_mess", std::string(g.status));
    pipe_->DataObject = std::string(g.definition);
    console_.setText("st_pipe", pipe_->DataObject);
    for (const char* f : {"st_read", "st_written", "st_error"}) console_.setText(f, "0");
    if (g.count != GroupCount::None) {
        countGroupRows(g.count);
        console_.setText("st_tot", std::to_string(totrows_));
    }
    std::optional<std::string> dist = console_.tdistcd();
    std::vector<Value> args{Value(console_.gyear()), dist ? Value(*dist) : Value()};
    if (g.casteZero) args.emplace_back(0);
    int istart = pipe_->Start(*source_, *destination_, console_.errorRows(), args);
    finishTable(istart, g.errorLine, g.label);
}

// The row count shown before a group, on the group's source. Its outcome only feeds st_tot: a count
// that fails leaves the previous figure.
void TableTransfer::countGroupRows(GroupCount count) {
    // The intermediate database names the null test IsNull; the dialect layer reads both.
    std::string nvl = dir_.isExport ? "Nvl" : "IsNull";
    std::string yearAndDistrict =
        "Ac_Year = :gyear And SubStr(SchCd, 1, 4) Like " + nvl + "(:tdistcd, '%')";
    std::optional<std::string> dist = console_.tdistcd();
    Value year(console_.gyear()), district = dist ? Value(*dist) : Value();
    std::string sql;
    std::vector<Value> in{year, district};
    switch (count) {
    case GroupCount::None: return;
    case GroupCount::AgeByCasteAll: sql = "Select Count(*) From Korel_EnrAgeByCaste Where " + yearAndDistrict; break;
    case GroupCount::AgeByCasteZero:
        sql = "Select Count(*) From Korel_EnrAgeByCaste Where " + yearAndDistrict + " And CasteId = 0";
        break;
    case GroupCount::SuppVar:
        sql = "Select Count(schcd) From Korel_SuppVarEntry Where " + yearAndDistrict +
              " And VarId In (Select Distinct VarId From Korel_SuppVar Where Ac_Year = :gyear And " + nvl +
              "(Visible_YN, 2) = 1)";
        in.push_back(year);
        break;
    }
    std::vector<Value> into;
    source_->selectInto(sql, in, into);
    if (source_->SQLCode == 0 && !into.empty()) totrows_ = static_cast<long>(into[0].number());
}

void TableTransfer::finishTable(int istart, std::string_view errorLine, std::string_view label) {
    long refused = rt::toLong(console_.text("st_error"));
    // How the table was written, where it is not the usual way (a driver that takes no arrays).
    if (!pipe_->notice.empty()) writeLine("\t" + rt::oneLine(pipe_->notice));
    if (istart != 1) {
        ++failed_;
        console_.pipeError(istart, pipe_->DataObject);
        console_.addMessage(std::string(errorLine));
        // The log says so too: a failed table's counts alone would read like an empty table.
        console_.writeLog(std::string(errorLine));
        if (!pipe_->lastError.empty()) writeLine("\t" + rt::oneLine(pipe_->lastError));
        // Rows sent with their commit when the connection went: neither written nor lost for sure;
        // rows the destination took back with its transaction: not in it.
        for (const std::string* note : {&pipe_->inDoubt, &pipe_->takenBack}) {
            if (note->empty()) continue;
            writeLine("\t" + *note);
            boxNotes_.push_back(*note);
        }
    } else if (refused > 0) {
        // The copy ran but rows did not arrive: as much a failed table as one that did not start.
        ++failed_;
        writeLine(std::string(errorLine));
        writeLine("\t" + std::to_string(refused) + " rows refused by the destination");
    }
    // Refused rows are shown whatever the start returned, so that none goes unseen.
    if (console_.errorRows().size() > 0) console_.showErrorRows();
    writeLine(std::string(label) + "\tRead : " + console_.text("st_read") + "\tWritten : " +
              console_.text("st_written"));
}

// After a fault every statement on that connection would fail the same way, each after its wait
// (the busy wait of a file in use, the statement timeout of a stalled server): stop trying.
void TableTransfer::noteFault() {
    if (stopReason_.empty()) stopReason_ = rt::Transaction::firstFaultReason({source_, destination_});
}

// A table left out after a fault: not started, with the one reason, at once.
void TableTransfer::notTried(std::string_view errorLine, std::string_view label) {
    ++notStarted_;
    console_.addMessage(std::string(errorLine));
    console_.writeLog(std::string(errorLine));
    writeLine("\tNot started: " + stopReason_);
    writeLine(std::string(label) + "\tRead : 0\tWritten : 0");
}

void TableTransfer::writeLine(const std::string& line) {
    console_.writeLog(line);
    console_.addMessage(line);
}

void TableTransfer::end() {
    const std::string counts = countsText(failed_, notStarted_);
    if (dir_.isExport) console_.setText("st_mess", "Exporting of Data over." + (counts.empty() ? "" : " " + counts));
    if (!counts.empty()) console_.writeLog(counts + (stopReason_.empty() ? "" : " " + stopReason_));
    // Asked after the last line: a log that could not take it is told too.
    const std::string logFault = console_.logFault();
    std::string extra;
    if (console_.isChecked("cbx_shutdown")) {
        if (rt::dialogs().run("ShutDown.Exe -s", 0) == 1) return; // the lists stay disabled, no message
        // The machine stays on: end as without the box, and say why.
        extra = "\nShutDown.Exe -s could not be started.";
    }
    console_.setEnabled("ddlb_blk", true);
    console_.setEnabled("ddlb_block", true);
    std::string title = console_.titleText();
    std::string text = title + " over.";
    if (!counts.empty()) text += "\n" + counts + (stopReason_.empty() ? "" : "\n" + stopReason_);
    for (const std::string& note : boxNotes_) text += "\n" + note;
    if (!logFault.empty()) text += "\n" + logFault;
    text += extra;
    if (counts.empty() && logFault.empty()) rt::messageBox(title, text);
    else rt::messageBox(title, text, rt::Icon::Exclamation);
}

void ue_upload_data_todb_2k6(console::ConsolePort& console) { TableTransfer(exportDirection(), console).run(); }

void ue_download_data_fromdb_2k6(console::ConsolePort& console) {
    TableTransfer(importDirection(), console).run();
}

} // namespace tabled
