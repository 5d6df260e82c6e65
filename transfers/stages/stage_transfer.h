#pragma once
// The fixed-stage transfers (the school export and import of release 1.2, the village transfers):
// one run connects the intermediate database anew in xport_db and runs a fixed list of stages
// between the state's server (tran_orcl) and the intermediate database, each stage counting its
// table on the source into st_tot and starting one stored definition with the year alone, through
// the step runner (transfers/steps/step_runner.h), which reports each stage. At the end it shows the
// elapsed seconds and the totals read back from the counters, then the completion box, which says
// how many stages failed and how many were not started.
// GUI thread only: it runs inside the console event that Proceed triggers.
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
    // The completion box says "<completion><gyear>' completed." when every stage took effect,
    // "<completion><gyear>' over." and the counts otherwise.
    std::string_view completion;
    // When set, a ticked cbx_shutdown starts "ShutDown.Exe" (window state 2) after the totals and
    // the run ends there, whatever the start returned: no completion box, st_mess keeps the last
    // stage's text.
    bool shutdownStep = false;
    std::vector<Stage> stages;
};

// The console's data capture format, as its format list shows it (ddlb_dcf: "1 - Vanu 1.2",
// "2 - Vanu 2.0"): true for the newer one, false for release 1.2, nullopt when none is chosen.
std::optional<bool> newFormat(const console::ConsolePort& console);

// One run of the transfer on a console. Returns when the run has ended (after the completion box,
// the shutdown command, a failed connection or a reply other than Yes).
void runTransfer(const Transfer& transfer, console::ConsolePort& console);

} // namespace stages
