#pragma once
// A console double for the transfers: holds the state a transfer reads, records everything it
// writes (every text of every control in order, the message list, the log file, the error boxes)
// and keeps each xport_db it was asked for, as the console does.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console_port.h"
#include "console/create_tables.h"

class RecordingConsole : public console::ConsolePort {
public:
    // State the transfer reads.
    std::string year = "2009-10";
    std::string title = "Export School and Village data";
    std::optional<std::string> district;  // nullopt: all districts
    int level = 2;
    std::set<std::string> ticked;         // check boxes that are ticked
    rt::Transaction* orcl = nullptr;
    std::function<std::vector<console::CreationFailure>(rt::Transaction&)> onCreateTables;
    std::string logFaultSays; // what logFault() answers: "" for a log that took every line
    // Called on every text a control is given, and on every repaint (after each block of rows).
    std::function<void(std::string_view control, const std::string& text)> onText;
    std::function<void()> onRepaint;

    // What it wrote.
    int caste = -1;
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::pair<std::string, std::string>> textHistory;
    std::vector<std::pair<std::string, bool>> enabledHistory; // every Enabled given, in order
    std::set<std::string, std::less<>> shown;
    std::vector<std::string> messages;
    std::vector<std::string> log;
    std::vector<std::string> writes; // "log " / "list " and the line, in the order they were written
    std::vector<std::pair<int, std::string>> pipeErrors;
    std::vector<std::unique_ptr<rt::Transaction>> xportDbs;
    rt::pipe::ErrorRows errors;
    int createTablesCalls = 0;

    // The table of each refused row, in order.
    std::vector<std::string> errorTables() const {
        std::vector<std::string> out;
        for (const rt::pipe::RefusedRow& r : errors.rows) out.push_back(r.table);
        return out;
    }

    std::string gyear() const override { return year; }
    std::string titleText() const override { return title; }
    std::optional<std::string> tdistcd() const override { return district; }
    int enrLevel() const override { return level; }
    int casteId() const override { return caste; }
    void setCasteId(int id) override { caste = id; }

    bool isChecked(std::string_view box) const override { return ticked.count(std::string(box)) > 0; }
    std::string text(std::string_view control) const override {
        auto it = texts.find(control);
        return it == texts.end() ? std::string() : it->second;
    }
    void setText(std::string_view control, const std::string& t) override {
        texts[std::string(control)] = t;
        textHistory.emplace_back(std::string(control), t);
        if (onText) onText(control, t);
    }
    void setEnabled(std::string_view control, bool on) override { enabledHistory.emplace_back(control, on); }
    void setVisible(std::string_view control, bool on) override {
        if (on) shown.insert(std::string(control));
        else shown.erase(std::string(control));
    }
    void addMessage(const std::string& line) override {
        messages.push_back(line);
        writes.push_back("list " + line);
    }

    rt::Transaction& newXportDb(const std::string& dbms, const std::string& database,
                                const std::string& dbparm) override {
        auto t = std::make_unique<rt::Transaction>();
        t->DBMS = dbms;
        t->Database = database;
        t->DBParm = dbparm;
        xportDbs.push_back(std::move(t));
        return *xportDbs.back();
    }
    rt::Transaction* xportDb() override { return xportDbs.empty() ? nullptr : xportDbs.back().get(); }
    rt::Transaction& tranOrcl() override { return *orcl; }

    rt::pipe::ErrorRows& errorRows() override { return errors; }
    void showErrorRows() override { shown.insert("dw_error"); }
    void clearErrorRows() override {
        errors.clear();
        shown.erase("dw_error");
    }
    void pipeError(int errVal, const std::string& errObject) override { pipeErrors.emplace_back(errVal, errObject); }
    std::vector<console::CreationFailure> createTables() override {
        ++createTablesCalls;
        return onCreateTables ? onCreateTables(*xportDb()) : std::vector<console::CreationFailure>{};
    }
    void writeLog(const std::string& line) override {
        log.push_back(line);
        writes.push_back("log " + line);
    }
    std::string logFault() override { return logFaultSays; }
    void repaint() override {
        if (onRepaint) onRepaint();
    }

    // The Enabled states a control was given, in order.
    std::vector<bool> enabling(std::string_view control) const {
        std::vector<bool> out;
        for (const auto& [c, on] : enabledHistory)
            if (c == control) out.push_back(on);
        return out;
    }

    // The texts a control was given, in order.
    std::vector<std::string> history(std::string_view control) const {
        std::vector<std::string> out;
        for (const auto& [c, t] : textHistory)
            if (c == control) out.push_back(t);
        return out;
    }
};

// A console of the table-driven transfers for one run over all districts with every optional group
// ticked, in the mode of the direction, that creates the newer tables as the console does.
inline std::unique_ptr<RecordingConsole> allDistrictsConsole(rt::Transaction& orcl, const std::string& year,
                                                            bool isExport) {
    auto c = std::make_unique<RecordingConsole>();
    c->orcl = &orcl;
    c->year = year;
    c->title = isExport ? "Export School and Village data" : "Import School and Village data";
    c->texts["ddlb_block"] = "0000 - All Districts";
    c->ticked = {"cbx_enragebycaste", "cbx_suppvar", "cbx_attendance"};
    c->onCreateTables = [](rt::Transaction& x) { return console::createTables(x); };
    return c;
}

