// Memory figures of the machine and of this process.
#pragma once

#include <cstdint>

// Physical memory of the machine and the part of it that could be given to programs now
// without swapping; false (both 0) when the system cannot tell. Either output may be null.
bool meminfoPhysical(uint64_t* total, uint64_t* available);
// The bytes of memory this process holds for itself alone (resident and not shared); 0 when
// the system cannot tell.
uint64_t meminfoProcessPrivateBytes();
// The bytes mapped from the program's and its libraries' image files, over at most maxRegions
// mappings; 0 when the mappings cannot be read.
uint64_t meminfoImageBytes(int maxRegions);
