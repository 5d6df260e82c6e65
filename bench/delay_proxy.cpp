/*
 * Relays loopback TCP connections while delaying each chunk in both directions and counting
 * changes of speaker. One detached thread accepts connections and gives each its own detached
 * thread, which connects to the target and runs two pumps, one per direction. A pump splits its
 * work between a reader that stamps chunks with a due time and a sender that waits for it, joined
 * by a queue. The two pumps of a connection share one record of who spoke last, while the delay
 * and the round trip count are shared by all connections.
 */
#include "delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// One direction of one connection: a reader queues each chunk with the time it is due, a writer
// sends it then. End of input (or a failure) is queued as an empty chunk and shuts the far side.
struct Lane {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<Clock::time_point, std::vector<char>>> queue;
};

// Turns off Nagle's algorithm, which could hold back small chunks until an acknowledgement and so
// add to the set delay.
void noDelay(int fd) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Which side spoke last on a connection: the client's chunk after the server's is a new request.
struct Turn {
    std::mutex m;
    // Starts true so that the client's first chunk counts as a request although the server has
    // said nothing yet.
    bool serverSpokeLast = true;
};

// With T4RX_PROXY_TRACE set, the start of each request goes to standard error: the message kinds
// and the first text of each, to see what a run spends its round trips on.
void trace(const char* data, size_t n) {
    std::string line;
    // A run of unprintable bytes becomes one space, and none at the start: the bytes Q, 0, 0, 0,
    // 12, S, E give "Q SE".
    for (size_t i = 0; i < n && line.size() < 160; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 32 && c < 127) line += static_cast<char>(c);
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    std::fprintf(stderr, "RT %s\n", line.c_str());
}

void pump(int from, int to, bool fromClient, std::shared_ptr<Turn> turn, const std::atomic<int>& delayMs,
          std::atomic<long>& roundTrips) {
    auto lane = std::make_shared<Lane>();
    std::thread sender([lane, to] {
        for (;;) {
            std::pair<Clock::time_point, std::vector<char>> item;
            {
                std::unique_lock<std::mutex> lock(lane->m);
                lane->cv.wait(lock, [&] { return !lane->queue.empty(); });
                item = std::move(lane->queue.front());
                lane->queue.pop_front();
            }
            // The due time is absolute, so delays don't add up: with 10 ms set, chunks read at 0
            // and 1 ms leave at 10 and 11 ms, not 10 and 20.
            std::this_thread::sleep_until(item.first);
            if (item.second.empty()) break;
            size_t sent = 0;
            while (sent < item.second.size()) {
                // send may take only part of the chunk, hence the loop. MSG_NOSIGNAL turns a
                // closed peer into an error return instead of a SIGPIPE that would end the
                // process.
                ssize_t n = send(to, item.second.data() + sent, item.second.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            if (sent < item.second.size()) break;
        }
        // Closes only the sending half, so the opposite direction can still deliver what is under
        // way.
        shutdown(to, SHUT_WR);
    });
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = recv(from, buf.data(), buf.size(), 0);
        auto due = Clock::now() + std::chrono::milliseconds(delayMs.load());
        if (n > 0) {
            std::lock_guard<std::mutex> lock(turn->m);
            // Only the first client chunk after a server chunk counts: client, client, server,
            // server, client makes two round trips.
            if (fromClient && turn->serverSpokeLast) {
                ++roundTrips;
                if (std::getenv("T4RX_PROXY_TRACE")) trace(buf.data(), static_cast<size_t>(n));
            }
            turn->serverSpokeLast = !fromClient;
        }
        {
            std::lock_guard<std::mutex> lock(lane->m);
            lane->queue.emplace_back(due, n > 0 ? std::vector<char>(buf.begin(), buf.begin() + n) : std::vector<char>());
        }
        lane->cv.notify_one();
        if (n <= 0) break;
    }
    sender.join();
}

} // namespace

DelayProxy::~DelayProxy() {
    stopping_ = true;
    if (listen_ >= 0) {
        // On Linux this wakes a thread blocked in accept, which close alone does not do; accept
        // then fails and acceptLoop returns.
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
    }
}

bool DelayProxy::start(int listenPort, int targetPort, std::string& error) {
    target_ = targetPort;
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(listenPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) {
        error = "proxy: cannot listen on port " + std::to_string(listenPort) + ": " + std::strerror(errno);
        return false;
    }
    std::thread([this] { acceptLoop(); }).detach();
    return true;
}

void DelayProxy::acceptLoop() {
    while (!stopping_) {
        int client = accept(listen_, nullptr, nullptr);
        if (client < 0) return;
        std::thread([this, client] { serve(client); }).detach();
    }
}

void DelayProxy::serve(int client) {
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(target_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(client);
        close(server);
        return;
    }
    noDelay(client);
    noDelay(server);
    auto turn = std::make_shared<Turn>();
    // The lambda borrows this function's locals, which the join below keeps alive. The descriptors
    // are closed only after both pumps have ended, so neither can touch a number that has been
    // reused.
    std::thread up([&] { pump(client, server, true, turn, delayMs_, roundTrips_); });
    pump(server, client, false, turn, delayMs_, roundTrips_);
    up.join();
    close(client);
    close(server);
}

} // namespace bench
