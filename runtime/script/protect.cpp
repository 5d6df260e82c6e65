/*
 * Encrypts secrets with a libsodium secret box under a random key kept in a file in the user's
 * configuration folder. Protecting creates that key on first use, while unprotecting only reads
 * it, so a missing key makes opening fail instead of producing a new one. The stored form is
 * marker, nonce, then box, and both directions rely on this layout.
 */
#include "runtime/script/protect.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// Marks a value as our protected form; version 1 is a secret box under the per-user key.
constexpr char kMarker[] = "T4RX-SB1:";
// Leaves out the terminating zero: 9 bytes, which is also the offset of the nonce.
constexpr size_t kMarkerLen = sizeof kMarker - 1;

std::string configFolder() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x && *x) return x;
    const char* h = std::getenv("HOME");
    return std::string(h && *h ? h : "/tmp") + "/.config";
}

std::string keyFolder() { return configFolder() + "/Korel"; }
std::string keyPath() { return keyFolder() + "/secret.key"; }

// sodium_init returns 1 when already initialised, so only a negative result is a failure; the
// static keeps the first outcome.
bool sodiumReady() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Reads the key from an open file; refuses a file that others could read or that is not ours.
bool readKey(int fd, unsigned char (&key)[crypto_secretbox_KEYBYTES]) {
    struct stat st{};
    // fstat looks at the open descriptor, so the file checked is the one read; 077 covers the
    // group and other permission bits.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0 ||
        st.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES)) {
        std::fprintf(stderr, "secret key %s: not a private key file of this user (mode 0600, %u bytes)\n",
                     keyPath().c_str(), static_cast<unsigned>(crypto_secretbox_KEYBYTES));
        return false;
    }
    size_t got = 0;
    // read may deliver fewer bytes than asked; an end of file before the key is full is a failure.
    while (got < sizeof key) {
        ssize_t n = read(fd, key + got, sizeof key - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The user's key; created (mode 0600) when create is set and there is none yet.
bool loadKey(unsigned char (&key)[crypto_secretbox_KEYBYTES], bool create) {
    int fd = open(keyPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        bool ok = readKey(fd, key);
        close(fd);
        return ok;
    }
    if (errno != ENOENT || !create) return false;
    mkdir(configFolder().c_str(), 0700);
    mkdir(keyFolder().c_str(), 0700);
    // O_EXCL makes creation fail when a key exists: overwriting it would leave earlier secrets
    // unreadable.
    fd = open(keyPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return loadKey(key, false); // made by another process meanwhile
        std::fprintf(stderr, "cannot create secret key %s: %s\n", keyPath().c_str(), std::strerror(errno));
        return false;
    }
    randombytes_buf(key, sizeof key);
    bool ok = write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key);
    ok = (fsync(fd) == 0) && ok;
    close(fd);
    // A partly written key would fail the size check on later loads; once it is removed, a later
    // call can create a new one.
    if (!ok) unlink(keyPath().c_str());
    return ok;
}

} // namespace

std::string protectSecret(const std::string& plain) {
    if (!sodiumReady()) return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, true)) return {};
    std::string out(kMarker);
    // Sized once up front, since nonce points into this buffer; an empty secret gives 9 + 24 + 16
    // = 49 bytes.
    out.resize(kMarkerLen + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    auto* nonce = reinterpret_cast<unsigned char*>(out.data() + kMarkerLen);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    return out;
}

std::optional<std::string> unprotectSecret(const std::string& stored) {
    // The length test also keeps the subtractions below from wrapping around.
    if (stored.size() < kMarkerLen + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES ||
        stored.compare(0, kMarkerLen, kMarker) != 0 || !sodiumReady())
        return std::nullopt;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key, false)) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(stored.data() + kMarkerLen);
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    size_t boxLen = stored.size() - kMarkerLen - crypto_secretbox_NONCEBYTES;
    std::string plain(boxLen - crypto_secretbox_MACBYTES, '\0');
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, boxLen, nonce, key);
    sodium_memzero(key, sizeof key);
    // Nonzero means the authentication tag did not match, as with another key or altered bytes.
    if (rc != 0) return std::nullopt;
    return plain;
}

} // namespace rt
