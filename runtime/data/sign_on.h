#pragma once
// The values typed at sign-on, and the one place they become a transaction's logon properties.
#include <string>

#include "runtime/data/transaction.h"

namespace rt {

struct SignOn {
    std::string connectString; // the state server's data source, as typed
    std::string user;          // the user name, as typed
    std::string password;      // the password, as typed
};

// ServerName and the data source of DBParm from the connect string, UserID and LogID from the user,
// LogPass from the password; DBMS is left as it is. One thread per transaction.
void setLogonProperties(Transaction& t, const SignOn& s);

} // namespace rt
