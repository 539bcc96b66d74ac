// The process-wide heap lock: taken before the pool lock by shared memory pools and by the
// memory monitor, so that their bookkeeping never interleaves with another thread's.
#include "core/heaplock.h"

#include <mutex>

namespace {

// Built on first use, so pools created by static initialisers of other files can take it.
std::recursive_mutex& heapLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void heapLockAcquire() { heapLock().lock(); }
void heapLockRelease() { heapLock().unlock(); }
