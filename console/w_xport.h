#pragma once
// w_xport: the transfer console. A modal window opened with the mode (1 export of school and
// village data, 2 their import, 3 export of village data, 4 its import) in the message object's
// DoubleParm. It lists years and districts from the database the transfer reads, finds the
// intermediate database's release, and on Proceed opens the log file and triggers the transfer
// event by name. The transfers run inside that event and reach the console through ConsolePort.
// Its functions live by event family: w_xport.cpp (the controls), w_xport_start.cpp (open, start-up,
// release test), w_xport_settings.cpp, w_xport_districts.cpp, w_xport_tables.cpp (table creation)
// and w_xport_proceed.cpp (Proceed and ConsolePort). GUI thread only.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console_port.h"
#include "intermediate_db.h"
#include "runtime/script/events.h"
#include "session.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace console {

class W_xport : public QDialog, public ConsolePort {
public:
    explicit W_xport(Session session, QWidget* parent = nullptr);
    ~W_xport() override;

    // Events by name: the window's own (ue_postopen), else a TransferEvent registered under the
    // name on the library list. Returns 1 when one ran, -1 when nobody answers the name.
    int triggerEvent(std::string_view name);

    // Events of the window and its controls.
    long ue_postopen();
    void ddlb_blk_selectionchanged();
    void ddlb_block_selectionchanged();
    void ddlb_enrlvl_selectionchanged();
    void ddlb_dcf_selectionchanged();
    void cb_setvar_clicked();
    void cb_viewlog_clicked();
    void cb_cancel_clicked();
    void cb_ok_clicked();

    // Object functions.
    void wf_pipe_error(std::optional<int> err_val, const std::string& err_object);
    void wf_populate_blocks(); // nothing calls it: the districts of the file added to the list
    void wf_populate_blocks_fromdb();
    void wf_populate_blocks_fromora();
    int wf_test_database(); // 1 or 2, the release; 0 when the file cannot be read (its box shown)
    int wf_test_database_db();
    int wf_test_database_ora();
    std::vector<CreationFailure> wf_create_tables_new();
    std::vector<CreationFailure> wf_create_tables_2010();
    int wf_insert_school();

    // Console state, as Proceed and the transfers read it.
    int iiprocess() const { return iiprocess_; }
    bool newdcf() const { return newdcf_; }
    const std::string& isfilename() const { return isfilename_; }
    int ilfilenum() const { return ilfilenum_; }

    // ConsolePort
    std::string gyear() const override { return gyear_; }
    std::string titleText() const override { return title_text_; }
    std::optional<std::string> tdistcd() const override { return tdistcd_; }
    int enrLevel() const override { return ii_enrlevel_; }
    int casteId() const override { return ii_tcasteid_; }
    void setCasteId(int id) override { ii_tcasteid_ = id; }
    bool isChecked(std::string_view checkBox) const override;
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, const std::string& text) override;
    void setEnabled(std::string_view control, bool enabled) override;
    void setVisible(std::string_view control, bool visible) override;
    void addMessage(const std::string& line) override;
    rt::Transaction& newXportDb(const std::string& dbms, const std::string& database,
                                const std::string& dbparm) override;
    rt::Transaction* xportDb() override { return xport_db_.get(); }
    rt::Transaction& tranOrcl() override;
    rt::pipe::ErrorRows& errorRows() override { return errorRows_; }
    void showErrorRows() override;
    void clearErrorRows() override;
    void pipeError(int errVal, const std::string& errObject) override { wf_pipe_error(errVal, errObject); }
    std::vector<CreationFailure> createTables() override;
    void writeLog(const std::string& line) override;
    std::string logFault() override;
    void repaint() override;
    using QWidget::setEnabled;
    using QWidget::setVisible;

public:
    void reject() override; // the console closes through Exit only

private:
    void buildControls();
    void layoutControls();
    void connectControls();
    void fitErrorReason();
    void openEvent();
    void fillDistricts(rt::Transaction* t, bool afresh);
    void fillYears(rt::Transaction& t, const std::string& sql);
    void showRelease(int release);
    int testOlderRelease(rt::Transaction& t);
    int showFound(const ReleaseFound& found);
    QWidget* control(std::string_view name) const;

    rt::EventReceiver events_{this};

    // Instance variables.
    std::unique_ptr<rt::Transaction> xport_db_;
    Session session_;
    std::unique_ptr<rt::Transaction> noTranOrcl_; // stands in, unconnected, when none was given
    std::optional<std::string> tdistcd_;
    std::string title_text_, gyear_, isfilename_;
    std::string logOpenFault_; // why the log file of the last Proceed could not be opened
    bool newdcf_ = false;
    bool laidOut_ = true; // the message and error lists hold no row added since repaint() laid them out
    int ilfilenum_ = 0, ii_enrlevel_ = 0, ii_tcasteid_ = 0, iiprocess_ = 1;
    rt::pipe::ErrorRows errorRows_;

    // Controls, in the window's declaration order.
    QLabel* st_date;
    QPushButton* cb_setvar;
    QCheckBox *cbx_attendance, *cbx_enragebycaste, *cbx_suppvar;
    QComboBox* ddlb_enrlvl;
    QLabel* st_enrlvl;
    QCheckBox* cbx_shutdown;
    QLabel* st_pipe;
    QPushButton* cb_viewlog;
    QLabel *st_logfile, *st_dcfver, *st_11;
    QComboBox* ddlb_block;
    QLabel *st_12, *st_tot;
    QRadioButton* rb_append;
    QLabel *st_10, *st_9;
    QLineEdit* sle_dist;
    QLabel *st_8, *st_tblspace, *st_7a, *st_user, *st_7, *st_6, *st_5, *st_4, *st_1;
    QListWidget* lb_messages;
    QTableWidget* dw_error;
    QLabel *st_time, *st_error, *st_written, *st_read, *st_3, *st_blk;
    QComboBox* ddlb_blk;
    QLabel* st_mess;
    QLineEdit* sle_log;
    QLabel* st_dest;
    QLineEdit* sle_out;
    QLabel *st_src, *st_2, *st_1a;
    QPushButton *cb_ok, *cb_cancel;
    QGroupBox *gb_1, *gb_ts;
    QComboBox* ddlb_dcf;
    QLabel* p_1;
};

} // namespace console
