// Processes of the machine: the own process id, the ids of every running process, the own
// process's memory use and its scheduling priority.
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

// The own process's share of the processor, for every thread it runs now (threads started
// later inherit it from the thread that starts them). Below normal yields to interactive
// programs without lowering the process for good; above normal may be refused to an
// unprivileged user, and the process then stays at normal. Normal is the priority the process
// started with. False when a thread could not be set.
enum class ProcessPriority { BelowNormal, Normal, AboveNormal };
bool processSetPriority(ProcessPriority priority);
ProcessPriority processPriority();  // the last one set (Normal at start)
