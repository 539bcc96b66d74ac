// What the main thread's reports read of the render thread's capability record: its option
// word, render path word and the GL's own strings, copied once the record is filled.
#pragma once

#include "renderthread/rtcaps.h"

#include <cstdint>

inline constexpr int kRenderCapsTextSize = 256;
// Bits of the option word the reports name.
inline constexpr uint32_t kCapsFlagInitialised = kRdrCapsInitialised;
inline constexpr uint32_t kCapsFlagVertexShaders = kRdrCapsVertexPrograms;
inline constexpr uint32_t kCapsFlagVbos = kRdrCapsVbo;

struct RenderCapsFacts {
    uint32_t flags;  // rdrCapsFlags
    uint32_t chip;   // the render path word
    char glVendor[kRenderCapsTextSize];
    char glRenderer[kRenderCapsTextSize];
    char glVersion[kRenderCapsTextSize];
};
void rdrCapsFacts(RenderCapsFacts* out);
