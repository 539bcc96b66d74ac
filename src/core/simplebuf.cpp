// The text parser's serialisation buffer: a whole file (or a byte copy) read from a position, or
// bytes appended at a position and written out to a file when the buffer is closed.
#include "core/simplebuf.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file/file.h"
#include "file/fileops.h"
#include "platform/fileio.h"
#include "system/error.h"

namespace {

SimpleBuf* newBuffer(bool writing, const char* fileName) {
    auto* buffer = static_cast<SimpleBuf*>(std::calloc(1, sizeof(SimpleBuf)));
    if (!buffer) return nullptr;
    buffer->writing = writing;
    if (fileName) {
        buffer->fileName = strdup(fileName);
        if (!buffer->fileName) {
            std::free(buffer);
            return nullptr;
        }
    }
    return buffer;
}

void freeBuffer(SimpleBuf* buffer) {
    std::free(buffer->data);
    std::free(buffer->fileName);
    std::free(buffer);
}

// The buffer's valid bytes written to a temporary file beside the target, which then replaces
// the target: a reader never sees half a file, a failure leaves the old one, and what a save
// that died left behind is swept.
bool writeWhole(const SimpleBuf* buffer) {
    char located[kFilePathSize * 2];
    if (!fileLocateWrite(buffer->fileName, located, sizeof located)) return false;
    char target[kFileDiskPathSize];
    fileDiskPath(located, target, sizeof target);
    if (buffer->makeWritable) fioSetWritable(target, true, nullptr);
    return fileWriteReplacing(target, buffer->data, buffer->size);
}

}  // namespace

SimpleBuf* SimpleBufOpenRead(const char* fileName) {
    if (!fileName) return nullptr;
    int length = 0;
    auto* bytes = static_cast<unsigned char*>(fileAlloc(fileName, &length));
    if (!bytes) return nullptr;
    SimpleBuf* buffer = newBuffer(false, fileName);
    if (!buffer) {
        std::free(bytes);
        return nullptr;
    }
    // The file layer's block (with its terminating zero) becomes the buffer's data.
    buffer->data = bytes;
    buffer->size = size_t(length);
    buffer->capacity = size_t(length) + 1;
    return buffer;
}

SimpleBuf* SimpleBufSetData(const void* data, size_t size) {
    SimpleBuf* buffer = newBuffer(false, nullptr);
    if (!buffer) return nullptr;
    if (size && SimpleBufReserve(buffer, size) < size) {
        freeBuffer(buffer);
        return nullptr;
    }
    if (size) std::memcpy(buffer->data, data, size);
    buffer->size = size;
    return buffer;
}

SimpleBuf* SimpleBufOpenWrite(const char* fileName, bool makeWritable) {
    SimpleBuf* buffer = newBuffer(true, fileName);
    if (buffer) buffer->makeWritable = makeWritable;
    return buffer;
}

size_t SimpleBufRead(SimpleBuf* buffer, size_t n, void* destination) {
    if (!buffer || buffer->position >= buffer->size) return 0;
    size_t count = buffer->size - buffer->position;
    if (n < count) count = n;
    std::memcpy(destination, buffer->data + buffer->position, count);
    buffer->position += count;
    return count;
}

size_t SimpleBufWrite(SimpleBuf* buffer, size_t n, const void* source) {
    if (!buffer || !n) return 0;
    size_t end = buffer->position + n;
    if (end < n || SimpleBufReserve(buffer, end) < end) return 0;
    std::memcpy(buffer->data + buffer->position, source, n);
    buffer->position = end;
    if (end > buffer->size) buffer->size = end;
    return n;
}

namespace {

template <class T>
size_t writeLe(SimpleBuf* buffer, T value) {
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return SimpleBufWrite(buffer, sizeof bytes, bytes);
}

template <class T>
size_t readLe(SimpleBuf* buffer, T* value) {
    // Bin files are read a word at a time: the whole word in view is the common case.
    if (buffer && buffer->size >= sizeof(T) && buffer->position <= buffer->size - sizeof(T)) {
        const unsigned char* at = buffer->data + buffer->position;
        T v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, at, sizeof v);
        } else {
            for (size_t i = 0; i < sizeof(T); ++i)
                v |= T(at[i]) << (8 * i);
        }
        buffer->position += sizeof(T);
        if (value) *value = v;
        return sizeof(T);
    }
    unsigned char bytes[sizeof(T)] = {};
    size_t got = SimpleBufRead(buffer, sizeof bytes, bytes);
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= T(bytes[i]) << (8 * i);
    if (value) *value = v;
    return got;
}

