#pragma once
// The application's global variables, declared by the application object and read by every window
// and function of the main library. The pipeline library reaches tran_orcl through the library
// list (object "tran_orcl", an rt::Transaction*). GUI thread only.
#include <memory>
#include <string>

#include "runtime/transaction.h"

namespace app {

struct Globals {
    std::unique_ptr<rt::Transaction> tran_orcl; // the state's Oracle server; created by the open event
    std::string cnt_string;                     // connect string, as typed at sign-on
    std::string usr_name;                       // user name, as typed
    std::string usr_pass;                       // password, as typed
    std::string sdatemodified;                  // build date stamp "22.02.2011"
};

Globals& globals();

} // namespace app
