#pragma once
// The registry key of the operator's remembered values (Connect, User, UsrPass, StateName).
namespace shell {
inline constexpr const char* kLicenceKey = "HKEY_CURRENT_USER\\Software\\Korel\\Licence2002";
}
