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
    std::vector<std::string> errorTables() const;

    std::string gyear() const override { return year; }
    std::string titleText() const override { return title; }
    std::optional<std::string> tdistcd() const override { return district; }
    int enrLevel() const override { return level; }
    int casteId() const override { return caste; }
    void setCasteId(int id) override { caste = id; }

    bool isChecked(std::string_view box) const override { return ticked.count(std::string(box)) > 0; }
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, const std::string& t) override;
    void setEnabled(std::string_view control, bool on) override { enabledHistory.emplace_back(control, on); }
    void setVisible(std::string_view control, bool on) override;
    void addMessage(const std::string& line) override {
        messages.push_back(line);
        writes.push_back("list " + line);
    }

    rt::Transaction& newXportDb(const std::string& dbms, const std::string& database,
                                const std::string& dbparm) override;
    rt::Transaction* xportDb() override { return xportDbs.empty() ? nullptr : xportDbs.back().get(); }
    rt::Transaction& tranOrcl() override { return *orcl; }

    rt::pipe::ErrorRows& errorRows() override { return errors; }
    void showErrorRows() override { shown.insert("dw_error"); }
    void clearErrorRows() override;
    void pipeError(int errVal, const std::string& errObject) override { pipeErrors.emplace_back(errVal, errObject); }
    std::vector<console::CreationFailure> createTables() override;
    void writeLog(const std::string& line) override {
        log.push_back(line);
        writes.push_back("log " + line);
    }
    std::string logFault() override { return logFaultSays; }
    void repaint() override;

    // The Enabled states a control was given, in order.
    std::vector<bool> enabling(std::string_view control) const {
        std::vector<bool> out;
        for (const auto& [c, on] : enabledHistory)
            if (c == control) out.push_back(on);
        return out;
    }

    // The texts a control was given, in order.
    std::vector<std::string> history(std::string_view control) const;
};

// A console of the table-driven transfers for one run over all districts with every optional group
// ticked, in the mode of the direction, that creates the newer tables as the console does.
std::unique_ptr<RecordingConsole> allDistrictsConsole(rt::Transaction& orcl, const std::string& year, bool isExport);
