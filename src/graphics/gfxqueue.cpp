// The graphics frame's own render commands.
#include "graphics/gfxqueue.h"

#include "renderthread/rtqueue.h"

#include <cstdint>

// Hands commands straight to the render queue; gfxQueueInt sends -1 as the 32-bit pattern
// 0xFFFFFFFF.
void gfxQueue(int command, const void* payload, std::size_t size) {
    rdrQueue(command, payload, size);
}

void gfxQueueCmd(int command) {
    rdrQueueCmd(command);
}

void gfxQueueInt(int command, int value) {
    rdrQueue4(command, uint32_t(value));
}
