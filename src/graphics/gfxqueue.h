// Where the graphics frame's render commands go: the render thread's queue, or a test's
// recorder that sees each command's id, payload and order without a GL context.
#pragma once

#include <cstddef>

using GfxRenderSink = void (*)(int command, const void* payload, std::size_t size);

// Queues a command with a copy of its payload (null and 0 for none).
void gfxQueue(int command, const void* payload, std::size_t size);
void gfxQueueCmd(int command);
void gfxQueueInt(int command, int value);
// Replaces the queue by a recorder (null: the render thread's queue again).
void gfxSetRenderSink(GfxRenderSink sink);
