// GL name pools: filled 1024 at a time on the render thread while the main thread waits in the
// flush after its request, so neither side needs a lock.
#include "renderthread/rtnames.h"

#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct NamePool {
    GLuint names[kRdrNamePoolSize];
    int left;
};

NamePool g_textures{};
NamePool g_buffers{};

uint32_t take(NamePool& pool, int refill) {
    while (pool.left == 0) {
        rdrQueueCmd(refill);
        rdrQueueFlush();
        // Without a queue nothing can refill the pool: name 0 is GL's "none".
        if (!rdrQueueExists()) return 0;
    }
    --pool.left;
    return pool.names[pool.left];
}

}  // namespace

void rtGenTexNames(void*) {
    const PlatGlApi& gl = platGl();
    if (gl.GenTextures) gl.GenTextures(kRdrNamePoolSize, g_textures.names);
    // Taken from the end: reversed, they come out in the order GL made them.
    std::reverse(std::begin(g_textures.names), std::end(g_textures.names));
    g_textures.left = kRdrNamePoolSize;
}

void rtGenBufferNames(void*) {
    const PlatGlApi& gl = platGl();
    if (gl.GenBuffersARB) gl.GenBuffersARB(kRdrNamePoolSize, g_buffers.names);
    g_buffers.left = kRdrNamePoolSize;
}

void rtFreeMemory(void* payload) {
    void* block = nullptr;
    if (payload) std::memcpy(&block, payload, sizeof block);
    std::free(block);
}

uint32_t rdrAllocTexName() {
    return take(g_textures, RDRCMD_GEN_TEX_NAMES);
}

uint32_t rdrAllocBufferName() {
    return take(g_buffers, RDRCMD_GEN_BUFFER_NAMES);
}

void rtNamePoolsReset() {
    g_textures.left = 0;
    g_buffers.left = 0;
}
