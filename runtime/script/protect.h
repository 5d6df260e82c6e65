#pragma once
// Protection of a secret stored for the operator (the remembered password): libsodium secret box
// with a per-user key file readable by its owner only. GUI thread only.
#include <optional>
#include <string>

namespace rt {

// The protected form of a secret: marker, nonce and cipher text. Empty when protection failed.
std::string protectSecret(const std::string& plain);
// The secret back from its protected form; nullopt when the value is no protected form of ours or
// cannot be opened with this user's key.
std::optional<std::string> unprotectSecret(const std::string& stored);

} // namespace rt
