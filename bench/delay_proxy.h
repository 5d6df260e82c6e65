#pragma once
// A TCP proxy on this machine that holds every chunk it forwards for a set delay in each direction,
// as a network between the program and a distant server would, and counts the round trips: each
// time the client speaks again after the server has answered. Benchmarks point a data source at
// its port. Threads of its own; the delay may change between copies.
#include <atomic>
#include <string>

namespace bench {

class DelayProxy {
public:
    DelayProxy() = default;
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Listens on 127.0.0.1:listenPort and forwards each connection to 127.0.0.1:targetPort.
    bool start(int listenPort, int targetPort, std::string& error);
    void setDelayMs(int ms) { delayMs_ = ms; }
    int delayMs() const { return delayMs_; }
    // Requests answered since the last reset, over every connection.
    long roundTrips() const { return roundTrips_; }
    void resetRoundTrips() { roundTrips_ = 0; }

private:
    void acceptLoop();
    void serve(int client);

    int listen_ = -1;
    int target_ = 0;
    std::atomic<int> delayMs_{0};
    std::atomic<long> roundTrips_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace bench
