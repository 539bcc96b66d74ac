// Video memory from the GLX renderer query.
#include "renderer/videomemory.h"

#include "platform/media/sysfacts.h"
#include "system/strprintf.h"

#include <cstdint>
#include <cstdlib>

// Both failures, no DISPLAY variable and a failed or zero query, end as one printed line and 0,
// which the byte version passes on as 0 bytes.
int getVideoMemoryMB() {
    if (!std::getenv("DISPLAY")) {
        consolePrintf("Failed to open a display for the video-memory query!\n");
        return 0;
    }
    PlatGpuInfo gpu;
    if (!platGpuQuery(&gpu) || gpu.videoMemoryMB == 0) {
        consolePrintf("Failed to query the renderer's video memory!\n");
        return 0;
    }
    return int(gpu.videoMemoryMB);
}

uint32_t getVideoMemoryDirectDraw() {
    // Shifting in 64 bits keeps 4096 MB from wrapping to 0; it clamps to 4294967295.
    const uint64_t bytes = uint64_t(uint32_t(getVideoMemoryMB())) << 20;
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}
