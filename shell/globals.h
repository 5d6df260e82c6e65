#pragma once
// The application's global variables, declared by the application object and read by every window
// and function of the main library. The pipeline library reaches tran_orcl through the library
// list (object "tran_orcl", an rt::Transaction*). GUI thread only.
#include <memory>
#include <string>

#include "runtime/data/sign_on.h"
#include "runtime/data/transaction.h"

namespace app {

// The runtime's error object: what the system-error window shows of a runtime error.
struct ErrorInfo {
    int Number = 0;
    std::string Text, WindowMenu, Object, ObjectEvent;
    int Line = 0;
};

struct Globals {
    std::unique_ptr<rt::Transaction> tran_orcl; // the state's Oracle server; created by the open event
    std::string cnt_string;                     // connect string, as typed at sign-on
    std::string usr_name;                       // user name, as typed
    std::string usr_pass;                       // password, as typed
    std::string sdatemodified;                  // build date stamp "22.02.2011"
    // Default objects of the create event; no script uses sqlca.
    std::unique_ptr<rt::Transaction> sqlca;
    std::unique_ptr<ErrorInfo> error;

    rt::SignOn signOn() const { return {cnt_string, usr_name, usr_pass}; }
};

Globals& globals();

} // namespace app
