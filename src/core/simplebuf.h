// The text parser's serialisation buffer: a whole file (or a byte copy) read from a position, or
// bytes appended at a position and written out to a file when the buffer is closed.
#pragma once

#include <cstddef>
#include <cstdint>

struct SimpleBuf {
    unsigned char* data;
    size_t size;      // bytes read from the file, or the highest offset written
    size_t capacity;  // bytes allocated for data
    size_t position;  // where the next read or write takes place
    bool writing;       // opened for writing: closing writes the bytes to fileName
    bool makeWritable;  // a read-only file at fileName is made writable before it is replaced
    char* fileName;     // null for a buffer that lives in memory only
};

// The first reserve of a buffer that grows; then the capacity doubles.
inline constexpr size_t kSimpleBufMinCapacity = 100;

// The whole file, found through the file layer (a game path, a disk path or an archive path),
// in a new buffer for reading at position 0; null when it cannot be read.
SimpleBuf* SimpleBufOpenRead(const char* fileName);
// A new read buffer over a copy of size bytes.
SimpleBuf* SimpleBufSetData(const void* data, size_t size);
// A new empty buffer for writing; closing writes it to fileName (null: nothing is written), a
// game path taking its place in the data folders. Nothing touches the disk before the close.
SimpleBuf* SimpleBufOpenWrite(const char* fileName, bool makeWritable = false);
// Copies up to n bytes from the position into destination and advances; returns the count.
size_t SimpleBufRead(SimpleBuf* buffer, size_t n, void* destination);
// Copies n bytes to the position, growing the buffer, and advances; returns n (0 when the
// buffer cannot grow).
size_t SimpleBufWrite(SimpleBuf* buffer, size_t n, const void* source);
// Little-endian fixed-width values at the position; reads answer the bytes actually read
// (short at the end of the data, the value then 0 in its missing bytes).
size_t SimpleBufWriteU16(SimpleBuf* buffer, uint16_t value);
size_t SimpleBufReadU16(SimpleBuf* buffer, uint16_t* value);
size_t SimpleBufWriteU32(SimpleBuf* buffer, uint32_t value);
size_t SimpleBufReadU32(SimpleBuf* buffer, uint32_t* value);
size_t SimpleBufWriteU64(SimpleBuf* buffer, uint64_t value);  // low word first
size_t SimpleBufReadU64(SimpleBuf* buffer, uint64_t* value);
size_t SimpleBufWriteF32(SimpleBuf* buffer, float value);  // its bit pattern as a u32
size_t SimpleBufReadF32(SimpleBuf* buffer, float* value);
// Moves the position relative to the start (SEEK_SET), the position (SEEK_CUR) or the end of
// the valid bytes (SEEK_END). Below 0 becomes 0; past the valid bytes extends them (zeroed).
void SimpleBufSeek(SimpleBuf* buffer, long offset, int origin);
// The bytes between the position and the end of the valid bytes.
size_t SimpleBufRemaining(const SimpleBuf* buffer);

// Pascal strings: a u16 length L (null is written as ""), the L bytes, then zeros up to a
// multiple of 4 (2 + L + padding). Both answer the bytes taken.
size_t WritePascalString(SimpleBuf* buffer, const char* text);
// Into a destination of size bytes: L < size copies and terminates the text; otherwise the text
// is skipped with "ReadPascalString: string read too long for size\n" and the destination left
// empty. A missing length reports "ReadPascalString: couldn't read len\n" (0 taken), text cut
// short "ReadPascalString: couldn't read entire string\n". *complete (when given) tells whether
// the whole string was read into the destination.
size_t ReadPascalString(SimpleBuf* buffer, char* destination, size_t size,
                        bool* complete = nullptr);

// Makes the capacity at least n: raised to at least 100, then doubled until it reaches n.
// Returns the capacity (below n only when memory ran out).
size_t SimpleBufReserve(SimpleBuf* buffer, size_t n);
// Writes a buffer opened for writing to its file, then frees it. The bytes go to a temporary
// file beside it that replaces the file only once it is whole on the disk, so a failed write
// leaves the old file as it was. False only when the write failed, which is reported as
// "SimpleBufClose: couldn't write to %s"; null does nothing.
bool SimpleBufClose(SimpleBuf* buffer);
