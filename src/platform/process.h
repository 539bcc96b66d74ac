// Processes of the machine: the own process id and the ids of every running process.
#pragma once

#include <cstdint>
#include <vector>

uint32_t processCurrentId();
// Replaces *ids with the ids of the processes running now; false (ids empty) when the system
// cannot list them.
bool processListIds(std::vector<uint32_t>* ids);
