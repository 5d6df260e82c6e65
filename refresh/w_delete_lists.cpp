// w_delete's start and the operator's choices: the release and the districts of the file, the
// years of a district, the counts of a year.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "w_delete.h"
#include "w_delete_text.h"

namespace refresh {
namespace {

// A sorted list keeps its items in ascending order of the text, whatever the order of insertion.
void addSorted(QComboBox* c, const QString& item) {
    int i = 0;
    while (i < c->count() && c->itemText(i) < item) ++i;
    int current = c->currentIndex();
    c->insertItem(i, item);
    c->setCurrentIndex(current < 0 ? -1 : (current >= i ? current + 1 : current)); // adding selects nothing
}

// The district code as a host value: null ("0000 - All Districts") matches every code through Nvl.
rt::Value codeValue(const std::optional<std::string>& iblkcd) { return iblkcd ? rt::Value(*iblkcd) : rt::Value(); }

} // namespace

long w_delete::ue_postopen() {
    testxport_db_ = std::make_unique<rt::Transaction>();
    rt::Transaction& t = *testxport_db_;
    console::setIntermediateProperties(t, console::kReleaseTestDatabase);
    console::ReleaseFound found = console::testRelease(t);
    if (!found.readable()) { // no release shown and no district to choose: nothing runs on the file
        console::showUnreadable(found);
        unreadable_ = found;
        return 1;
    }
    unreadable_.reset();
    st_dbver->setText(found.release == 1 ? " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 1.2"
                                         : " C:\\Korel\\T4RXport\\T4RXport.Db Rel. 2.0");

    rt::dialogs().setBusy(true);
    setStatus("Retreving District Info...");
    int count = 0;
    rt::Cursor dname_cur(t, "Select DistCD ,DistName From Korel_District");
    dname_cur.open();
    std::vector<rt::Value> row;
    for (dname_cur.fetch(row); t.SQLCode == 0; dname_cur.fetch(row)) {
        addSorted(ddlb_dist, q((row.size() > 0 ? row[0].text() : "") + " - " + (row.size() > 1 ? row[1].text() : "")));
        ++count;
    }
    dname_cur.close();
    setStatus(std::to_string(count) + " District(s) fetched successfully");
    rt::dialogs().setBusy(false);
    return 1;
}

void w_delete::chooseFirstReason() {
    cb_ok->setEnabled(true);
    ddlb_remark->setFocus();
    ddlb_remark->setCurrentIndex(0);
}

void w_delete::ddlb_dist_selectionchanged() {
    std::string item = rt::trim(s(ddlb_dist->currentText()));
    iblkcd_ = rt::left(item, 4);
    ddlb_yr->clear();
    rt::dialogs().setBusy(true);
    setStatus("Retreving Years...");
    if (*iblkcd_ == "0000") {
        iblkcd_.reset();
        setStatus("Select reason for deleting district");
        rt::dialogs().setBusy(false);
        chooseFirstReason();
        return;
    }
    rt::Transaction& t = transaction();
    int count = 0;
    rt::Cursor yr_cur(t, "Select Distinct Ac_Year From Korel_KeyVar Where DistCd Like Nvl ( :iblkcd ,'%' )");
    yr_cur.open({codeValue(iblkcd_)});
    std::vector<rt::Value> row;
    for (yr_cur.fetch(row); t.SQLCode == 0; yr_cur.fetch(row)) {
        addSorted(ddlb_yr, q(row.empty() ? std::string() : row[0].text()));
        ++count;
    }
    yr_cur.close();
    cb_ok->setEnabled(false);
    setStatus(std::to_string(count) + " Academic year(s) fetched successfully");
    ddlb_yr->setFocus();
    rt::dialogs().setBusy(false);
}

void w_delete::ddlb_yr_selectionchanged() {
    setStatus("Retrieving total information...");
    tyear_ = rt::trim(s(ddlb_yr->currentText()));
    rt::dialogs().setBusy(true);
    rt::Transaction& t = transaction();
    // A count that fails leaves its boxes as they were.
    std::vector<rt::Value> totals;
    t.selectInto("Select Count ( Distinct VilCd ) ,Count ( SchCd ) From Korel_KeyVar "
                 "Where DistCd Like Nvl ( :iblkcd ,'%' ) And Ac_Year = :tyear",
                 {codeValue(iblkcd_), rt::Value(tyear_)}, totals);
    if (totals.size() == 2) {
        st_vil->setText(q(totals[0].text()));
        st_sch->setText(q(totals[1].text()));
    }
    setStatus("Retrieving teachers information...");
    std::vector<rt::Value> teachers;
    t.selectInto("Select Count ( * ) From Korel_Teacher "
                 "Where SubStr ( SchCd ,1 ,4 ) Like Nvl ( :iblkcd ,'%' ) And Ac_Year = :tyear",
                 {codeValue(iblkcd_), rt::Value(tyear_)}, teachers);
    if (teachers.size() == 1) st_tch->setText(q(teachers[0].text()));
    setStatus("Select reason for deleting district");
    rt::dialogs().setBusy(false);
    chooseFirstReason();
}

} // namespace refresh
