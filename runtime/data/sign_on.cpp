/*
 * Fills a transaction's logon fields by plain assignment; connect string state makes DBParm
 * Connectstring='DSN=state'.
 */
#include "runtime/data/sign_on.h"

namespace rt {

void setLogonProperties(Transaction& t, const SignOn& s) {
    t.ServerName = s.connectString;
    t.UserID = s.user;
    t.LogID = s.user;
    t.LogPass = s.password;
    t.DBParm = "Connectstring='DSN=" + s.connectString + "'";
}

} // namespace rt
