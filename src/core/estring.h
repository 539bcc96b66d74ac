// Growable strings: text addressed by a pointer to its first character, bookkeeping in a header before it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The 14 bytes directly before the text. The block is header + capacity + 2 bytes: the text is
// always followed by two zero bytes, so one type holds one-byte and two-byte text alike.
#pragma pack(push, 1)
struct EStringHeader {
    char magic[4];       // "ESTR"
    uint32_t capacity;   // text bytes the block holds, the two zero bytes not counted
    uint32_t length;     // text bytes in use
    uint8_t bufferFlag;  // 1: the block is the caller's and is never freed or reallocated
    uint8_t spare;       // always 0
};
#pragma pack(pop)
static_assert(sizeof(EStringHeader) == 14, "the header is 14 bytes in every build");

inline constexpr int kEStrHeaderSize = 14;
// Header plus the two zero bytes: a caller's block of N bytes holds N - 16 bytes of text.
inline constexpr int kEStrBlockOverhead = 16;
inline constexpr int kEStrDefaultCapacity = 64;
inline constexpr int kEStrStackBufferSize = 1024;

// The memory functions every string block goes through (replaceable).
struct EStringAllocators {
    void* (*allocate)(size_t bytes);  // the default zeroes the first 16 bytes of the block
    void* (*reallocate)(void* block, size_t bytes);
    void (*free)(void* block);
};
EStringAllocators* estrGetAllocators();

// Operations that take the handle's address create the string (capacity 64) when it is null,
// and end with the two zero bytes after the text. Running out of memory is a fatal error.
void estrCreate(char** handle);
void estrCreateWithCapacity(char** handle, int capacity);  // 0 means 64
char* estrCloneCString(const char* text);                  // null for null
char* estrClone(const char* str);                          // a heap copy; null for null
// Frees the block unless it is the caller's; the handle becomes null in both cases.
void estrDestroy(char** handle);

int estrLength(const char* const* handle);
int estrUtf8Length(const char* const* handle);  // UTF-8 characters

// Grows the block when its capacity is below need: the new capacity is the smallest power of
// two above need + 16. A caller's block is left behind for a heap copy. Returns the capacity.
int estrReserve(char** handle, int need);
void estrClear(char** handle);
// Zero-fills a gap when lengthening; returns n.
int estrSetLength(char** handle, int n);
// Leaves a gap as the block held it; returns n (2n for the wide form).
int estrSetSize(char** handle, int n);
int estrSetSizeWide(char** handle, int n);

void estrAppendBytes(char** handle, const void* bytes, int n);
void estrAppendCString(char** handle, const char* text);
void estrAppendEString(char** handle, const char* str);
void estrAppendWCString(char** handle, const char16_t* text);
void estrAppendChar(char** handle, char c);
// Clear, then append; a null source leaves the string empty (and does not create it).
void estrCopyCString(char** handle, const char* text);
void estrCopy(char** handle, const char* str);
// Appends text and blanks up to width characters (a longer text is appended whole).
void estrConcatPadded(const char* text, char** handle, int width);
// Position clamped to [0, length]; a null source inserts nothing.
void estrInsert(char** handle, int position, const void* bytes, int n);
// Position clamped to [0, length], n cut to what follows it.
void estrRemove(char** handle, int position, int n);

// Formats with the printf engine (its "%F" is the compact float). estrPrintf replaces the
// text, estrConcatf appends; both return the number of characters added.
int estrPrintf(char** handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int estrConcatf(char** handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int estrConcatfv(char** handle, const char* format, va_list args);

// The contents become n as a little-endian u32 followed by the zlib stream of the n bytes.
void estrCompress(char** handle, const void* source, int n);
// The reverse of estrCompress. A null or empty source destroys the target. Damaged data (too
// short, a stream that does not inflate to the stored length) leaves the target empty and
// returns false.
bool estrUncompress(char** target, const char* const* source);

// Sets up a caller's block of size bytes (1,024 by default, capacity size - 16) as an empty
// string and returns its text; null for a null buffer or one smaller than 16 bytes.
char* estrStackCreate(void* buffer, int size = kEStrStackBufferSize);
// Writes the two zero bytes after the text.
void estrTerminate(EStringHeader* header);
