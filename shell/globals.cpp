/*
 * Keeps the one set of globals, created on the first call, and copies its sign-on values into a
 * transaction.
 */
#include "globals.h"

namespace app {

Globals& globals() {
    static Globals g;
    return g;
}

void setLogonProperties(rt::Transaction& t) {
    const Globals& g = globals();
    t.ServerName = g.cnt_string;
    t.UserID = g.usr_name;
    t.LogID = g.usr_name;
    t.LogPass = g.usr_pass;
    t.DBParm = "Connectstring='DSN=" + g.cnt_string + "'";
}

} // namespace app
