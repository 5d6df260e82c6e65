#pragma once
// A small intermediate database for the refresh window's tests, and the window opened on it. The
// file is made as a site gets it: the demo's tool makes it (t4rx-makedb --intermediate) and the
// console adds the tables it creates on an export.
//   Korel_District: 0901 East, 0902 West, 0903 North (release 2010: the template's DistVar1).
//   Korel_KeyVar, Korel_Teacher: schools of 0901 in 2009-10 and 2010-11, of 0902 in 2010-11;
//     none of 0903.
//   Every other table of the file, each with two rows.
// An older file holds besides the tables of the older layout: Korel_EnrolAge2 with two rows, and
// the Vanu2k_ tables, each yearly table with kYearlyRows, each code table with kCodeRows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "refresh/w_delete.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"

namespace rfx {

// "SchCode/Ac_Year" of the rows of every yearly Vanu2k_ table.
extern const std::vector<std::string> kYearlyRows;
// The codes in every Vanu2k_ code table.
extern const std::vector<std::string> kCodeRows;
// The 47 tables the refresh empties, "Korel_" + suffix.
std::vector<std::string> emptiedTables();
// The eighteen Vanu2k_ tables and their code columns, yearly tables first.
std::vector<std::pair<std::string, std::string>> vanu2kTables();

// Builds the fixture's intermediate database anew: a file the program made, or an older file.
enum class File { ProgramMade, Older };
void makeIntermediate(File file = File::Older);
// The tables of the file, in lower case.
std::vector<std::string> fileTables();
// Statements on the intermediate database (a new connection, committed).
void execIntermediate(const std::string& script);
// The first column of each row a query returns (a new connection, closed at once).
std::vector<std::string> query(const std::string& sql);
// Rows of every table of the file, by table name.
std::map<std::string, long> rowCounts();
// Makes the intermediate data source unreachable (its file cannot be opened).
void breakIntermediate();

class RefreshTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window, shown and its post-open event run (not modal: the test goes on).
    std::unique_ptr<refresh::w_delete> open();
    // Chooses an item of a list as the operator does (the selection event runs).
    static void choose(QWidget& w, const char* combo, const std::string& item);
    static std::string text(QWidget& w, const char* control);
    static std::vector<std::string> items(QWidget& w, const char* control);
    // Presses Delete with the given answers to the questions.
    void pressDelete(QWidget& w, std::initializer_list<int> answers);

    rt::ScriptedDialogs dlg;
    std::shared_ptr<rt::Library> lib;
};

} // namespace rfx