constexpr size_t pascalPadding(size_t length) {
    return (4 - (2 + length) % 4) % 4;
}

}  // namespace

size_t SimpleBufWriteU16(SimpleBuf* buffer, uint16_t value) {
    return writeLe(buffer, value);
}
size_t SimpleBufReadU16(SimpleBuf* buffer, uint16_t* value) {
    return readLe(buffer, value);
}
size_t SimpleBufWriteU32(SimpleBuf* buffer, uint32_t value) {
    return writeLe(buffer, value);
}
size_t SimpleBufReadU32(SimpleBuf* buffer, uint32_t* value) {
    return readLe(buffer, value);
}
size_t SimpleBufWriteU64(SimpleBuf* buffer, uint64_t value) {
    return writeLe(buffer, value);
}
size_t SimpleBufReadU64(SimpleBuf* buffer, uint64_t* value) {
    return readLe(buffer, value);
}

size_t SimpleBufWriteF32(SimpleBuf* buffer, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return writeLe(buffer, bits);
}

size_t SimpleBufReadF32(SimpleBuf* buffer, float* value) {
    uint32_t bits = 0;
    size_t got = readLe(buffer, &bits);
    if (value) std::memcpy(value, &bits, sizeof bits);
    return got;
}

void SimpleBufSeek(SimpleBuf* buffer, long offset, int origin) {
    if (!buffer) return;
    long base = origin == SEEK_CUR   ? long(buffer->position)
                : origin == SEEK_END ? long(buffer->size)
                                     : 0;
    long target = base + offset;
    if (target < 0) target = 0;
    size_t position = size_t(target);
    if (position > buffer->size) {
        if (SimpleBufReserve(buffer, position) < position) return;
        std::memset(buffer->data + buffer->size, 0, position - buffer->size);
        buffer->size = position;
    }
    buffer->position = position;
}

size_t SimpleBufRemaining(const SimpleBuf* buffer) {
    if (!buffer || buffer->position >= buffer->size) return 0;
    return buffer->size - buffer->position;
}

size_t WritePascalString(SimpleBuf* buffer, const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    if (length > UINT16_MAX) length = UINT16_MAX;
    static const unsigned char zeros[4] = {};
    size_t written = SimpleBufWriteU16(buffer, uint16_t(length));
    written += SimpleBufWrite(buffer, length, text);
    written += SimpleBufWrite(buffer, pascalPadding(length), zeros);
    return written;
}

size_t ReadPascalString(SimpleBuf* buffer, char* destination, size_t size, bool* complete) {
    if (complete) *complete = false;
    if (destination && size) destination[0] = '\0';
    uint16_t length = 0;
    if (SimpleBufReadU16(buffer, &length) != 2) {
        errorPrintf("ReadPascalString: couldn't read len\n");
        return 0;
    }
    size_t taken = 2;
    size_t padding = pascalPadding(length);
    if (!destination || length >= size) {
        errorPrintf("ReadPascalString: string read too long for size\n");
        size_t skip = std::min(SimpleBufRemaining(buffer), size_t(length) + padding);
        buffer->position += skip;
        return taken + skip;
    }
    size_t got = SimpleBufRead(buffer, length, destination);
    destination[got] = '\0';
    taken += got;
    if (got != length) {
        errorPrintf("ReadPascalString: couldn't read entire string\n");
        return taken;
    }
    size_t skip = std::min(SimpleBufRemaining(buffer), padding);
    buffer->position += skip;
    if (complete) *complete = true;
    return taken + skip;
}

size_t SimpleBufReserve(SimpleBuf* buffer, size_t n) {
    if (!buffer) return 0;
    if (buffer->capacity >= n) return buffer->capacity;
    size_t capacity =
        buffer->capacity < kSimpleBufMinCapacity ? kSimpleBufMinCapacity : buffer->capacity;
    while (capacity < n) {
        if (capacity > SIZE_MAX / 2) return buffer->capacity;
        capacity *= 2;
    }
    auto* data = static_cast<unsigned char*>(std::realloc(buffer->data, capacity));
    if (!data) return buffer->capacity;
    buffer->data = data;
    buffer->capacity = capacity;
    return capacity;
}

bool SimpleBufClose(SimpleBuf* buffer) {
    if (!buffer) return true;
    bool ok = true;
    if (buffer->writing && buffer->fileName) {
        ok = writeWhole(buffer);
        if (!ok) Errorf("SimpleBufClose: couldn't write to %s", buffer->fileName);
    }
    freeBuffer(buffer);
    return ok;
}
