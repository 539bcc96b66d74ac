// The allocator of the shared heap: a boundary-tag allocator whose whole state lives inside the
// memory it manages, so that every client mapping the heap's pages at the same addresses can
// allocate and free there. Small requests come in constant time from exact-size bins found
// through a bit map, larger ones from size-keyed tries, then the last split remainder, then the
// top chunk; the memory comes in segments from the shared heap's pages and is never given back.
//
// Every pointer inside is an absolute address. There is no lock: callers hold the shared heap's.
#pragma once

#include <cstddef>
#include <cstdint>

struct SharedHeapState;
struct SharedRange;

// Settings, as every client fills them in at first use.
inline constexpr std::size_t kSharedAllocGranularity = 0x1000000;  // size unit of system requests
inline constexpr std::size_t kSharedAllocTrimThreshold = 0x200000;
// Requests of this size and above get a system request of their own (in practice never).
inline constexpr std::size_t kSharedAllocOwnMappingThreshold = 0x80000000;
inline constexpr int kSharedAllocReleaseCheckRate = 4095;  // large frees between release checks

// sharedMallopt parameters.
inline constexpr int kSharedMalloptTrimThreshold = -1;
inline constexpr int kSharedMalloptGranularity = -2;  // a power of two, at least the page size
inline constexpr int kSharedMalloptOwnMappingThreshold = -3;

// A state in a new segment of one granularity from the system hook; null when there is none.
SharedHeapState* sharedCreateSpace();
// A state inside the caller's memory; null when capacity is not above kSharedSpaceMinCapacity.
SharedHeapState* sharedCreateSpaceWithBase(void* base, std::size_t capacity);
extern const std::size_t kSharedSpaceMinCapacity;
// Nothing is given back to the system, so the state and its segments stay as they are; 0.
std::size_t sharedDestroySpace(SharedHeapState* state);

// Memory aligned to twice a pointer's size; null when none can be had. A chunk or link below the
// lowest address the state obtained, or a free of memory that is not in use, aborts the process.
void* sharedMalloc(std::size_t size, SharedHeapState* state);
void sharedFree(SharedHeapState* state, void* p);  // null does nothing
// Zero-filled; null when count x size overflows.
void* sharedCalloc(std::size_t count, std::size_t size, SharedHeapState* state);
void* sharedRealloc(SharedHeapState* state, void* p, std::size_t size);  // null p: allocate
void* sharedMemalign(SharedHeapState* state, std::size_t alignment, std::size_t size);
// n separately freeable chunks in one piece: of one size, or of the n sizes given. The pointers
// go to chunks when given, else to an array allocated with them (freed by the caller).
void** sharedIndependentCalloc(SharedHeapState* state, std::size_t n, std::size_t elementSize,
                               void** chunks);
void** sharedIndependentComalloc(SharedHeapState* state, std::size_t n, const std::size_t* sizes,
                                 void** chunks);

// Nothing can be given back: 0, and the footprint stays.
int sharedTrim(SharedHeapState* state, std::size_t pad);
// "max system bytes", "system bytes" and "in use bytes" on the standard error stream.
void sharedMallocStats(SharedHeapState* state);
std::size_t sharedFootprint(const SharedHeapState* state);
std::size_t sharedMaxFootprint(const SharedHeapState* state);
// The bytes usable at p; 0 for null or memory that is not in use.
std::size_t sharedUsableSize(const void* p);
// Changes a setting of every state: 1 when the value was taken, 0 when refused.
int sharedMallopt(int value, int parameter);
// While enabled, large requests stay in the segments instead of getting system requests of
// their own; answers whether that was so before.
int sharedTrackLargeChunks(SharedHeapState* state, int enable);

// The checks of a state that other clients write. A state passes only when everything the
// allocator follows lies inside the ranges: the state, every segment and its chunks end to end,
// the top chunk, the designated victim, and every bin holding exactly the free chunks of its
// size with sound links; so that allocating and freeing in it never runs outside them.
bool sharedCheckSpace(const SharedHeapState* state, const SharedRange* ranges, std::size_t count);
// Whether p is the memory of a chunk in use with at least bytes usable bytes: a chunk of one of
// the state's segments, met by walking the segment's chunks, or one with a system request of
// its own. A state that passed sharedCheckSpace is assumed.
bool sharedCheckInUse(const SharedHeapState* state, const void* p, std::size_t bytes,
                      const SharedRange* ranges, std::size_t count);

// Where new segments come from: the shared heap's next page (sharedHeapAllocPage) unless a test
// puts in memory of its own (null restores the pages).
using SharedAllocSystemHook = void* (*)(std::size_t size);
void sharedAllocSetSystemHook(SharedAllocSystemHook hook);
