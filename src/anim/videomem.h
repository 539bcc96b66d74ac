// The graphics card's own memory in whole megabytes, rounded to a near power of two, for the
// renderer's texture budget and its system report.
#pragma once

#include <cstdint>

// Megabytes of local video memory: the byte count cut to whole megabytes, replaced by the power
// of two from 1 to 1024 that lies less than a quarter of itself away; 0 when the memory cannot
// be queried. Asked anew on every call.
int rdrVideoMemoryMB();
// The rounding alone, for a count of whole megabytes.
int videoMemoryRoundMB(uint32_t megabytes);

// The renderer installs the query of the local video memory in bytes (0 when unknown); until
// then the memory cannot be queried.
using VideoMemoryBytesQuery = uint32_t (*)();
void rdrSetLocalVideoMemoryQuery(VideoMemoryBytesQuery query);
