#include "remembered_password.h"

#include <cstdio>

#include "licence_key.h"
#include "runtime/script/protect.h"
#include "runtime/script/registry.h"

namespace shell {

std::string readRememberedPassword() {
    std::string stored;
    bool binary = false;
    if (!rt::registryGetBinary(kLicenceKey, "UsrPass", stored, binary)) return {};
    if (!binary) return stored;
    if (auto plain = rt::unprotectSecret(stored)) return *plain;
    std::fprintf(stderr, "the remembered password cannot be read back with this user's key\n");
    return {};
}

void storeRememberedPassword(const std::string& password) {
    std::string sealed = rt::protectSecret(password);
    // An empty result means that sealing failed; clearing the value keeps an earlier password from
    // being returned by the next read.
    if (sealed.empty()) {
        std::fprintf(stderr, "the password cannot be protected, so it is not remembered\n");
        rt::registrySet(kLicenceKey, "UsrPass", std::string());
        return;
    }
    rt::registrySetBinary(kLicenceKey, "UsrPass", sealed);
}

} // namespace shell
