#pragma once
// The state of the machine's memory, in bytes, with the meanings of the memory status record:
// physical memory from /proc/meminfo, the process's user address space from its limit and
// /proc/self/status. Values are 64 bits wide, so figures past 4 GiB come through whole.
#include <cstdint>
#include <string>

namespace shell {

struct MemoryStatus {
    uint32_t memoryLoad = 0; // physical memory in use, percent
    uint64_t totalPhys = 0, availPhys = 0;
    uint64_t totalVirtual = 0, availVirtual = 0;
};

// From the texts of /proc/meminfo and /proc/self/status; addressSpace is the process's user
// address space in bytes. Missing lines leave their figures at 0.
MemoryStatus memoryStatusFrom(const std::string& meminfo, const std::string& selfStatus, uint64_t addressSpace);
// This machine now.
MemoryStatus readMemoryStatus();

} // namespace shell
