#include "register.h"

#include "console/console_port.h"
#include "school_export.h"

namespace school_export {

// The console finds a transfer event by name on the library list (names without regard to case).
void registerObjects(rt::Library& lib) {
    lib.addObject("ue_upload_school_data_todb_m", console::TransferEvent(&ue_upload_school_data_todb_m));
    lib.addObject("ue_upload_school_data_todb", console::TransferEvent(&ue_upload_school_data_todb));
    lib.addObject("ue_upload_school_data_todb_m_2k6", console::TransferEvent(&ue_upload_school_data_todb_m_2k6));
}

} // namespace school_export
