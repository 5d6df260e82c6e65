// w_xport's start: the open event, the start-up event (the user, the state, the years) and the
// release test of the intermediate database, which Proceed runs again.
#include "w_xport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "create_tables.h"
#include "intermediate_db.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/window.h"
#include "w_xport_text.h"

namespace console {
namespace {

// The texts of the modes: title_text and the two captions (empty: the design text stays).
struct Mode {
    const char* title;
    const char* src;
    const char* dest;
};
const Mode* modeOf(int process) {
    static const Mode modes[] = {
        {"Export School and Village data", nullptr, nullptr},
        {"Import School and Village data", "De&stination database", "Source &database"},
        {"Export Village data", nullptr, nullptr},
        {"Import Village data", "De&stination database", "Source &database"},
    };
    return process >= 1 && process <= 4 ? &modes[process - 1] : nullptr;
}

} // namespace

// The open event: the mode, the title and the captions, then the start-up event is posted so that
// the window is on the screen before any database work begins.
void W_xport::openEvent() {
    adjustSize(); // the size the layout gives the window, which it shows with: centre that
    rt::callWindowFunction("f_center_screen", *this);
    iiprocess_ = static_cast<int>(rt::message().DoubleParm);
    if (const Mode* m = modeOf(iiprocess_)) {
        title_text_ = m->title;
        if (m->src) st_src->setText(m->src);
        if (m->dest) st_dest->setText(m->dest);
    }
    setWindowTitle(q(title_text_));
    st_1a->setText(q(title_text_));
    st_date->setText(q(session_.dateModified));
    sle_out->setText(q(session_.signOn.user + "'s database"));
    events_.postEvent("Ue_PostOpen");
}

// The years listed, none chosen: the operator's first act is to choose one, with the list's own
// keys too (the first Down chooses the first year, even in a list of one).
void W_xport::fillYears(rt::Transaction& t, const std::string& sql) {
    const int current = ddlb_blk->currentIndex();
    for (const std::string& y : fetchColumn(t, sql)) ddlb_blk->addItem(q(y));
    ddlb_blk->setCurrentIndex(current);
    ddlb_blk->setFocus();
}

long W_xport::ue_postopen() {
    const std::string& usr_name = session_.signOn.user;
    rt::Transaction& orcl = tranOrcl();
    st_user->setText(q(rt::upper(usr_name)));
    std::vector<rt::Value> tblspname;
    orcl.selectInto("SELECT Default_TableSpace FROM Dba_Users WHERE UserName = Upper(:usr_name)",
                    {rt::Value(usr_name)}, tblspname);
    st_tblspace->setText(q(rt::upper(orcl.SQLCode == 0 && !tblspname.empty() ? tblspname[0].text() : "")));

    // A file that cannot be read is shown as no release: its box names the reason and Proceed,
    // which tests the file again, refuses to run on it.
    const int release = wf_test_database();

    std::string tstcd;
    auto stateInto = [&](rt::Transaction& t, const char* sql) {
        std::vector<rt::Value> row;
        t.selectInto(sql, {}, row);
        if (t.SQLCode != 0) return;
        if (row.size() > 0) sle_dist->setText(q(row[0].text()));
        if (row.size() > 1) tstcd = row[1].text();
    };
    const char* failure = "Unable to connect to source database.  Terminating merge data process.";
    switch (iiprocess_) {
    case 1:
        stateInto(orcl, "Select Distinct Upper ( StatName ) ,SubStr ( DistCd ,1 ,2 ) From Korel_District Where RowNum =1");
        fillYears(orcl, "Select Distinct Ac_Year From Korel_KeyVar Order By Ac_Year Desc");
        break;
    case 2: {
        rt::Transaction& x = newXportDb(rt::kOdbcDbms, kImportDatabase, kIntermediateDbParm);
        if (!connectIntermediate(*this, x, failure)) return 1;
        // A table or column the file could not be given is listed as a run lists it; a file of
        // release 1.2 has no table of the 2006 format to add columns to.
        for (const CreationFailure& f : wf_create_tables_new())
            if (!(f.noTable && release == 1))
                for (const std::string& line : creationFailureLines(f)) addMessage(line);
        stateInto(x, "Select Distinct Upper ( StatName ) ,SubStr ( DistCd ,1 ,2 ) From Korel_District");
        fillYears(x, "Select Distinct Ac_Year From Korel_KeyVar");
        break;
    }
    case 3:
        stateInto(orcl, "Select Distinct Upper ( StatName ) From Korel_District Where RowNum =1");
        fillYears(orcl, "Select Distinct Ac_Year From Korel_VilMaster");
        break;
    case 4: {
        rt::Transaction xportvil_db;
        setIntermediateProperties(xportvil_db, kImportDatabase);
        if (!connectIntermediate(*this, xportvil_db, failure)) return 1;
        stateInto(xportvil_db, "Select Distinct Upper ( StatName ) From Korel_District");
        if (xportvil_db.SQLCode != 0) rt::messageBox("Error in declare", xportvil_db.SQLErrText);
        fillYears(xportvil_db, "Select Distinct Ac_Year From Korel_VilMaster");
        break;
    }
    default:
        break;
    }
    ddlb_enrlvl->setCurrentIndex(1);
    ddlb_enrlvl_selectionchanged();
    // No format is chosen while the file could not be read: there is nothing to warn of yet.
    if (ddlb_dcf->currentIndex() >= 0) ddlb_dcf_selectionchanged();
    if (tstcd == "23") cbx_attendance->setChecked(true);
    return 1;
}

int W_xport::wf_test_database() {
    rt::dialogs().setBusy(true);
    // The test connection is closed when the test is over: an idle connection to the file would
    // keep a reader's lock on it.
    rt::Transaction testxport_db;
    setIntermediateProperties(testxport_db, kReleaseTestDatabase);
    st_mess->setText("Connecting to intermediate database");
    ReleaseFound found =
        testRelease(testxport_db, kReleaseProbe, [this] { st_mess->setText("Checking version of intermediate database"); });
    st_mess->setText("");
    rt::dialogs().setBusy(false);
    return showFound(found);
}

// The caption and the format of a release; the format's event sets newdcf.
void W_xport::showRelease(int release) {
    st_3->setText(release == 1 ? "(using intermediate database Rel. 1.2) " : "(using intermediate database Rel. 2010) ");
    ddlb_dcf->setCurrentIndex(release == 1 ? 0 : 1);
    ddlb_dcf_selectionchanged();
}

// What a release test found, on the console: the release in the caption and the format, or the
// box with the reason for a file that could not be read (the caption and format left as they are).
int W_xport::showFound(const ReleaseFound& found) {
    if (!found.readable()) {
        showUnreadable(found);
        return 0;
    }
    showRelease(found.release);
    return found.release;
}

// The same test against an older intermediate database or the state's server, by the column itself,
// with no pointer and no status text.
int W_xport::testOlderRelease(rt::Transaction& t) {
    return showFound(testRelease(t, "Select DistVar1 From Vanu2k_District"));
}

int W_xport::wf_test_database_db() {
    rt::Transaction testxport_db;
    testxport_db.DBMS = rt::kOdbcDbms;
    testxport_db.Database = "\\Vanu2001\\VanuXprt\\VanuXprt.Db";
    testxport_db.DBParm = "Connectstring='DSN=VanuXprt'";
    return testOlderRelease(testxport_db);
}

int W_xport::wf_test_database_ora() {
    rt::Transaction testxport_ora;
    testxport_ora.DBMS = rt::kOracleDbms;
    rt::setLogonProperties(testxport_ora, session_.signOn);
    return testOlderRelease(testxport_ora);
}

} // namespace console
