// w_delete's Delete: the checks and questions of the choice, and the two work events it triggers,
// the erase of a district's year and the emptying of the database, with the end of each.
#include <QCheckBox>
#include <QComboBox>

#include "erase_data.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "truncate_tables.h"
#include "w_delete.h"
#include "w_delete_text.h"

namespace refresh {

void w_delete::cb_ok_clicked() {
    auto ask = [](const std::string& title, const std::string& text) {
        return rt::messageBox(title, text, rt::Icon::Question, rt::Buttons::YesNo, 2) != 2;
    };
    if (unreadable_) { // the file could not be read when the window opened: the same box again
        console::showUnreadable(*unreadable_);
        return;
    }
    if (!iblkcd_) {
        if (ask("Truncate Database", "Are you sure to truncate database ")) triggerEvent("Ue_Truncate");
        return;
    }
    std::string district = rt::trim(s(ddlb_dist->currentText()));
    if (district.empty()) {
        rt::messageBox("Select District", "District not specified !");
        ddlb_dist->setFocus();
        return;
    }
    if (rt::trim(s(ddlb_yr->currentText())).empty()) {
        rt::messageBox("Select year", "Academic year not specified !");
        ddlb_yr->setFocus();
        return;
    }
    if (ask("Delete District", "Are you sure to delete data for District '" + district + "' ?"))
        triggerEvent("Ue_EraseData");
}

long w_delete::ue_erasedata() {
    EraseChoice choice;
    choice.distCd = iblkcd_.value_or(std::string());
    choice.year = tyear_;
    choice.districtItem = s(ddlb_dist->currentText());
    choice.initData = cbx_init->isChecked();
    endOfRun("Delete Data", "Deletion of data", eraseData(transaction(), *this, choice));
    return 1;
}

long w_delete::ue_truncate() {
    endOfRun("Refresh Database", "Refreshing of Database", truncateTables(transaction(), *this));
    return 1;
}

// "<what> Complete." when every statement took effect; otherwise "<what> over." and what was not
// done: a run never says complete when it changed nothing or not all it was asked. The box ends
// with the reason when a fault of the file or connection stopped the run.
void w_delete::endOfRun(const char* title, const std::string& what, const Outcome& run) {
    if (run.counts.empty()) {
        setStatus(what + " Complete.");
        rt::messageBox(title, what + " Complete.");
        return;
    }
    setStatus(what + " over. " + run.counts);
    rt::messageBox(title, what + " over.\n" + run.counts + (run.reason.empty() ? "" : "\n" + run.reason),
                   rt::Icon::Exclamation);
}

} // namespace refresh
