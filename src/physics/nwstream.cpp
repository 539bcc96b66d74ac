// The wrapper's streams, allocator and message sink (see nwstream.h).
#include "physics/nwstream.h"

#include <cstdlib>
#include <cstring>

#include "file/conprint.h"
#include "system/error.h"

// Moves cooked mesh bytes between the physics engine and memory or disk, and gives the engine its
// heap and message output. The memory streams share one process-wide block, and each instance has
// only its own cursor into it and a failure flag. Stores write at the cursor, enlarge the block
// when needed and raise the end that reads may reach, so data just stored is read back after a
// rewind. In both stream classes the typed reads go through take, which zeroes the result and sets
// the flag on a short read, and the typed stores go through storeBuffer.
NwSharedStreamBuffer& nwSharedStreamBuffer() {
    static NwSharedStreamBuffer buffer;
    return buffer;
}

NwSharedStream::NwSharedStream() {
    NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    if (!b.data) {
        b.data = static_cast<uint8_t*>(std::calloc(kNwSharedStreamInitial, 1));
        b.capacity = b.data ? kNwSharedStreamInitial : 0;
        b.used = 0;
    }
    // An existing block is kept with its contents, so the cursor starts at the first byte already
    // there. It is null if the allocation failed, which valid() reports.
    cursor_ = b.data;
}

// The previous buffer is freed: no instance outlives the cooking that made it, and keeping it
// would leak it.
NwSharedStream::NwSharedStream(uint32_t size, const void* bytes) {
    NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    // The old block goes before the copy is made, so bytes must not point into it.
    std::free(b.data);
    // A size of 0 still gets a block of one byte, so the cursor is not null and the stream counts
    // as valid.
    b.data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    b.capacity = b.data ? size : 0;
    b.used = b.capacity;
    if (b.data && size) std::memcpy(b.data, bytes, size);
    cursor_ = b.data;
}

bool NwSharedStream::take(void* dest, uint32_t size) {
    const NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    const size_t at = cursor_ && b.data ? size_t(cursor_ - b.data) : 0;
    // Testing at against used first keeps the subtraction from wrapping. With used 10 and at 8, a
    // read of 4 fails because only 2 bytes remain, and the cursor stays at 8.
    if (!cursor_ || !b.data || at > b.used || size > b.used - at) {
        // Reads stop at what the buffer holds; the caller sees zeros and the failure.
        failed_ = true;
        std::memset(dest, 0, size);
        return false;
    }
    std::memcpy(dest, cursor_, size);
    cursor_ += size;
    return true;
}

uint8_t NwSharedStream::readByte() {
    uint8_t v;
    take(&v, 1);
    return v;
}
uint16_t NwSharedStream::readWord() {
    uint16_t v;
    take(&v, 2);
    return v;
}
uint32_t NwSharedStream::readDword() {
    uint32_t v;
    take(&v, 4);
    return v;
}
float NwSharedStream::readFloat() {
    float v;
    take(&v, 4);
    return v;
}
double NwSharedStream::readDouble() {
    double v;
    take(&v, 8);
    return v;
}
void NwSharedStream::readBuffer(void* dest, uint32_t size) { take(dest, size); }

PxStream& NwSharedStream::storeBuffer(const void* src, uint32_t size) {
    NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    if (!cursor_ || !b.data) return *this;
    const size_t at = size_t(cursor_ - b.data);
    // Grows unless the store ends strictly inside the block.
    if (!(at + size < b.capacity)) {
        // Growth is half the capacity, doubled until it covers the store. At 1000 of 1024, storing
        // 24 bytes gives 1536; storing 600 doubles 512 to 1024 and gives 2048.
        size_t grow = b.capacity / 2 ? b.capacity / 2 : 1;
        while (grow < size) grow *= 2;
        const size_t capacity = size_t(b.capacity) + grow;
        if (capacity > UINT32_MAX) return *this;
        uint8_t* block = static_cast<uint8_t*>(std::malloc(capacity));
        if (!block) return *this;
        std::memcpy(block, b.data, at);
        std::free(b.data);
        b.data = block;
        b.capacity = uint32_t(capacity);
        cursor_ = block + at;
    }
    if (size) std::memcpy(cursor_, src, size);
    cursor_ += size;
    // The end only rises: after 100 bytes, a rewind and a store of 4, it is still 100.
    if (uint32_t(at + size) > b.used) b.used = uint32_t(at + size);
    return *this;
}

