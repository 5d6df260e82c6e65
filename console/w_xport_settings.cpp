// w_xport's settings: the year, the enrolment level and the format chosen, and the buttons beside
// them (Variables Settings, View Log, Exit).
#include "w_xport.h"

#include <QComboBox>
#include <QPushButton>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/window.h"
#include "w_xport_text.h"

namespace console {

void W_xport::ddlb_blk_selectionchanged() {
    std::string item = rt::trim(s(ddlb_blk->currentText()));
    if (item.empty()) {
        cb_setvar->setEnabled(false);
        rt::messageBox("V A N U @ S - Warning!", "Please select a year to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    gyear_ = item;
    cb_setvar->setEnabled(true);
    // The mode the menu opened the console with, as the message object holds it.
    int mode = static_cast<int>(rt::message().DoubleParm);
    if (mode == 1 || mode == 3) wf_populate_blocks_fromora();
    else if (mode == 2 || mode == 4) wf_populate_blocks_fromdb();
}

void W_xport::ddlb_enrlvl_selectionchanged() {
    std::string item = rt::trim(s(ddlb_enrlvl->currentText()));
    if (item.empty()) {
        rt::messageBox("K O R E L", "Please select an Enrolment Level.");
        cb_ok->setEnabled(false);
        return;
    }
    ii_enrlevel_ = static_cast<int>(rt::toLong(item.substr(0, 1)));
}

void W_xport::ddlb_dcf_selectionchanged() {
    std::string item = rt::trim(s(ddlb_dcf->currentText()));
    if (item.empty()) {
        rt::messageBox("K O R E L", "Please select a format type to export data.");
        cb_ok->setEnabled(false);
        return;
    }
    newdcf_ = rt::toLong(item.substr(0, 1)) != 1;
}

void W_xport::cb_setvar_clicked() { rt::openWindow("w_suppvar", this); }

void W_xport::cb_viewlog_clicked() {
    rt::message().StringParm = isfilename_;
    rt::openWindow("w_viewlog", this);
}

void W_xport::cb_cancel_clicked() { done(QDialog::Rejected); }

} // namespace console
