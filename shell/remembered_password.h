#pragma once
// The remembered Oracle password under the registry value UsrPass. It is stored protected, as a
// binary value that no typed string can look like; a plain string left by an older release is
// the password itself. GUI thread only.
#include <string>

namespace shell {

// The stored password: unprotected, or the plain string as stored; empty when there is none or
// it cannot be unprotected with this user's key.
std::string readRememberedPassword();
// Stores the password protected. When it cannot be protected, the value is emptied rather than
// written in clear, and the reason goes to the error output.
void storeRememberedPassword(const std::string& password);

} // namespace shell
