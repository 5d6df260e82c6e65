#pragma once
// The statement timeout of server connections. A driver waits for a server's answer without limit:
// a server whose process is frozen still has its kernel accept and acknowledge what is sent, so
// neither the server's own timeouts nor TCP's notice anything. The watch looks at the connection's
// TCP sockets from a thread of its own: when a call has waited on the connection and no data has
// come in for longer than the limit, the server is taken as stalled and the sockets are shut, so
// that the waiting call returns with an error at once (on the thread that made it). A connection
// with no TCP socket (a SQLite file) is not watched.
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace rt {

// A TCP socket of this process: its descriptor and the inode that tells it from a later socket
// given the same descriptor.
using SocketId = std::pair<int, ino_t>;

// The TCP sockets the process holds now.
std::set<SocketId> tcpSockets();

class StallWatch {
public:
    // Watches the sockets until destroyed. Destroy it before the connection closes its sockets.
    StallWatch(std::vector<SocketId> sockets, std::chrono::milliseconds limit);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // True once the server was taken as stalled and the sockets shut. Any thread.
    bool fired() const { return state_->fired; }
    std::chrono::milliseconds limit() const { return state_->limit; }

    // A call waits on the connection from begin() to end(); calls may nest. Only then is the quiet
    // of the sockets counted. The calling thread.
    void begin();
    void end();

    struct State {
        std::vector<SocketId> sockets;
        std::chrono::milliseconds limit;
        std::atomic<bool> fired{false};
        std::atomic<int> waiting{0};
        std::atomic<long long> since{0}; // steady clock, ms: when the outermost call began
    };

private:
    std::shared_ptr<State> state_;
};

} // namespace rt
