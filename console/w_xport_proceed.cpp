// w_xport's Proceed: the release test again, the confirmation, the log file and the transfer event;
// then what the transfer reads and writes of the window while it runs (ConsolePort).
#include "w_xport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

#include "log_file.h"
#include "pipe_error.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "runtime/pipeline/engine.h"
#include "runtime/script/window.h"
#include "w_xport_text.h"

namespace console {
namespace {

// The destination table of the definition stored under name; "" when no library holds a readable one.
std::string destinationTable(const std::string& name) {
    const std::string* text = rt::LibraryList::instance().findDefinition(name);
    rt::pipe::Definition d;
    std::string error;
    if (!text || !rt::pipe::parseDefinition(name, *text, d, error)) return {};
    return d.destinationTable;
}

} // namespace

void W_xport::cb_ok_clicked() {
    rt::dialogs().setBusy(true);
    int release = wf_test_database();
    if (release == 0) { // its box has said why; nothing runs on a file that cannot be read
        rt::dialogs().setBusy(false);
        return;
    }
    std::string dbver = std::string("C:\\Korel\\T4RXport\\T4RXport.Db Release ") + (release == 1 ? "1.2" : "2.0");
    std::string ddlbtext = s(ddlb_block->currentText());
    std::string tdistname = rt::mid(ddlbtext, 8);

    struct Dispatch {
        const char* question; // nullptr: no confirmation
        bool withFile;
        const char* event12;
        const char* event2010;
    };
    static const Dispatch table[] = {
        {"Are You sure to export data to intermediate database ?", true, "Ue_Upload_School_Data_ToDb_M",
         "Ue_Upload_Data_ToDb_2k6"},
        {"Are You sure to import data from intermediate database ?", true, "Ue_Download_School_Data_FromDb_M",
         "Ue_Download_Data_FromDb_2k6"},
        {"Are You sure to export village data to intermediate database ?", false, "Ue_Upload_Village_Data_ToDb_M",
         nullptr},
        {nullptr, false, "Ue_Download_Village_Data_FromDb_M", nullptr},
    };
    if (iiprocess_ < 1 || iiprocess_ > 4) {
        rt::dialogs().setBusy(false);
        return;
    }
    const Dispatch& d = table[iiprocess_ - 1];
    if (d.question) {
        std::string text = d.question;
        if (d.withFile) text += "\rFile = " + dbver;
        if (rt::messageBox(title_text_, text, rt::Icon::Question, rt::Buttons::YesNo, 1) != 1) {
            rt::dialogs().setBusy(false);
            return;
        }
    }
    cb_ok->setEnabled(false);
    cb_cancel->setEnabled(false);
    if (rb_append->isChecked()) {
        // Every run writes its failures to a log file of its own, the fixed-stage ones too.
        bool isExport = iiprocess_ == 1 || iiprocess_ == 3;
        TimePoint now = logNow();
        isfilename_ = logFileName(isExport, tdistname, now);
        logOpenFault_.clear();
        ilfilenum_ = fileOpenReplace(isfilename_, &logOpenFault_);
        if (ilfilenum_ > 0) {
            st_logfile->setText(q("Log file : " + isfilename_));
            cb_viewlog->setEnabled(true);
        } else {
            cb_viewlog->setEnabled(false);
            rt::messageBox("FileOpen : " + isfilename_ + std::to_string(ilfilenum_),
                           "Error in opening " + isfilename_ + "\n\n" + logOpenFault_);
        }
        const rt::SignOn& s = session_.signOn;
        for (const std::string& line : logHeader(isExport, now, s.user, s.connectString, dbver))
            fileWriteLine(ilfilenum_, line);
        triggerEvent(d.withFile && newdcf_ ? d.event2010 : d.event12);
    }
    cb_ok->setEnabled(true);
    cb_cancel->setEnabled(true);
    rt::dialogs().setBusy(false);
}

// ---- ConsolePort ----

QWidget* W_xport::control(std::string_view name) const {
    return findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool W_xport::isChecked(std::string_view name) const {
    auto* b = qobject_cast<QAbstractButton*>(control(name));
    return b && b->isChecked();
}

std::string W_xport::text(std::string_view name) const {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) return s(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return s(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return s(c->currentText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return s(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return s(g->title());
    return {};
}

void W_xport::setText(std::string_view name, const std::string& t) {
    QWidget* w = control(name);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q(t));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q(t));
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(c->findText(q(t)));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q(t));
}

void W_xport::setEnabled(std::string_view name, bool enabled) {
    if (QWidget* w = control(name)) w->setEnabled(enabled);
}

void W_xport::setVisible(std::string_view name, bool visible) {
    if (QWidget* w = control(name)) w->setVisible(visible);
}

// A run adds a table's line as the table ends: it shows at once, the operator's input still waiting.
void W_xport::addMessage(const std::string& line) {
    lb_messages->addItem(q(line));
    laidOut_ = false;
    repaint();
}

rt::Transaction& W_xport::newXportDb(const std::string& dbms, const std::string& database,
                                     const std::string& dbparm) {
    // The object replaced goes with its connection: an intermediate database file kept open by an
    // idle connection would hold the readers' lock against the next run's writes.
    xport_db_ = std::make_unique<rt::Transaction>();
    xport_db_->DBMS = dbms;
    xport_db_->Database = database;
    xport_db_->DBParm = dbparm;
    return *xport_db_;
}

rt::Transaction& W_xport::tranOrcl() { return *session_.tranOrcl; }

// Every refused row of the run with its table and reason; the values under the column names of
// their table, which head each group of rows from one start.
void W_xport::showErrorRows() {
    size_t width = 0, lines = 0;
    const std::vector<std::string>* group = nullptr;
    for (const rt::pipe::RefusedRow& row : errorRows_.rows) {
        const std::vector<std::string>* cols = row.columns.get();
        if (cols && cols != group) ++lines;
        group = cols;
        width = std::max({width, row.values.size(), cols ? cols->size() : 0});
        ++lines;
    }
    dw_error->clear();
    dw_error->setColumnCount(static_cast<int>(width) + 2);
    QStringList heads{"table", "reason"};
    for (size_t c = 0; c < width; ++c) heads << "";
    dw_error->setHorizontalHeaderLabels(heads);
    dw_error->setRowCount(static_cast<int>(lines));
    int line = 0;
    auto addLine = [&](const std::string& table, const std::string& reason, const std::vector<std::string>& values,
                       bool heading) {
        std::vector<std::string> cells{table, reason};
        cells.insert(cells.end(), values.begin(), values.end());
        for (size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            if (heading) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            dw_error->setItem(line, static_cast<int>(c), item);
        }
        ++line;
    };
    group = nullptr;
    for (const rt::pipe::RefusedRow& row : errorRows_.rows) {
        const std::vector<std::string>* cols = row.columns.get();
        if (cols && cols != group) addLine(row.table, "", *cols, true);
        group = cols;
        addLine(row.table, row.reason, row.values, false);
    }
    dw_error->setVisible(true);
    laidOut_ = false;
}

void W_xport::clearErrorRows() {
    errorRows_.clear();
    dw_error->clearContents();
    dw_error->setRowCount(0);
    dw_error->setVisible(false);
}

void W_xport::writeLog(const std::string& line) { fileWriteLine(ilfilenum_, line); }

std::string W_xport::logFault() {
    if (isfilename_.empty()) return {}; // no Proceed has opened a log yet
    std::string reason = ilfilenum_ > 0 ? fileFault(ilfilenum_) : logOpenFault_;
    return reason.empty() ? std::string() : logFaultText(isfilename_, reason);
}

// Every window paints what changed or was uncovered; the operator's input waits for the run's end.
// Item views lay out new rows on a timer, and this painting leaves timers for later: the lists are
// laid out here, once after each change, so that their rows show during a run.
void W_xport::repaint() {
    if (!laidOut_) {
        lb_messages->doItemsLayout();
        dw_error->doItemsLayout();
        laidOut_ = true;
    }
    rt::paintWindows();
}

// A missing table is named in the box, so that the operator knows which one the server lacks.
void W_xport::wf_pipe_error(std::optional<int> err_val, const std::string& err_object) {
    std::string table = err_val == rt::pipe::kTableDoesNotExist ? destinationTable(err_object) : std::string();
    rt::messageBox(pipeErrorTitle(title_text_), pipeErrorMessage(err_val, err_object, table));
}

} // namespace console
