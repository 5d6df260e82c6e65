#pragma once
// The operator's registry values (RegistryGet / RegistrySet), kept with QSettings: the key
// "HKEY_CURRENT_USER\Software\Korel\Licence2002" is QSettings("Korel", "Licence2002"). Key and value
// names compare without regard to case. GUI thread only.
#include <string>
#include <string_view>

namespace rt {

// RegistryGet of a string value: true and out set when the value exists.
bool registryGet(std::string_view key, std::string_view valueName, std::string& out);
// RegistrySet of a string value: true when written.
bool registrySet(std::string_view key, std::string_view valueName, const std::string& value);
// Binary values (used for protected secrets, which a typed string can never look like).
bool registryGetBinary(std::string_view key, std::string_view valueName, std::string& out, bool& isBinary);
bool registrySetBinary(std::string_view key, std::string_view valueName, const std::string& bytes);

} // namespace rt
