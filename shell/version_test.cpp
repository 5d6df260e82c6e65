#include "version_test.h"

#include "runtime/dialogs.h"
#include "runtime/transaction.h"

namespace shell {

std::string versionTitle(long sqlCode) { return "Test Database : " + std::to_string(sqlCode); }

std::string versionText(long sqlCode) {
    return std::string(" File = C:\\Korel\\T4RXport.Db") + "\r\r" +
           (sqlCode < 0 ? "     Version = Release 1.2" : "     Version = Release 2.0");
}

void testVersion() {
    rt::Transaction testxport_db;
    testxport_db.DBMS = rt::kOdbcDbms;
    testxport_db.Database = "\\Korel\\T4RXport\\T4RXport.Db";
    testxport_db.DBParm = "Connectstring='DSN=T4RXport'";
    testxport_db.connect();
    if (testxport_db.SQLCode != 0) {
        rt::messageBox("Test Database", "Unable to connect to source database. Terminating data processing.");
        return;
    }
    std::vector<rt::Value> tdvar1;
    testxport_db.selectInto("Select Distinct DistVar1 From Korel_District", {}, tdvar1);
    long code = testxport_db.SQLCode;
    rt::messageBox(versionTitle(code), versionText(code));
    testxport_db.disconnect();
}

} // namespace shell
