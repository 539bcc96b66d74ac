// Small handles (block, slot, generation) for records that completions refer to: a handle
// outlives its record harmlessly, since a freed slot no longer answers to it.
#pragma once

#include <cstdint>

// One slot: its handle word, then its value while in use or the next free handle while free.
struct RefPoolSlot {
    uint16_t block;
    uint8_t slot;
    uint8_t generation;   // 1..255, never 0, so no handle is 0
    uint32_t inUse;       // the value and the free link share their word
    union {
        void* value;
        uint32_t nextFree;   // 0 at the tail
    };
};

inline constexpr int kRefPoolSlotsPerBlock = 256;
inline constexpr int kRefPoolMaxBlocks = 65536;

struct RefPool {
    int slotsPerBlock;
    RefPoolSlot** blocks;   // growable array (core/earray.h) of blocks of slotsPerBlock
    uint32_t freeHead;      // handles; 0 when the free list is empty
    uint32_t freeTail;
    int used;
};

// block | slot << 16 | generation << 24.
inline uint32_t refPoolHandleOf(const RefPoolSlot* slot) {
    return uint32_t(slot->block) | uint32_t(slot->slot) << 16 | uint32_t(slot->generation) << 24;
}

RefPool* refPoolCreate();
void refPoolDestroy(RefPool* pool);
// Appends a block of free slots (generation 1) at the tail of the free list, in order.
// False when the pool has all the blocks a handle can name.
bool refPoolGrow(RefPool* pool);
// A handle carrying value (not null); 0 when the pool cannot grow.
uint32_t refPoolAlloc(RefPool* pool, void* value);
// The slot a handle names, whatever its generation; null outside the pool.
RefPoolSlot* refPoolSlot(RefPool* pool, uint32_t handle);
// The value stored under exactly this handle; null for a stale or never issued one.
void* refPoolLookup(RefPool* pool, uint32_t handle);
// Frees the slot when it carries this handle: to the free list's tail, so it is reused as
// late as possible, with the next generation (255 wraps to 1). Other handles do nothing.
void refPoolFree(RefPool* pool, uint32_t handle);
// Takes the slot of a given handle out of the free list, wherever it is, under that handle's
// generation, growing the pool up to its block first. False when the slot is in use.
bool refPoolClaim(RefPool* pool, uint32_t handle, void* value);
