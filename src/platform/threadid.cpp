// Thread identities: the calling thread's id and whether a thread of this process still runs.
#include "platform/threadid.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

uint32_t threadCurrentId() { return uint32_t(gettid()); }

bool threadIdRunning(uint32_t id) {
    if (id == 0) return false;
    // A thread's task folder disappears once it has ended and been joined or detached.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%u", id);
    struct stat st{};
    return stat(path, &st) == 0;
}
