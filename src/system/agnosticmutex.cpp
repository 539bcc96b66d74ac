// Cross-process mutexes that one thread takes and another may release, and the count of game
// clients running on the machine (each client holds a mutex named after its process id).
//
// The named mutexes of the platform layer are held by a handle, not by a thread, so the thread
// that takes one waits for it itself and any thread may release it; no thread has to own them
// on the callers' behalf.
#include "system/agnosticmutex.h"

#include "platform/process.h"
#include "platform/thread.h"
#include "system/error.h"
#include "system/log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

struct ThreadAgnosticMutex {
    NamedMutex* mutex;
    const char* name;   // the caller's
};

namespace {

constexpr uint32_t kRetryWaitMs = 100;

void clientCountName(uint32_t processId, char* out, std::size_t size) {
    std::snprintf(out, size, "%s%u", kClientCountMutexPrefix, processId);
}

// Without the lock folder no mark can be made or looked at; said once, not at every count.
bool lockFolderUsable() {
    char folder[512];
    if (*namedMutexFolder(folder, sizeof folder)) return true;
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        logPrintf(kLogError, 0, kLogOptionStderr,
                  "The lock folder ($XDG_RUNTIME_DIR/vtr, or /tmp/vtr-<uid>) cannot be made or is not this user's "
                  "own: running clients are not counted");
    return false;
}

}  // namespace

void agnosticMutexName(const char* name, char* out) {
    std::size_t n = 0;
    while (n < kAgnosticMutexNameMax && name[n]) ++n;
    std::memcpy(out, name, n);
    out[n] = '\0';
    char* from = std::strchr(out, '\\');
    for (char* p = from ? from : out; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}

ThreadAgnosticMutex* acquireThreadAgnosticMutex(const char* name) {
    if (!name) return nullptr;
    char key[kAgnosticMutexNameMax + 1];
    agnosticMutexName(name, key);
    NamedMutex* mutex = namedMutexOpen(key);
    if (!mutex) {
        Errorf("Could not make the cross-process mutex \"%s\"", key);
        return nullptr;
    }
    // A failed wait is tried again after a pause, as the caller has nothing else to do.
    while (!namedMutexLock(mutex)) threadSleepMs(kRetryWaitMs);
    return new ThreadAgnosticMutex{mutex, name};
}

void releaseThreadAgnosticMutex(ThreadAgnosticMutex* mutex) {
    if (!mutex) return;
    namedMutexClose(mutex->mutex);
    delete mutex;
}

NamedMutex* clientCountMutexOpen(int processId) {
    uint32_t id = processId == -1 ? processCurrentId() : uint32_t(processId);
    char name[64];
    clientCountName(id, name, sizeof(name));
    bool held = false;
    NamedMutex* mark = namedMutexCreateHeld(name, &held);
    if (!mark && !held) lockFolderUsable();
    return mark;
}

void clientCountMutexClose(NamedMutex* mutex) { namedMutexDestroy(mutex); }

int clientCountRunning() {
    if (!lockFolderUsable()) return 0;
    // The marks of clients that ended go first: every start would otherwise leave one more.
    namedMutexRemoveUnheld(kClientCountMutexPrefix);
    std::vector<uint32_t> ids;
    if (!processListIds(&ids)) return 0;
    int running = 0;
    char name[64];
    for (uint32_t id : ids) {
        clientCountName(id, name, sizeof(name));
        // Looking makes nothing, so a process that is no client leaves no trace; a mark that
        // cannot be looked at says nothing either way.
        if (namedMutexProbe(name) == 1) ++running;
    }
    return running;
}
