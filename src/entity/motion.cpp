// The pool of movement states.
#include "entity/motion.h"

#include "core/mempool.h"

namespace {

MemoryPool* g_pool;

// Creates the pool on first use, so no start-up call is needed; allocation and release must both
// go through this one pool.
MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("MotionState", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(MotionState), kMotionPoolChunk);
    }
    return g_pool;
}

}  // namespace

MotionState* motionStateAlloc() { return static_cast<MotionState*>(mpAlloc(pool())); }

void motionStateFree(MotionState* motion) {
    if (motion) mpFree(pool(), motion);
}
