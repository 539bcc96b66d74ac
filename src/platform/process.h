// Processes of the machine: the own process id, the ids of every running process and the own
// process's memory use.
#pragma once

#include <cstdint>
#include <vector>

uint32_t processCurrentId();
// Replaces *ids with the ids of the processes running now; false (ids empty) when the system
// cannot list them.
bool processListIds(std::vector<uint32_t>* ids);

// The own process's memory in bytes: resident now and at its peak, and its address space now
// and at its peak. False (all 0) when the system cannot tell.
struct ProcessMemoryUse {
    uint64_t resident;
    uint64_t peakResident;
    uint64_t addressSpace;
    uint64_t peakAddressSpace;
};
bool processMemoryUse(ProcessMemoryUse* out);
