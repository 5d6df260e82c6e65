// w_xport's district lists: filled from the database the transfer reads once a year is chosen,
// and the district chosen.
#include "w_xport.h"

#include <QComboBox>
#include <QPushButton>

#include "intermediate_db.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "w_xport_text.h"

namespace console {

void W_xport::ddlb_block_selectionchanged() {
    // Cleared first, so that an empty choice leaves no earlier district in force.
    tdistcd_.reset();
    std::string item = rt::trim(s(ddlb_block->currentText()));
    if (item.empty()) {
        rt::messageBox("V A N U @ S - Warning!", "Please select a district to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    // The code is the first four characters: "0102 - Name" gives "0102". "0000", the item for all
    // districts, becomes null.
    tdistcd_ = rt::left(item, 4);
    if (*tdistcd_ == "0000") tdistcd_.reset();
    cb_ok->setEnabled(true);
}

// The districts of gyear in the list, none of them chosen; afresh, the list is emptied first and
// heads them with all districts, else they are added to what it holds.
void W_xport::fillDistricts(rt::Transaction* t, bool afresh) {
    std::vector<std::string> items = districtItems(t, gyear_);
    if (afresh) {
        ddlb_block->clear();
        addSorted(ddlb_block, "0000 - All Districts");
    }
    for (const std::string& i : items) addSorted(ddlb_block, q(i));
    ddlb_block->setEnabled(true);
    ddlb_block->setFocus();
}

void W_xport::wf_populate_blocks_fromora() { fillDistricts(&tranOrcl(), true); }
void W_xport::wf_populate_blocks_fromdb() { fillDistricts(xport_db_.get(), true); }
void W_xport::wf_populate_blocks() { fillDistricts(xport_db_.get(), false); }

} // namespace console
