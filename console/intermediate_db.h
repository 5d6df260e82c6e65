#pragma once
// The intermediate database as the console, its transfers, the refresh window and Test Version
// reach it: the properties of its transactions, the connect with its failure box and the release
// test. GUI thread only, like the transactions.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/transaction.h"

namespace console {

class ConsolePort;

inline constexpr const char* kIntermediateDbParm = "Connectstring='DSN=T4RXport'";
inline constexpr const char* kReleaseTestDatabase = "\\Korel\\T4RXport\\T4RXport.Db";
// The file of the console's own connection in the import modes; the data source decides which
// file is opened, this is only shown to the driver.
inline constexpr const char* kImportDatabase = "H:\\Korel\\Data\\T4RXport.Db";

// DBMS "ODBC", the given Database, DBParm naming the data source T4RXport; nothing else.
void setIntermediateProperties(rt::Transaction& t, const std::string& database);

// Connects t, the intermediate database of a transfer run or of the console's start; true when it
// connected. When it does not, st_mess says "Destination connection failed" and a box under
// title_text gives the caller's fixed words (each transfer names its own), then the driver's reason
// when it gave one, and it returns false.
bool connectIntermediate(ConsolePort& console, rt::Transaction& t, std::string_view failure);

// The console's probe: it succeeds on a file of release 2010 and fails on one of release 1.2.
inline constexpr const char* kReleaseProbe = "Select Count ( Distinct DistVar1 ) From Korel_District";

// What the release test found of a file.
struct ReleaseFound {
    int release = 0;    // 2: release 2010 (2.0); 1: release 1.2; 0: the file could not be read
    long probeCode = 0; // SQLCode of the probe (0 or 100 for release 2010, below 0 for release 1.2)
    std::string reason; // release 0: why, in the database's own words (a missing file names its path)
    bool readable() const { return release != 0; }
};

// The release test: connects t (its properties set by the caller), runs the probe on it and fetches
// its first row: SQLCode 0 when a row came back, 100 when none did, whatever the column holds and
// however many rows it has. A failed probe means release 1.2 only where the file answered and the
// statement failed on the file's shape (the table or column missing). A file that is missing,
// held by another program, not a database or whose connection was lost is one that cannot be read:
// it is no release at all. t stays connected when the connection succeeded; connected runs
// between the connection and the probe (a status text).
ReleaseFound testRelease(rt::Transaction& t, std::string_view probe = kReleaseProbe,
                         const std::function<void()>& connected = {});

// The box for a file the test could not read: "Test Database", the fixed words, then the reason.
void showUnreadable(const ReleaseFound& found);

// The items of a cursor of one column, fetched until SQLCode is no longer 0.
std::vector<std::string> fetchColumn(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in = {});

// The districts with school rows in Korel_Master for the year: "DistCd - DistName" as fetched.
// An unconnected transaction, or nullptr, gives none.
std::vector<std::string> districtItems(rt::Transaction* t, const std::string& year);

} // namespace console
