// Data pools: variable-length byte items (mostly names) stored back to back in one buffer, each
// behind its length word, with item arrays built after loading and a name index built on the
// first lookup. Pig archives keep their string and header-data pools in this form.
//
// File form, little-endian: u32 id, u32 count, u32 byte size, then byte size bytes holding count
// items {u32 length, length bytes}.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stashtable.h"

struct FileWrapper;

inline constexpr int kDataPoolFileHeaderBytes = 12;

struct DataPool {
    uint32_t id;          // kind tag written first in the file
    int32_t count;
    int32_t byteSize;
    uint8_t* data;        // one zero byte past byteSize, so item texts always end inside it
    uint8_t** items;      // address of each item's bytes, after its length word
    uint32_t* lengths;
    StashTable nameIndex; // item text (without case) -> index + 1; private to the process
};

void dataPoolInit(DataPool* pool);
// Frees what the pool owns; a buffer and arrays that lie in shared memory are left there.
void dataPoolDestroy(DataPool* pool);

// The bytes the pool takes in a file.
int dataPoolFileSize(const DataPool* pool);

// Reads id, count, byte size and the buffer; the bytes read. A byte size that is negative or
// larger than what is left of the file reads no buffer.
int pigDataPoolRead(DataPool* pool, FileWrapper* file);
// pigDataPoolRead, then the item arrays: the bytes read, or -1 for a short or malformed pool.
int dataPoolRead(FileWrapper* file, DataPool* pool);
// As dataPoolRead, but while shared memory is on (core/sharedmem.h) the pool lives in the block
// of that name: the first client reads it from the file and publishes it; a later one attaches
// the published copy and skips the pool's bytes in the file (byte size + 12). A copy that does
// not check out against the block and the file is left alone and the file is read instead.
int dataPoolReadShared(const char* sharedName, FileWrapper* file, DataPool* pool);
// The bytes of a pool's shared block: a copy of the pool record, the buffer with its closing
// zero (padded for the arrays after it), the item pointers and the item lengths.
std::size_t dataPoolSharedSize(const DataPool* pool);
// Prints which pools were published and which attached (off unless switched on).
void dataPoolSetSharedDebug(bool on);
// The check made of a pool block that another client published (every client writes them):
// true, with the pool as it lies there (without a name index), only when the size bytes at
// image hold a pool record of this layout whose arrays are exactly what its buffer gives.
bool dataPoolCheckShared(const void* image, std::size_t size, DataPool* out);
// The bytes written, or -1 with a message when the write was short.
int dataPoolWrite(const DataPool* pool, FileWrapper* file);

// Appends an item; the index. The item arrays are not updated: rebuild them after adding.
int dataPoolAdd(DataPool* pool, const void* bytes, uint32_t length);
// Fills the item arrays by walking the buffer: 0, or -1 when the count is impossible or an item
// does not lie wholly inside the buffer.
int dataPoolBuildIndex(DataPool* pool);

// The item's bytes; null for an index outside 0..count-1 or before the arrays are built.
const uint8_t* dataPoolGetItem(const DataPool* pool, int index);
const uint8_t* dataPoolGetItemAndLength(const DataPool* pool, int index, uint32_t* length);
// The index of the first item whose text equals name without regard to case, or -1. Safe from
// any thread once the pool is loaded.
int dataPoolFindIndex(DataPool* pool, const char* name);
