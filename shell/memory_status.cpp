#include "memory_status.h"

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace shell {
namespace {

// "MemTotal:       16314132 kB" -> bytes; 0 when the line is missing.
uint64_t kiloBytes(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
        std::istringstream v(line.substr(key.size() + 1));
        uint64_t n = 0;
        std::string unit;
        v >> n >> unit;
        return unit == "kB" ? n * 1024 : n;
    }
    return 0;
}

std::string slurp(const char* path) {
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The user address space of this process: its limit when one is set, else what the processor's
// virtual addresses give a user process on this system.
uint64_t userAddressSpace() {
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) return lim.rlim_cur;
    if (sizeof(void*) == 4) return 3ull << 30;
#if defined(__x86_64__)
    return (1ull << 47) - 4096;
#else
    return 1ull << 48;
#endif
}

} // namespace

MemoryStatus memoryStatusFrom(const std::string& meminfo, const std::string& selfStatus, uint64_t addressSpace) {
    MemoryStatus m;
    m.totalPhys = kiloBytes(meminfo, "MemTotal");
    m.availPhys = kiloBytes(meminfo, "MemAvailable");
    if (m.totalPhys > 0 && m.availPhys <= m.totalPhys)
        m.memoryLoad = static_cast<uint32_t>(
            std::lround(100.0 * static_cast<double>(m.totalPhys - m.availPhys) / static_cast<double>(m.totalPhys)));
    m.totalVirtual = addressSpace;
    uint64_t used = kiloBytes(selfStatus, "VmSize");
    m.availVirtual = used < addressSpace ? addressSpace - used : 0;
    return m;
}

MemoryStatus readMemoryStatus() {
    return memoryStatusFrom(slurp("/proc/meminfo"), slurp("/proc/self/status"), userAddressSpace());
}

} // namespace shell
