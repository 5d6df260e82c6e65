#pragma once
// The table-driven export and import of the 2006/2010 formats: one run copies the 76 tables of its
// direction's transfer table, then the optional groups, between the state's server (tran_orcl) and
// the intermediate database (a new xport_db), writing one line per table to the message list and
// the log, and ends with the completion message or the shutdown command. A failed table never stops
// the run; the end says how many failed. A fault of a connection as a whole (lost, the intermediate
// file held by another program, a stalled server) is met once: the tables after it are not tried
// but reported not started at once with its one reason, and counted apart from the failed ones. The
// end box also tells a log file that could not be opened or written. Talks to the console only
// through ConsolePort. GUI thread only: it runs inside the console's Proceed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console_port.h"
#include "runtime/pipeline/engine.h"
#include "transfer_table.h"

namespace tabled {

class TableTransfer {
public:
    // Makes the run's pipeline object; by default the console's uo_pipe.
    using PipeFactory = std::function<std::unique_ptr<rt::pipe::Pipeline>()>;

    TableTransfer(const Direction& direction, console::ConsolePort& console, PipeFactory makePipe = {});

    void run();

private:
    bool connect();
    void runEntry(int number, const Entry& entry);
    void runGroup(const Group& group);
    bool groupRuns(const Group& group) const;
    void countGroupRows(GroupCount count);
    void finishTable(int istart, std::string_view errorLine, std::string_view label);
    void noteFault();
    void notTried(std::string_view errorLine, std::string_view label);
    void end();
    void writeLine(const std::string& line); // to the log file, then the message list

    const Direction& dir_;
    console::ConsolePort& console_;
    PipeFactory makePipe_;
    rt::pipe::Pipeline* pipe_ = nullptr; // i_pipe; kept alive after the run (transfers never destroy it)
    rt::Transaction* source_ = nullptr;
    rt::Transaction* destination_ = nullptr;
    long totrows_ = 0;
    int failed_ = 0;     // tables and groups whose start failed or whose rows were refused, this run
    int notStarted_ = 0; // tables and groups a fault of a connection left untried
    std::string stopReason_; // the fault's reason once one connection has one
    // What the end box says beside the counts, as the pipeline says it: rows whose commit was never
    // answered, rows the destination took back.
    std::vector<std::string> boxNotes_;
};

// The two events of the console, as Proceed triggers them.
void ue_upload_data_todb_2k6(console::ConsolePort& console);
void ue_download_data_fromdb_2k6(console::ConsolePort& console);

} // namespace tabled
