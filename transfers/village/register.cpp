#include "register.h"

#include "console/console_port.h"
#include "village_transfers.h"

namespace village {

// The console finds a transfer event by name on the library list (names without regard to case).
void registerObjects(rt::Library& lib) {
    lib.addObject("ue_upload_village_data_todb_m", console::TransferEvent(&ue_upload_village_data_todb_m));
    lib.addObject("ue_upload_village_data_todb", console::TransferEvent(&ue_upload_village_data_todb));
    lib.addObject("ue_download_village_data_fromdb_m", console::TransferEvent(&ue_download_village_data_fromdb_m));
    lib.addObject("ue_download_village_data_fromdb", console::TransferEvent(&ue_download_village_data_fromdb));
}

} // namespace village