PxStream& NwSharedStream::storeByte(uint8_t v) { return storeBuffer(&v, 1); }
PxStream& NwSharedStream::storeWord(uint16_t v) { return storeBuffer(&v, 2); }
PxStream& NwSharedStream::storeDword(uint32_t v) { return storeBuffer(&v, 4); }
PxStream& NwSharedStream::storeFloat(float v) { return storeBuffer(&v, 4); }
PxStream& NwSharedStream::storeDouble(double v) { return storeBuffer(&v, 8); }

void NwSharedStream::rewind() {
    // The cursor is taken afresh from the shared buffer, because growth may have moved the block.
    cursor_ = nwSharedStreamBuffer().data;
    failed_ = false;
}

// This is the cursor's offset, so reads advance it too and a rewind makes it 0. Take the size
// before rewinding.
uint32_t NwSharedStream::bytesWritten() const {
    const NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    return cursor_ && b.data ? uint32_t(cursor_ - b.data) : 0;
}

uint8_t* NwSharedStream::bufferStart() const { return nwSharedStreamBuffer().data; }

void NwSharedStream::freeBuffer() {
    NwSharedStreamBuffer& b = nwSharedStreamBuffer();
    std::free(b.data);
    // With the fields reset, the next default-constructed stream allocates a new block.
    b = NwSharedStreamBuffer{};
}

// ---- The file stream ----

NwStream::NwStream(const char* path, bool load) { file_ = path ? std::fopen(path, load ? "rb" : "wb") : nullptr; }

NwStream::~NwStream() {
    if (file_) std::fclose(file_);
}

void NwStream::take(void* dest, size_t size) {
    // One item of the full size is asked for, so a partial read fails as a whole: with 3 bytes
    // left, a four-byte read yields 0.
    if (!file_ || std::fread(dest, size, 1, file_) != 1) {
        failed_ = true;
        std::memset(dest, 0, size);
    }
}

uint8_t NwStream::readByte() {
    uint8_t v;
    take(&v, 1);
    return v;
}
uint16_t NwStream::readWord() {
    uint16_t v;
    take(&v, 2);
    return v;
}
uint32_t NwStream::readDword() {
    uint32_t v;
    take(&v, 4);
    return v;
}
float NwStream::readFloat() {
    float v;
    take(&v, 4);
    return v;
}
double NwStream::readDouble() {
    double v;
    take(&v, 8);
    return v;
}
void NwStream::readBuffer(void* dest, uint32_t size) {
    // fread returns 0 for a size of 0, which take would count as a failure.
    if (size) take(dest, size);
}
PxStream& NwStream::storeBuffer(const void* src, uint32_t size) {
    if (file_ && size) std::fwrite(src, size, 1, file_);
    return *this;
}
PxStream& NwStream::storeByte(uint8_t v) { return storeBuffer(&v, 1); }
PxStream& NwStream::storeWord(uint16_t v) { return storeBuffer(&v, 2); }
PxStream& NwStream::storeDword(uint32_t v) { return storeBuffer(&v, 4); }
PxStream& NwStream::storeFloat(float v) { return storeBuffer(&v, 4); }
PxStream& NwStream::storeDouble(double v) { return storeBuffer(&v, 8); }

// ---- Allocator and messages ----

void* MyAllocator::malloc(size_t size) { return std::malloc(size); }
void* MyAllocator::realloc(void* block, size_t size) { return std::realloc(block, size); }
void MyAllocator::free(void* block) { std::free(block); }

void MyAllocator::install() {
    (void)word_;
    // The engine keeps the hooks for the process and may free a block after the SDK's heap
    // object is gone, so they call through one heap that lives as long as the process.
    static MyAllocator heap;
    pxSetAllocator([](size_t size) { return heap.malloc(size); }, [](void* block) { heap.free(block); });
}

void NwOutputStream::reportError(int code, const char* message, const char* file, int line) {
    errorTrackCallSite(file, line);
    errorPrintf("Error %d: %s... %s line %d\n", code, message, file, line);
}

void NwOutputStream::reportAssertViolation(const char* message, const char* file, int line) {
    // The method is declared noreturn, so this call must not come back.
    fatalErrorPrintf("%s... %s line %d\n", message, file, line);
}

// The message is passed as an argument, so percent signs in it are not read as formats.
void NwOutputStream::print(const char* message) { conPrintf("%s", message); }

NwOutputStream& nwOutputStream() {
    static NwOutputStream stream;
    return stream;
}
