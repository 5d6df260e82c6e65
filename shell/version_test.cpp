#include "version_test.h"

#include "console/intermediate_db.h"
#include "runtime/script/dialogs.h"
#include "runtime/data/transaction.h"

namespace shell {

std::string versionTitle(long sqlCode) { return "Test Database : " + std::to_string(sqlCode); }

// The sign alone decides: 0 and 100 give 2.0, -1 gives 1.2.
std::string versionText(long sqlCode) {
    return std::string(" File = C:\\Korel\\T4RXport.Db") + "\r\r" +
           (sqlCode < 0 ? "     Version = Release 1.2" : "     Version = Release 2.0");
}

void testVersion() {
    rt::Transaction testxport_db;
    console::setIntermediateProperties(testxport_db, console::kReleaseTestDatabase);
    console::ReleaseFound found = console::testRelease(testxport_db, "Select Distinct DistVar1 From Korel_District");
    if (!found.readable()) {
        console::showUnreadable(found);
        return;
    }
    rt::messageBox(versionTitle(found.probeCode), versionText(found.probeCode));
    testxport_db.disconnect();
}

} // namespace shell
