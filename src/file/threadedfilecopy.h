// Threaded file copy: whole files copied, or read into memory, on up to 16 worker threads and
// handed back to the thread that pumps the module; with the two process-wide services the hog
// writer shares, the disk-write lock and the in-flight byte budget.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/file.h"

inline constexpr int kTfcMaxWorkers = 16;
inline constexpr int kTfcWorkerRingSlots = 64;
inline constexpr int kTfcOverflowRingSlots = 0x40000;
// A worker is handed fewer than this many requests at a time; the rest wait in the overflow.
inline constexpr int kTfcWorkerHandOut = 5;
inline constexpr int kTfcReadPiece = 65536;
// The in-flight budget: at or below the first a copy always starts; otherwise it starts only
// when it fits under the second.
inline constexpr uint64_t kTfcInFlightAlwaysAdmit = 235929600;   // 225 MiB
inline constexpr uint64_t kTfcInFlightCeiling = 471859200;       // 450 MiB
inline constexpr uint32_t kTfcMemoryWaitMs = 100;
inline constexpr double kTfcRateWindowSeconds = 3.0;

inline constexpr uint32_t kTfcReadOnly = 1;   // read the source into data, write nothing

struct TFCRequest;
using TFCProgressCallback = void (*)(TFCRequest* request, int done, int total);
using TFCCompletionCallback = void (*)(TFCRequest* request, int success, int bytes);
// (requests waiting or running, number of counts, per-worker request-ring counts then the
// overflow ring's)
using TFCStatsCallback = void (*)(int pending, int countCount, const int* counts);

struct TFCRequest {
    char source[kFilePathSize];
    char destination[kFilePathSize];
    TFCProgressCallback progress;
    TFCCompletionCallback completion;
    void* userData;
    uint8_t* data;       // the file's bytes after a read; a completion that keeps them clears it
    int32_t dataSize;
    uint32_t flags;
};

// ---- Requests ----

// A zeroed request from the "TFCRequest" pool, filled; paths longer than 259 are cut.
TFCRequest* tfcRequestCreate(const char* source, const char* destination, uint32_t flags,
                             TFCProgressCallback progress, TFCCompletionCallback completion, void* userData);
TFCRequest* tfcRequestAlloc();
void tfcRequestFree(TFCRequest* request);   // null does nothing

// ---- The owning thread ----

// Allows that many workers (at most 16; 0 copies on the caller's thread) and makes a new empty
// overflow ring (requests still waiting in the old one are dropped). Before any copy.
void tfcInit(int threads);
// Submits a request; the module owns it until its completion has run in tfcPump.
void tfcQueueCopy(TFCRequest* request);
// Delivers finished copies (completion, then their data and request freed) and hands waiting
// requests to workers that hold fewer than kTfcWorkerHandOut.
void tfcPump(TFCStatsCallback stats);
// Pumps, 1 ms apart, until nothing is pending.
void tfcWaitAll(TFCStatsCallback stats);
// Items in the request and result rings of the live worker slots and in the overflow ring.
int tfcPendingCount();
int tfcWorkerQueueCount(int slot);   // 0 for a slot without a ring
// Bytes per second over the last window of more than 3 seconds (0 before the first closes).
int tfcGetCopyRate();

// One copy, on the calling thread: the bytes read, or -1. On success data holds the file (and
// the bytes stay counted in flight until the request is released); a failed read or write
// leaves data null and the count as it was.
int tfcCopyOne(TFCRequest* request);

// ---- Shared with the hog writer ----

void tfcAddCopiedBytes(uint32_t bytes);
void tfcAddInFlight(uint64_t bytes);
void tfcSubInFlight(uint64_t bytes);
uint64_t tfcInFlight();
// Whether a copy of bytes may start with inFlight bytes in flight.
bool tfcMemoryAdmits(uint64_t inFlight, uint64_t bytes);
// Every bulk data write of a copy or of an archive change is made under this lock, so that
// they never interleave on the disk. It may be entered again by the thread that holds it.
void tfcDiskWriteLock();
void tfcDiskWriteUnlock();

// ---- Single-producer, single-consumer rings ----

struct TFCItem {
    int32_t kind;        // kTfcItemRequest or kTfcItemFinished
    TFCRequest* request;
    int32_t first;       // finished: (bytes, bytes) on success, (0, 1) on failure
    int32_t second;
};
inline constexpr int32_t kTfcItemRequest = 0;
inline constexpr int32_t kTfcItemFinished = 2;

struct TFCRing;
// A ring of capacity slots, holding at most capacity - 1 items.
TFCRing* tfcRingCreate(int capacity);
void tfcRingDestroy(TFCRing* ring);
// Producer: waits 1 ms at a time while the ring is full.
void tfcRingPush(TFCRing* ring, const TFCItem* item);
// Consumer: the oldest item (left in place) or null when empty.
TFCItem* tfcRingPeek(TFCRing* ring);
// Consumer: removes the oldest item into out (may be null); false when empty.
bool tfcRingPop(TFCRing* ring, TFCItem* out);
int tfcRingCount(const TFCRing* ring);
