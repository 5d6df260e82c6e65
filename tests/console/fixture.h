#pragma once
// Small state and intermediate databases for the console's tests, and a console opened on them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/log_file.h"
#include "console/w_xport.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "support/testdb.h"

namespace fx {

// The state server: three districts of state "23" (2301 East, 2302 West, 2303 North), school rows
// of the years 2008-09 to 2010-11, village years 2004-05 and 2005-06, the user SCOTT on USERS_TS.
void makeState(rt::Transaction& t);
// The intermediate database: Korel_District (with DistVar1 for release 2010), Korel_KeyVar,
// Korel_Master, Korel_VilMaster with rows like the state's.
void makeIntermediate(bool release2010);
// Statements on the intermediate database (a new connection, committed).
void execIntermediate(const std::string& script);
// The first column of each row a query returns on the intermediate database.
std::vector<std::string> queryIntermediate(const std::string& sql);
// Makes the intermediate data source unreachable (its file cannot be opened).
void breakIntermediate();

std::vector<std::string> items(QWidget& w, const char* combo);

// The log clock of the console's tests: 5 January 2011, 09:07 local time.
console::TimePoint jan5();
// The "C:\" folder of the program's settings, where its log files go.
const std::string& driveC();
// The whole of a file, byte for byte ("" when it cannot be read).
std::string fileText(const std::string& path);

// Base of the console tests: scripted dialogs, tran_orcl on a state target, the sign-on values.
class ConsoleTest : public ::testing::Test {
protected:
    void setUpState(const testdb::StateDatabase& target);
    void TearDown() override;
    // Opens the console in a mode (not modal: shown, the posted start-up event run).
    std::unique_ptr<console::W_xport> open(int mode);
    // What the console is given as it opens: tran_orcl, signOn and the date stamp.
    console::Session session();
    // Chooses an item of a list as the operator does (the selection event runs).
    static void choose(QWidget& w, const char* combo, const std::string& item);
    // A library of the test's own on the library list (transfer events, windows...).
    rt::Library& testLibrary();

    rt::ScriptedDialogs dialogs;
    std::shared_ptr<rt::Library> lib;
    // The application's transaction and the values typed at sign-on.
    std::unique_ptr<rt::Transaction> tran_orcl;
    rt::SignOn signOn;
};

// Base of the tests of real transfers: a generated state of a few schools and the years given
// (statedata) on a state target, and the intermediate database as the template makes it. The
// stored definitions and the transfer events are the test's to put on its library.
class RealStateTest : public ConsoleTest {
protected:
    void setUpRealState(const testdb::StateDatabase& target, const std::vector<std::string>& years, int schools = 4);
};

class StateTest : public ConsoleTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override { setUpState(GetParam()); }
};

} // namespace fx
