// The text parser's serialisation buffer: a whole file (or a byte copy) read from a position, or
// bytes appended at a position and written out to a file when the buffer is closed.
#include "core/simplebuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/error.h"

namespace {

constexpr size_t kReadChunk = 64 * 1024;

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

}  // namespace

SimpleBuf* SimpleBufOpenRead(const char* fileName) {
    if (!fileName) return nullptr;
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return nullptr;
    SimpleBuf* buffer = newBuffer(false, fileName);
    bool ok = buffer != nullptr;
    // Read in chunks rather than trusting a size taken beforehand: the file may be a pipe or
    // change while it is read.
    while (ok) {
        if (SimpleBufReserve(buffer, buffer->size + kReadChunk) < buffer->size + kReadChunk) {
            ok = false;
            break;
        }
        size_t got = std::fread(buffer->data + buffer->size, 1, kReadChunk, file);
        buffer->size += got;
        if (got < kReadChunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        if (buffer) freeBuffer(buffer);
        return nullptr;
    }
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

SimpleBuf* SimpleBufOpenWrite(const char* fileName) {
    return newBuffer(true, fileName);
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
        std::FILE* file = std::fopen(buffer->fileName, "wb");
        ok = file &&
             (!buffer->size || std::fwrite(buffer->data, 1, buffer->size, file) == buffer->size);
        if (file && std::fclose(file) != 0) ok = false;
        if (!ok) Errorf("SimpleBufClose: couldn't write to %s", buffer->fileName);
    }
    freeBuffer(buffer);
    return ok;
}
