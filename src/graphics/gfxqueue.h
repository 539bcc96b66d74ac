// The graphics frame's own render commands (those the renderer has no builder for) go to the
// render thread's queue here.
#pragma once

#include <cstddef>

// Queues a command with a copy of its payload (null and 0 for none).
void gfxQueue(int command, const void* payload, std::size_t size);
void gfxQueueCmd(int command);
void gfxQueueInt(int command, int value);
