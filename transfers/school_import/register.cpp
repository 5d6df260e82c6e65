#include "register.h"

#include "console/console_port.h"
#include "school_import.h"

namespace school_import {

// The console finds a transfer event by name on the library list (names without regard to case).
void registerObjects(rt::Library& lib) {
    lib.addObject("ue_download_school_data_fromdb_m", console::TransferEvent(&ue_download_school_data_fromdb_m));
    lib.addObject("ue_download_school_data_fromdb", console::TransferEvent(&ue_download_school_data_fromdb));
}

} // namespace school_import
