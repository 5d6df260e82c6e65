#pragma once
// The table-driven export and import of the 2006/2010 formats: one run copies the 76 tables of its
// direction's transfer table (directions.h), then the optional groups, between the state's server
// (tran_orcl) and the intermediate database (a new xport_db), through the step runner
// (transfers/steps/step_runner.h), which writes one line per table to the log and the message list.
// The export first brings the intermediate database's tables up to date. A failed table never stops
// the run; the end box says how many failed and how many were not started, or the shutdown command
// runs instead. GUI thread only: it runs inside the console's Proceed.
#include "console/console_port.h"
#include "directions.h"

namespace tabled {

// One run of a direction on a console.
void run(const Direction& direction, console::ConsolePort& console);

// The two events of the console, as Proceed triggers them.
void ue_upload_data_todb_2k6(console::ConsolePort& console);
void ue_download_data_fromdb_2k6(console::ConsolePort& console);

} // namespace tabled
