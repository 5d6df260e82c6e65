#pragma once
// The fixed-stage transfers: one run connects the intermediate database anew in xport_db, creates
// one pipeline object and runs a fixed list of stages between the state's server (tran_orcl) and
// the intermediate database, each stage showing its status text, counting its table on the source
// into st_tot and starting one stored definition with the year alone. A stage fails when its start
// fails or the destination refuses rows: it is reported (the console's box for a failed start, its
// error line and the database's words in the message list and the log, the error rows) and the run
// goes on. A fault of a connection as a whole (lost, the file held by another program, a stalled
// server) is met once: the stages after it are not tried but listed not started with its one reason.
// At the end it shows the elapsed seconds, the totals read back from the counters and the completion
// box, which says how many stages failed, how many were not started, and a log file that could not
// be opened or written.
// Talks to the console only through ConsolePort; the counters move through the console's uo_pipe.
// GUI thread only: it runs inside the console event that Proceed triggers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_port.h"

namespace stages {

// One stage: the values in which the stages of a run differ.
struct Stage {
    std::string status;    // st_mess while the stage runs
    std::string count;     // singleton SELECT of the row count, run on the source; ":gyear" is the year
    std::string pipeline;  // the definition started (DataObject)
    std::string errorLine; // added to lb_messages and the log when the stage fails
    bool errorRowsCheck = true; // a failed stage shows dw_error when it holds rows
    // When not empty: the definition started instead of `pipeline` when the console's data capture
    // format is the newer one (newdcf true); with the older format or none chosen, `pipeline`.
    std::string pipelineNewFormat = {};
};

// "Select Count ( <counted> ) From <table>", with " Where Ac_Year = :gyear" when yearly.
std::string countStatement(std::string_view table, std::string_view counted, bool yearly);

// The frame of one transfer event: its direction, its texts and its stages.
struct Transfer {
    bool toIntermediate;             // true: tran_orcl -> xport_db (counts on tran_orcl); false: the other way
    std::string_view database;       // xport_db's Database ("\Korel\T4RXport\T4RXport.Db"...)
    std::string_view connecting;     // st_mess before the connection
    std::string_view connectFailure; // the box's text when xport_db does not connect
    // When not empty, the run first asks "<question>for year \"<gyear>\"?" under
    // "V A N U @ S - " + title_text (question icon, Yes and No, No the default); any reply but Yes
    // ends the run before anything has changed.
    std::string_view question;
    std::string_view completion;     // the completion box says "<completion><gyear>' completed."
    // When set, a ticked cbx_shutdown starts "ShutDown.Exe" (window state 2) after the totals and
    // the run ends there: no completion box, st_mess keeps the last stage's text.
    bool shutdownStep = false;
    std::vector<Stage> stages;
};

// The console's data capture format, as its format list shows it (ddlb_dcf: "1 - Vanu 1.2",
// "2 - Vanu 2.0"): true for the newer one, false for release 1.2, nullopt when none is chosen.
std::optional<bool> newFormat(const console::ConsolePort& console);

// Runs a transfer's frame and its stages on a console.
class StageRunner {
public:
    StageRunner(const Transfer& transfer, console::ConsolePort& console);

    // One run. Returns when the run has ended (after the completion box, the shutdown command, a
    // failed connection or a reply other than Yes).
    void run();

    // "1 stage failed." / "<n> stages failed.", then " 1 stage was not started." / " <n> stages were
    // not started."; either part only when it counts any.
    static std::string countsText(int failed, int notStarted);

private:
    bool connect();
    void runStage(const Stage& stage);
    void report(const std::string& line); // to the message list, then the log
    std::string pipelineOf(const Stage& stage) const;

    const Transfer& transfer_;
    console::ConsolePort& console_;
    rt::pipe::Pipeline* pipe_ = nullptr; // i_pipe: kept after the run, so the totals stay shown
    rt::Transaction* source_ = nullptr;
    rt::Transaction* destination_ = nullptr;
    // The totals: plain 32-bit sums of what the counters showed after each start.
    std::int32_t totRead_ = 0, totWritten_ = 0, totError_ = 0;
    int failed_ = 0;     // stages tried and failed in the run
    int notStarted_ = 0; // stages a fault of a connection left untried
    // What the end box says beside the counts, a line each, as the pipeline says it: rows whose
    // commit was never answered, rows the destination took back.
    std::string boxNotes_;
    bool shown_ = false; // the run has shown dw_error
    std::string stopReason_; // the fault's reason once one connection has one
};

// StageRunner(transfer, console).run().
void runTransfer(const Transfer& transfer, console::ConsolePort& console);

} // namespace stages
