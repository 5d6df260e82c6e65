#pragma once
// The village transfers: events of the console that move a year's five village tables (and, in the
// import with code tables, the seven code tables first) between the state's server and the
// intermediate database, stage by stage, through the fixed-stage frame (stages/stage_transfer.h).
// GUI thread only: they run inside the console's Proceed.
#include "console/console_port.h"
#include "transfers/stages/stage_transfer.h"

namespace village {

// The frames of the four events: texts, direction and stages.
const stages::Transfer& exportTransfer();         // ue_upload_village_data_todb_m (mode 3)
const stages::Transfer& uploadTransfer();         // ue_upload_village_data_todb
const stages::Transfer& importTransfer();         // ue_download_village_data_fromdb_m (mode 4)
const stages::Transfer& importWithCodesTransfer(); // ue_download_village_data_fromdb

void ue_upload_village_data_todb_m(console::ConsolePort& console);
void ue_upload_village_data_todb(console::ConsolePort& console);
void ue_download_village_data_fromdb_m(console::ConsolePort& console);
void ue_download_village_data_fromdb(console::ConsolePort& console);

} // namespace village
