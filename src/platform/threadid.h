// Thread identities: the calling thread's id and whether a thread of this process still runs.
#pragma once

#include <cstdint>

// The kernel's id of the calling thread (unique among the process's running threads).
uint32_t threadCurrentId();
// True while the thread with this id belongs to this process and has not ended.
bool threadIdRunning(uint32_t id);
