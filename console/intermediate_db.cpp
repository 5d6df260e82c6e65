/*
 * Sets up and connects transactions on the intermediate database, tells the release of its file by
 * a probe statement, and reads short lists from it. The properties have to be set before
 * connectIntermediate or testRelease connects. Results travel through the transaction's SQLCode
 * and SQLErrText, which the next call on it may replace, so they are read straight after the step
 * they belong to.
 */
#include "intermediate_db.h"

#include "console_port.h"
#include "runtime/script/dialogs.h"

namespace console {

void setIntermediateProperties(rt::Transaction& t, const std::string& database) {
    t.DBMS = rt::kOdbcDbms;
    t.Database = database;
    t.DBParm = kIntermediateDbParm;
}

bool connectIntermediate(ConsolePort& console, rt::Transaction& t, std::string_view failure) {
    t.connect();
    if (t.SQLCode == 0) return true;
    // Set before the box opens, so the status is already right while the box waits for its answer.
    console.setText("st_mess", "Destination connection failed");
    std::string text(failure);
    if (!t.SQLErrText.empty()) text += "\n\n" + t.SQLErrText; // a file that is not there names its path
    rt::messageBox(console.titleText(), text);
    return false;
}

namespace {

// The file answered and the statement failed on what the file holds: a table or column it lacks.
bool failedOnTheFilesShape(const rt::Transaction& t) {
    rt::Fault f = t.lastFailure();
    return f == rt::Fault::MissingObject || f == rt::Fault::MissingKey;
}

} // namespace

ReleaseFound testRelease(rt::Transaction& t, std::string_view probe, const std::function<void()>& connected) {
    ReleaseFound found;
    t.connect();
    if (t.SQLCode != 0) {
        found.reason = t.SQLErrText;
        return found;
    }
    if (connected) connected();
    // Only the first row is fetched: what the column holds, and in how many rows, says nothing of
    // the release, its presence does.
    rt::Cursor probeCursor(t, std::string(probe));
    probeCursor.open();
    // A probe that failed to open is not fetched, so the code of the open is the one kept below.
    if (t.SQLCode == 0) {
        std::vector<rt::Value> row;
        probeCursor.fetch(row);
    }
    found.probeCode = t.SQLCode;
    probeCursor.close();
    // 100, no row, counts as success too: the statement was accepted, so the column exists.
    if (t.SQLCode >= 0) found.release = 2;
    else if (failedOnTheFilesShape(t)) found.release = 1;
    else found.reason = t.SQLErrText;
    return found;
}

void showUnreadable(const ReleaseFound& found) {
    std::string text = "Unable to connect to source database. Terminating data processing.";
    if (!found.reason.empty()) text += "\n\n" + found.reason;
    rt::messageBox("Test Database", text);
}

std::vector<std::string> fetchColumn(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in) {
    std::vector<std::string> out;
    rt::Cursor c(t, sql);
    c.open(in);
    std::vector<rt::Value> row;
    // Any code other than 0 ends the list, and the items read so far are returned. A row without
    // values adds an empty string, so the item count stays the row count.
    for (c.fetch(row); t.SQLCode == 0; c.fetch(row)) out.push_back(row.empty() ? std::string() : row[0].text());
    c.close();
    return out;
}

std::vector<std::string> districtItems(rt::Transaction* t, const std::string& year) {
    std::vector<std::string> out;
    if (!t) return out;
    // The first four characters of SchCd are the district code: a school 24010500101 selects
    // district 2401. There is no Order By, so callers must not count on a sorted list.
    rt::Cursor c(*t,
                 "Select Distinct Korel_District.DistCd ,Korel_District.DistName From Korel_District Where "
                 "Korel_District.DistCd In ( Select Distinct SubStr ( SchCd ,1 ,4 ) From Korel_Master Where "
                 "Ac_Year =:gyear )");
    c.open({rt::Value(year)});
    std::vector<rt::Value> row;
    for (c.fetch(row); t->SQLCode == 0; c.fetch(row))
        out.push_back((row.size() > 0 ? row[0].text() : "") + " - " + (row.size() > 1 ? row[1].text() : ""));
    c.close();
    return out;
}

} // namespace console
