/*
 * Shuts the TCP sockets of a connection whose server has gone quiet while a call waits on it. One
 * detached thread, started by the first watch and shared by all later ones, passes over the
 * registered states about every 200 ms. Constructor, destructor and thread meet under the
 * registry's mutex, while begin() and end() touch only atomics, so a call never waits for a pass.
 */
#include "runtime/data/stall_watch.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace rt {
namespace {

// A stall is noticed up to about one interval late: with a limit of 30 s, the sockets are shut
// some 30.0 to 30.2 s into the quiet.
constexpr auto kInterval = std::chrono::milliseconds(200);

// Descriptor numbers are reused, so the inode must match too; otherwise a shutdown could hit a
// socket opened later under the same number.
bool sameSocket(const SocketId& s) {
    struct stat st {};
    return fstat(s.first, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == s.second;
}

// Milliseconds since data last came in on a TCP socket.
bool quietFor(int fd, unsigned& receivedAgo) {
    tcp_info ti{};
    socklen_t len = sizeof ti;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &ti, &len) != 0) return false;
    receivedAgo = ti.tcpi_last_data_recv;
    return true;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The watched connections and the thread that looks at them. Never destroyed: transactions in
// globals may outlive any static object.
struct Registry {
    std::mutex m;
    std::condition_variable wake;
    std::vector<std::shared_ptr<StallWatch::State>> watched;
    bool running = false;

    // Holds the mutex except while sleeping, so a pass never sees a state being added or removed.
    void loop() {
        std::unique_lock lock(m);
        for (;;) {
            if (watched.empty()) wake.wait(lock, [&] { return !watched.empty(); });
            else wake.wait_for(lock, kInterval);
            for (auto& w : watched) {
                if (w->fired || w->waiting == 0) continue;
                // Quiet: since the call began, or since data last came in, whichever is later.
                long long quiet = nowMs() - w->since;
                // Stays false when no socket can be asked any more; elapsed time alone then never
                // fires the watch.
                bool seen = false;
                for (const SocketId& s : w->sockets) {
                    unsigned received = 0;
                    if (!sameSocket(s) || !quietFor(s.first, received)) continue;
                    seen = true;
                    // The most recent activity counts: a call begun 40 s ago with data 2 s ago has
                    // been quiet for 2 s, and one begun 1 s ago on a long idle socket for 1 s.
                    quiet = std::min<long long>(quiet, received);
                }
                if (!seen || quiet < w->limit.count()) continue;
                // Set before the shutdown, so that the call it wakes already finds fired() true.
                w->fired = true;
                for (const SocketId& s : w->sockets)
                    if (sameSocket(s)) shutdown(s.first, SHUT_RDWR);
            }
        }
    }
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

} // namespace

std::set<SocketId> tcpSockets() {
    std::set<SocketId> out;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        int fd = std::atoi(e->d_name);
        // The listing's own descriptor is closed again below.
        if (fd == dirfd(d)) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
        if (a.ss_family != AF_INET && a.ss_family != AF_INET6) continue;
        int type = 0;
        len = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
        out.insert({fd, st.st_ino});
    }
    closedir(d);
    return out;
}

StallWatch::StallWatch(std::vector<SocketId> sockets, std::chrono::milliseconds limit)
    : state_(std::make_shared<State>()) {
    state_->sockets = std::move(sockets);
    state_->limit = limit;
    Registry& r = registry();
    std::lock_guard lock(r.m);
    r.watched.push_back(state_);
    if (!r.running) {
        r.running = true;
        std::thread([&r] { r.loop(); }).detach();
    }
    r.wake.notify_one();
}

void StallWatch::begin() {
    // The start first: the watch thread reads it once it sees a call waiting.
    if (state_->waiting == 0) state_->since = nowMs();
    ++state_->waiting;
}

void StallWatch::end() { --state_->waiting; }

// Waits for a pass in progress; afterwards the thread no longer touches these sockets.
StallWatch::~StallWatch() {
    Registry& r = registry();
    std::lock_guard lock(r.m);
    r.watched.erase(std::remove(r.watched.begin(), r.watched.end(), state_), r.watched.end());
}

} // namespace rt
