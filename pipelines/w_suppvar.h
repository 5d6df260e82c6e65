#pragma once
// w_suppvar: switches the state-defined supplementary variables of one academic year on or off on
// the state's server (KOREL_SUPPVAR.VISIBLE_YN 1 on, 2 off). A window of the pipeline library; it
// reaches the main library's tran_orcl and f_center_screen by name through the library list.
// GUI thread only.
#include <QDialog>

#include <string>
#include <vector>

#include "runtime/script/events.h"
#include "runtime/data/transaction.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace rt {
class Library;
}

namespace pp2k {

// dw_settings_supvar09: the year's variables of KOREL_SUPPVAR in a grid; Visible Yn takes input.
class SuppVarGrid : public QWidget {
public:
    explicit SuppVarGrid(QWidget* parent = nullptr);
    void setTransObject(rt::Transaction* t) { trans_ = t; }
    // Retrieve(TYear): the rows shown; -1 when the retrieval failed (the grid is then empty).
    long retrieve(const std::string& year);
    // Update: writes the changed VISIBLE_YN of each changed row; 1 when all were written, else -1.
    int update();
    QTableWidget* table() const { return table_; }

private:
    struct Row {
        std::vector<rt::Value> values; // the ten columns of the retrieval
        bool changed = false;
    };
    void fitColumns();
    void show(int r);
    void edited(QTableWidgetItem* item);

    rt::Transaction* trans_ = nullptr;
    QLabel* header_;
    QTableWidget* table_;
    std::vector<Row> rows_;
    bool filling_ = false;
};

class W_suppvar : public QDialog {
public:
    explicit W_suppvar(QWidget* parent = nullptr);

    long ue_postopen();
    void ddlb_blk_selectionchanged();
    void ddlb_selectcbx_selectionchanged();
    void cb_save_clicked();
    void cb_cancel_clicked();

private:
    rt::Transaction* tranOrcl() const;

    rt::EventReceiver events_{this};
    QLabel *st_2, *st_1;
    QComboBox *ddlb_blk, *ddlb_selectcbx;
    QPushButton *cb_cancel, *cb_save;
    SuppVarGrid* dw_suppvar;
    QLabel* p_1;
};

// Puts the window "w_suppvar" on the pipeline library.
void registerSuppVar(rt::Library& lib);

} // namespace pp2k
