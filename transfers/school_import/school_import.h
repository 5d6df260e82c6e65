#pragma once
// The fixed-stage school imports of the release 1.2 layout: events of the console that ask first,
// then copy one year's school data from the intermediate database to the state's server, stage by
// stage, through the fixed-stage frame (stages/stage_transfer.h). GUI thread only.
#include "console/console_port.h"
#include "transfers/stages/stage_transfer.h"

namespace school_import {

// The 26 stages with their counters ("... 1/26"), the `_fromdb_m` definitions.
const stages::Transfer& stagedImport();
// The same stages with status texts without counters, the `_fromdb` definitions.
const stages::Transfer& plainImport();

void ue_download_school_data_fromdb_m(console::ConsolePort& console);
void ue_download_school_data_fromdb(console::ConsolePort& console);

} // namespace school_import
