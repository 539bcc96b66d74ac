// The process-wide heap lock: taken before the pool lock by shared memory pools and by the
// memory monitor, so that their bookkeeping never interleaves with another thread's.
#pragma once

// Recursive: the holder may take it again (the monitor allocates while holding it).
void heapLockAcquire();
void heapLockRelease();

// Holds the heap lock for one scope.
class HeapLockScope {
public:
    HeapLockScope() { heapLockAcquire(); }
    ~HeapLockScope() { heapLockRelease(); }
    HeapLockScope(const HeapLockScope&) = delete;
    HeapLockScope& operator=(const HeapLockScope&) = delete;
};
