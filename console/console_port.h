#pragma once
// What a transfer reads and writes of the console window w_xport. The transfers are plain classes
// that run inside an event of the console; the window implements this interface over its controls,
// and tests implement it with a recording double. Controls are named as the window names them
// (st_mess, st_tot, st_pipe, st_read, st_written, st_error, st_time, ddlb_block, cbx_shutdown...).
// GUI thread only.
#include <optional>
#include <string>
#include <string_view>

#include "console/create_tables.h"
#include "runtime/pipeline/engine.h"
#include "runtime/data/transaction.h"

namespace console {

class ConsolePort {
public:
    virtual ~ConsolePort() = default;

    // Console state.
    virtual std::string gyear() const = 0;                   // the chosen academic year
    virtual std::string titleText() const = 0;               // title_text
    virtual std::optional<std::string> tdistcd() const = 0;  // district code; nullopt = all districts
    virtual int enrLevel() const = 0;                        // ii_enrlevel: 1 classes 1-8, 2 classes 1-12
    virtual int casteId() const = 0;                         // ii_tcasteid
    virtual void setCasteId(int id) = 0;

    // Controls by name.
    virtual bool isChecked(std::string_view checkBox) const = 0;
    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, const std::string& text) = 0;
    virtual void setEnabled(std::string_view control, bool enabled) = 0;
    virtual void setVisible(std::string_view control, bool visible) = 0;
    virtual void addMessage(const std::string& line) = 0; // a line at the end of lb_messages

    // xport_db: a new transaction object, not yet connected (DBMS, Database, DBParm as given).
    virtual rt::Transaction& newXportDb(const std::string& dbms, const std::string& database,
                                        const std::string& dbparm) = 0;
    virtual rt::Transaction* xportDb() = 0;
    // The state's server: the global tran_orcl.
    virtual rt::Transaction& tranOrcl() = 0;

    // dw_error: the rows the destination refused, every start of a run adding its own; shown when
    // it holds rows. A run empties and hides it before its first start.
    virtual rt::pipe::ErrorRows& errorRows() = 0;
    virtual void showErrorRows() = 0;
    virtual void clearErrorRows() = 0;

    // wf_pipe_error(err_val, err_object): the box that explains a failed Start.
    virtual void pipeError(int errVal, const std::string& errObject) = 0;
    // The creation of the newer tables in the intermediate database (on xport_db); the statements
    // that failed other than for their change being there already.
    virtual std::vector<CreationFailure> createTables() = 0;
    // A line written to the open log file (ilfilenum); CR LF is added.
    virtual void writeLog(const std::string& line) = 0;
    // "" when the run's log file holds every line written to it so far; otherwise the sentence that
    // says which file could not be opened or written, and why (console::logFaultText).
    virtual std::string logFault() = 0;
    // Lets the window repaint while a long copy runs (paint events only, no user input).
    virtual void repaint() = 0;
};

// A transfer: an event of the console that Proceed triggers by name.
using TransferEvent = void (*)(ConsolePort& console);

} // namespace console
