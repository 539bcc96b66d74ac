// Where the graphics frame's render commands go.
#include "graphics/gfxqueue.h"

#include "renderthread/rtqueue.h"

#include <cstdint>

namespace {

GfxRenderSink g_sink = nullptr;

}  // namespace

void gfxQueue(int command, const void* payload, std::size_t size) {
    if (g_sink) {
        g_sink(command, payload, size);
        return;
    }
    rdrQueue(command, payload, size);
}

void gfxQueueCmd(int command) {
    gfxQueue(command, nullptr, 0);
}

void gfxQueueInt(int command, int value) {
    const int32_t word = value;
    gfxQueue(command, &word, sizeof word);
}

void gfxSetRenderSink(GfxRenderSink sink) {
    g_sink = sink;
}
