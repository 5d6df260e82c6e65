/*
 * Plays the console for tests without a window: what is written to a control is stored under the
 * control's name, and optional callbacks let a test act at that moment. For each control, texts
 * holds the latest value while textHistory keeps the whole sequence in order. Visibility is simply
 * membership in shown.
 */
#include "recording_console.h"

std::vector<std::string> RecordingConsole::errorTables() const {
    std::vector<std::string> out;
    for (const rt::pipe::RefusedRow& r : errors.rows) out.push_back(r.table);
    return out;
}

std::string RecordingConsole::text(std::string_view control) const {
    // Looks up without inserting, so a control never written reads as empty.
    auto it = texts.find(control);
    return it == texts.end() ? std::string() : it->second;
}

void RecordingConsole::setText(std::string_view control, const std::string& t) {
    texts[std::string(control)] = t;
    textHistory.emplace_back(std::string(control), t);
    // Called after storing, so a callback that reads text() gets the new value.
    if (onText) onText(control, t);
}

void RecordingConsole::setVisible(std::string_view control, bool on) {
    if (on) shown.insert(std::string(control));
    else shown.erase(std::string(control));
}

rt::Transaction& RecordingConsole::newXportDb(const std::string& dbms, const std::string& database,
                                              const std::string& dbparm) {
    auto t = std::make_unique<rt::Transaction>();
    t->DBMS = dbms;
    t->Database = database;
    t->DBParm = dbparm;
    // The list owns each connection through a pointer, so references returned earlier stay valid
    // as it grows.
    xportDbs.push_back(std::move(t));
    return *xportDbs.back();
}

void RecordingConsole::clearErrorRows() {
    errors.clear();
    shown.erase("dw_error");
}

std::vector<console::CreationFailure> RecordingConsole::createTables() {
    ++createTablesCalls;
    return onCreateTables ? onCreateTables(*xportDb()) : std::vector<console::CreationFailure>{};
}

void RecordingConsole::repaint() {
    if (onRepaint) onRepaint();
}

std::vector<std::string> RecordingConsole::history(std::string_view control) const {
    std::vector<std::string> out;
    for (const auto& [c, t] : textHistory)
        if (c == control) out.push_back(t);
    return out;
}

std::unique_ptr<RecordingConsole> allDistrictsConsole(rt::Transaction& orcl, const std::string& year, bool isExport) {
    auto c = std::make_unique<RecordingConsole>();
    // Only the address is kept: orcl must outlive the console.
    c->orcl = &orcl;
    c->year = year;
    c->title = isExport ? "Export School and Village data" : "Import School and Village data";
    c->texts["ddlb_block"] = "0000 - All Districts";
    c->ticked = {"cbx_enragebycaste", "cbx_suppvar", "cbx_attendance"};
    c->onCreateTables = [](rt::Transaction& x) { return console::createTables(x); };
    return c;
}
