#include "register.h"

#include "console/console_port.h"
#include "run.h"

namespace tabled {

// The console finds a transfer event by name on the library list (names without regard to case).
void registerObjects(rt::Library& lib) {
    lib.addObject("ue_upload_data_todb_2k6", console::TransferEvent(&ue_upload_data_todb_2k6));
    lib.addObject("ue_download_data_fromdb_2k6", console::TransferEvent(&ue_download_data_fromdb_2k6));
}

} // namespace tabled
