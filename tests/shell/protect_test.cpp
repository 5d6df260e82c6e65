#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/script/protect.h"

namespace fs = std::filesystem;

namespace {

// XDG_CONFIG_HOME must be set, because a path can't be built from the null pointer getenv would
// return.
fs::path keyFile() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "Korel" / "secret.key"; }

class Protect : public ::testing::Test {
protected:
    void SetUp() override { fs::remove(keyFile()); }
};

TEST_F(Protect, SecretComesBackAndKeyFileIsPrivate) {
    // The explicit length 10 covers eight printable characters and two bytes that are not text.
    for (std::string plain : {std::string(), std::string(" pass word "), std::string("p@ss;{}=\x01\xff", 10)}) {
        std::string sealed = rt::protectSecret(plain);
        ASSERT_FALSE(sealed.empty());
        // An empty string is found at position 0 of any text, so a byte sequence takes its place
        // in that case.
        EXPECT_EQ(sealed.find(plain.empty() ? std::string("\x01\x02\x03") : plain), std::string::npos);
        auto back = rt::unprotectSecret(sealed);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
    struct stat st{};
    ASSERT_EQ(stat(keyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(rt::protectSecret("x"), rt::protectSecret("x")) << "a fresh nonce each time";
}

TEST_F(Protect, OtherValuesAreNotOpened) {
    std::string sealed = rt::protectSecret("secret");
    std::string tampered = sealed;
    tampered.back() ^= 1;
    EXPECT_FALSE(rt::unprotectSecret(tampered).has_value());
    EXPECT_FALSE(rt::unprotectSecret("secret").has_value()) << "a plain value is no protected form";
    EXPECT_FALSE(rt::unprotectSecret(sealed.substr(0, 12)).has_value());
    fs::remove(keyFile()); // another user's (or a lost) key: the value cannot be opened
    // Creates another key, so the failure below comes from a wrong key and not from a missing one.
    rt::protectSecret("new key");
    EXPECT_FALSE(rt::unprotectSecret(sealed).has_value());
}

TEST_F(Protect, KeyReadableByOthersIsRefused) {
    std::string sealed = rt::protectSecret("secret");
    chmod(keyFile().c_str(), 0644);
    EXPECT_FALSE(rt::unprotectSecret(sealed).has_value());
    // An empty result means that nothing was protected. The key itself is kept: with the old mode
    // back, the earlier value opens again.
    EXPECT_TRUE(rt::protectSecret("more").empty());
    chmod(keyFile().c_str(), 0600);
    EXPECT_EQ(rt::unprotectSecret(sealed).value_or("?"), "secret");
}

} // namespace
