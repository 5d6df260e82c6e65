#pragma once
// The intermediate database as the console reaches it: the properties of its transactions and the
// release probe. GUI thread only, like the transactions.
#include <string>
#include <vector>

#include "runtime/transaction.h"

namespace console {

inline constexpr const char* kIntermediateDbParm = "Connectstring='DSN=T4RXport'";
inline constexpr const char* kReleaseTestDatabase = "\\Korel\\T4RXport\\T4RXport.Db";
// The file of the console's own connection in the import modes; the data source decides which
// file is opened, this is only shown to the driver.
inline constexpr const char* kImportDatabase = "H:\\Korel\\Data\\T4RXport.Db";

// DBMS "ODBC", the given Database, DBParm naming the data source T4RXport; nothing else.
void setIntermediateProperties(rt::Transaction& t, const std::string& database);

// The release of a connected intermediate database: 2 (release 2010) when
// "Select Count ( Distinct DistVar1 ) From Korel_District" succeeds, 1 (release 1.2) when it fails.
int probeRelease(rt::Transaction& t);

// The items of a cursor of one column, fetched until SQLCode is no longer 0.
std::vector<std::string> fetchColumn(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in = {});

// The districts with school rows in Korel_Master for the year: "DistCd - DistName" as fetched.
// An unconnected transaction, or nullptr, gives none.
std::vector<std::string> districtItems(rt::Transaction* t, const std::string& year);

} // namespace console
