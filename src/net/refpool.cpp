// Small handles (block, slot, generation) for records that completions refer to.
#include "net/refpool.h"

#include "core/earray.h"

#include <cstdlib>

// Keeps records in blocks of slots and names each by a 32-bit handle. Free slots form a queue
// linked by handles: allocation takes the head, while freeing and growing append at the tail. A
// claim can unlink a slot from the middle. The links hold full handles, generation included, so a
// slot's generation must change only while it is off the queue. Nothing here locks, so callers
// must serialise access to a pool.
static uint8_t nextGeneration(uint8_t generation) { return generation == 255 ? 1 : uint8_t(generation + 1); }

RefPool* refPoolCreate() {
    auto* pool = static_cast<RefPool*>(calloc(1, sizeof(RefPool)));
    pool->slotsPerBlock = kRefPoolSlotsPerBlock;
    return pool;
}

void refPoolDestroy(RefPool* pool) {
    if (!pool) return;
    for (int i = 0; i < eaSize(&pool->blocks); ++i) free(pool->blocks[i]);
    eaDestroy(&pool->blocks);
    free(pool);
}

static void appendFree(RefPool* pool, RefPoolSlot* slot) {
    uint32_t handle = refPoolHandleOf(slot);
    slot->nextFree = 0;
    if (RefPoolSlot* tail = pool->freeTail ? refPoolSlot(pool, pool->freeTail) : nullptr)
        tail->nextFree = handle;
    else
        pool->freeHead = handle;
    pool->freeTail = handle;
}

bool refPoolGrow(RefPool* pool) {
    int index = eaSize(&pool->blocks);
    if (index >= kRefPoolMaxBlocks) return false;
    auto* block = static_cast<RefPoolSlot*>(calloc(size_t(pool->slotsPerBlock), sizeof(RefPoolSlot)));
    eaPush(&pool->blocks, block);
    for (int i = 0; i < pool->slotsPerBlock; ++i) {
        // In block 0, slot 2 gets handle 0x01020000. The generation must be set before appendFree,
        // which builds the link from it.
        block[i].block = uint16_t(index);
        block[i].slot = uint8_t(i);
        block[i].generation = 1;
        appendFree(pool, &block[i]);
    }
    return true;
}

RefPoolSlot* refPoolSlot(RefPool* pool, uint32_t handle) {
    if (!pool) return nullptr;
    int block = int(handle & 0xFFFF);
    int slot = int(handle >> 16 & 0xFF);
    if (block >= eaSize(&pool->blocks) || slot >= pool->slotsPerBlock) return nullptr;
    // The generation is ignored, so callers that need an exact match go through slotInUse.
    return &pool->blocks[block][slot];
}

uint32_t refPoolAlloc(RefPool* pool, void* value) {
    if (!pool->freeHead && !refPoolGrow(pool)) return 0;
    RefPoolSlot* slot = refPoolSlot(pool, pool->freeHead);
    // The link must be read before value is stored, because both occupy the same union.
    pool->freeHead = slot->nextFree;
    if (!pool->freeHead) pool->freeTail = 0;
    slot->value = value;
    slot->inUse = 1;
    ++pool->used;
    return refPoolHandleOf(slot);
}

// A slot carries exactly its handle while in use; a free one carries the generation its next
// user will get, which no issued handle has yet.
static RefPoolSlot* slotInUse(RefPool* pool, uint32_t handle) {
    RefPoolSlot* slot = refPoolSlot(pool, handle);
    if (!slot || !slot->inUse || refPoolHandleOf(slot) != handle) return nullptr;
    return slot;
}

void* refPoolLookup(RefPool* pool, uint32_t handle) {
    RefPoolSlot* slot = slotInUse(pool, handle);
    return slot ? slot->value : nullptr;
}

void refPoolFree(RefPool* pool, uint32_t handle) {
    RefPoolSlot* slot = slotInUse(pool, handle);
    if (!slot) return;
    slot->inUse = 0;
    slot->value = nullptr;
    // The generation advances before appendFree, so the link already carries the handle of the
    // next user.
    slot->generation = nextGeneration(slot->generation);
    appendFree(pool, slot);
    --pool->used;
}

bool refPoolClaim(RefPool* pool, uint32_t handle, void* value) {
    uint8_t generation = uint8_t(handle >> 24);
    if (!generation || !value || (handle >> 16 & 0xFF) >= uint32_t(pool->slotsPerBlock)) return false;
    // Claiming block 2 in a pool of one block grows it twice; the other new slots stay free.
    while (int(handle & 0xFFFF) >= eaSize(&pool->blocks))
        if (!refPoolGrow(pool)) return false;
    RefPoolSlot* slot = refPoolSlot(pool, handle);
    if (slot->inUse) return false;
    // Unlink it from the free list, walking from the head to find what points at it.
    uint32_t own = refPoolHandleOf(slot);
    RefPoolSlot* previous = nullptr;
    // With 3, 5, 7 queued, claiming 5 leaves previous at 3, which is then linked to 7.
    uint32_t at = pool->freeHead;
    while (at && at != own) {
        previous = refPoolSlot(pool, at);
        at = previous->nextFree;
    }
    if (!at) return false;   // not on the list: cannot happen for a free slot
    if (previous)
        previous->nextFree = slot->nextFree;
    else
        pool->freeHead = slot->nextFree;
    if (pool->freeTail == own) pool->freeTail = previous ? refPoolHandleOf(previous) : 0;
    // The given generation goes in only after unlinking, since the queue knew the slot by its old
    // handle.
    slot->generation = generation;
    slot->value = value;
    slot->inUse = 1;
    ++pool->used;
    return true;
}
