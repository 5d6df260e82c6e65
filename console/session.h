#pragma once
// What the application gives the console as it opens: the state server's transaction (tran_orcl),
// the values typed at sign-on and the date stamp the console shows. GUI thread only.
#include <string>

#include "runtime/data/sign_on.h"
#include "runtime/data/transaction.h"

namespace console {

struct Session {
    rt::Transaction* tranOrcl = nullptr; // the application's, which outlives the console; never owned here
    rt::SignOn signOn;
    std::string dateModified; // "22.02.2011"
};

} // namespace console
