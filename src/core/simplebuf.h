// The text parser's serialisation buffer: a whole file (or a byte copy) read from a position, or
// bytes appended at a position and written out to a file when the buffer is closed.
#pragma once

#include <cstddef>

struct SimpleBuf {
    unsigned char* data;
    size_t size;      // bytes read from the file, or the highest offset written
    size_t capacity;  // bytes allocated for data
    size_t position;  // where the next read or write takes place
    bool writing;     // opened for writing: closing writes the bytes to fileName
    char* fileName;   // null for a buffer that lives in memory only
};

// The first reserve of a buffer that grows; then the capacity doubles.
inline constexpr size_t kSimpleBufMinCapacity = 100;

// The whole file in a new buffer for reading at position 0; null when it cannot be read.
SimpleBuf* SimpleBufOpenRead(const char* fileName);
// A new read buffer over a copy of size bytes.
SimpleBuf* SimpleBufSetData(const void* data, size_t size);
// A new empty buffer for writing; closing writes it to fileName (null: nothing is written).
SimpleBuf* SimpleBufOpenWrite(const char* fileName);
// Copies up to n bytes from the position into destination and advances; returns the count.
size_t SimpleBufRead(SimpleBuf* buffer, size_t n, void* destination);
// Copies n bytes to the position, growing the buffer, and advances; returns n (0 when the
// buffer cannot grow).
size_t SimpleBufWrite(SimpleBuf* buffer, size_t n, const void* source);
// Makes the capacity at least n: raised to at least 100, then doubled until it reaches n.
// Returns the capacity (below n only when memory ran out).
size_t SimpleBufReserve(SimpleBuf* buffer, size_t n);
// Writes a buffer opened for writing to its file (reporting "SimpleBufClose: couldn't write to
// %s" when that fails), then frees it. False only when the write failed; null does nothing.
bool SimpleBufClose(SimpleBuf* buffer);
