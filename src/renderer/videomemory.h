// The local video memory, which GL does not report: asked of the display's GL driver before
// any context exists, on the main thread.
#pragma once

#include <cstdint>

// Megabytes of local video memory; 0 (and one printed line saying why) when it cannot be asked.
// Asked anew on every call.
int getVideoMemoryMB();
// The same in bytes, as the texture budget's query takes it: at most 4 GB - 1.
uint32_t getVideoMemoryDirectDraw();
