#pragma once
// w_delete: the refresh window. A response window (modal) opened from the frame's menu without a
// parameter. After it is on the screen it connects its own transaction testxport_db to the
// intermediate database, shows the file's release and lists the districts; a district lists its
// years, a year shows its counts of villages, schools and teachers. Delete confirms the choice and
// triggers "Ue_EraseData" (one district's year) or, for "0000 - All Districts", "Ue_Truncate" (the
// emptying of the database); both run to their end inside the click. Cancel closes the window.
// The controls and their layout are in w_delete.cpp, the start and the lists in w_delete_lists.cpp,
// Delete and its work events in w_delete_run.cpp.
// GUI thread only.
#include <memory>
#include <optional>
#include <string>

#include "console/intermediate_db.h"
#include "refresh_port.h"
#include "statement_run.h"
#include "runtime/script/events.h"
#include "runtime/data/transaction.h"
#include "runtime/script/response_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace refresh {

class w_delete : public rt::ResponseWindow, public RefreshPort {
public:
    explicit w_delete(QWidget* parent = nullptr);

    // Events by name ("Ue_PostOpen", "Ue_EraseData", "Ue_Truncate"); 1 when one ran, -1 if none.
    int triggerEvent(std::string_view name) { return events_.triggerEvent(name); }

    // Events of the window and its controls.
    long ue_postopen();
    long ue_erasedata();
    long ue_truncate();
    void ddlb_dist_selectionchanged();
    void ddlb_yr_selectionchanged();
    void cb_ok_clicked();
    void cb_cancel_clicked();

    // Instance variables, as the work events read them.
    const std::optional<std::string>& iblkcd() const { return iblkcd_; }
    const std::string& tyear() const { return tyear_; }

    // RefreshPort
    void addMessage(const std::string& line) override;
    void setStatus(const std::string& text) override;
    void redrawMessages() override;

    void reject() override {} // no close box and no Escape: only Cancel closes the window

private:
    void buildControls();
    void layoutControls();
    void openEvent();
    void chooseFirstReason();
    // The transaction of the statements: testxport_db, or one never connected when the post-open
    // event has not made it, on which every statement fails.
    rt::Transaction& transaction();
    // The status text and the box that end a work event.
    void endOfRun(const char* title, const std::string& what, const Outcome& run);

    rt::EventReceiver events_{this};
    std::optional<std::string> iblkcd_{std::string()}; // null: "0000 - All Districts"
    std::string tyear_;
    std::unique_ptr<rt::Transaction> testxport_db_;
    // The release test's finding when the file could not be read: Delete then runs nothing.
    std::optional<console::ReleaseFound> unreadable_;

    // Controls, in the window's declaration order.
    QLabel* st_dbver;
    QCheckBox* cbx_init;
    QPushButton* cb_ok;
    QLabel* st_1;
    QListWidget* lb_msg;
    QLabel *st_mess, *st_9;
    QComboBox* ddlb_remark;
    QLabel *st_8, *st_7;
    QComboBox *ddlb_yr, *ddlb_dist;
    QLabel *st_tch, *st_sch, *st_vil, *st_6, *st_5, *st_3, *st_2, *st_1a;
    QPushButton* cb_cancel;
    QGroupBox *gb_3, *gb_1, *gb_2;
};

} // namespace refresh
