#pragma once
// The fixed-stage school exports of the release 1.2 layout: events of the console that copy one
// year's school data from the state's server to the intermediate database, stage by stage, through
// the fixed-stage frame (stages/stage_transfer.h). GUI thread only.
#include "console/console_port.h"
#include "transfers/stages/stage_transfer.h"

namespace school_export {

// The 26 stages with their counters ("... 1/26"), the `_todb_m` definitions.
const stages::Transfer& stagedExport();
// The same 26 stages with their caption texts alone and the `_todb` definitions.
const stages::Transfer& plainExport();
// The 26 stages and the seven of classes 9 to 12 (13A, 15A to 20A), with the 2006-format
// definitions of eleven stages when the console's format is the newer one.
const stages::Transfer& export33();

void ue_upload_school_data_todb_m(console::ConsolePort& console);
void ue_upload_school_data_todb(console::ConsolePort& console);
void ue_upload_school_data_todb_m_2k6(console::ConsolePort& console);

} // namespace school_export
