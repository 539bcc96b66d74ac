// Growable strings: text addressed by a pointer to its first character, bookkeeping in a header before it.
#include "core/estring.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/stringutil.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

constexpr char kMagic[4] = {'E', 'S', 'T', 'R'};
constexpr size_t kCapacityOffset = offsetof(EStringHeader, capacity);
constexpr size_t kLengthOffset = offsetof(EStringHeader, length);
constexpr size_t kFlagOffset = offsetof(EStringHeader, bufferFlag);
constexpr size_t kSpareOffset = offsetof(EStringHeader, spare);
// Capacities stay within int, the type every caller counts in.
constexpr int64_t kMaxNeed = (int64_t(1) << 30) - kEStrBlockOverhead - 1;
// Deflate cannot shrink data by more than about 1032:1; a stored length beyond that (plus a
// little slack for tiny streams) cannot be real.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64;
// The stored length in front of compressed contents.
constexpr int kCompressedLengthSize = 4;

void* defaultAllocate(size_t bytes) {
    void* block = std::malloc(bytes);
    // A new block is an empty, terminated string before anyone writes to it.
    if (block) std::memset(block, 0, std::min<size_t>(bytes, kEStrBlockOverhead));
    // A failed malloc passes through as null; createHeapString turns it into the fatal error.
    return block;
}
void* defaultReallocate(void* block, size_t bytes) { return std::realloc(block, bytes); }
void defaultFree(void* block) { std::free(block); }

// Shared by every string. Blocks are grown and freed with whichever functions are set at that
// moment, so a replacement set has to go in before the first string is allocated, or else accept
// blocks from the previous set. Replacements need not zero memory, because initBlock writes the
// header and both terminators itself.
EStringAllocators g_allocators = {defaultAllocate, defaultReallocate, defaultFree};

// Header fields are read and written bytewise: a caller's block need not be aligned.
char* headerOf(char* text) { return text - kEStrHeaderSize; }
const char* headerOf(const char* text) { return text - kEStrHeaderSize; }

uint32_t readField(const char* text, size_t offset) {
    uint32_t value;
    std::memcpy(&value, headerOf(text) + offset, sizeof(value));
    return value;
}
void writeField(char* text, size_t offset, uint32_t value) {
    std::memcpy(headerOf(text) + offset, &value, sizeof(value));
}

// The capacity counts text bytes only; the header and the two terminating bytes come on top of it
// as kEStrBlockOverhead.
uint32_t capacityOf(const char* text) { return readField(text, kCapacityOffset); }
uint32_t lengthOf(const char* text) { return readField(text, kLengthOffset); }
void setCapacity(char* text, uint32_t value) { writeField(text, kCapacityOffset, value); }
void setLengthField(char* text, uint32_t value) { writeField(text, kLengthOffset, value); }
// The flag is 1 only for blocks set up by estrStackCreate. It decides whether growth may
// reallocate the block and whether estrDestroy may free it.
bool isCallersBlock(const char* text) { return headerOf(text)[kFlagOffset] == 1; }

// Two zero bytes, so the contents also end correctly when read as char16_t. The length must
// already be set and must not exceed the capacity: with both at 8, the zeros go to offsets 8 and
// 9, the two spare bytes of the block.
void terminate(char* text) {
    uint32_t n = lengthOf(text);
    text[n] = '\0';
    text[n + 1] = '\0';
}

[[noreturn]] void outOfMemory(size_t bytes) {
    FatalErrorf("Out of memory: could not allocate %zu bytes for a string", bytes);
}

// Takes 64 bits so that callers can add a length and a count and test the sum before narrowing it
// to int.
void checkNeed(int64_t need) {
    if (need > kMaxNeed) FatalErrorf("Out of memory: a string of %lld bytes is too large", (long long)need);
}

// Writes an empty header for capacity into block and returns its text.
char* initBlock(void* block, uint32_t capacity, uint8_t bufferFlag) {
    char* bytes = static_cast<char*>(block);
    std::memcpy(bytes, kMagic, sizeof(kMagic));
    char* text = bytes + kEStrHeaderSize;
    setCapacity(text, capacity);
    setLengthField(text, 0);
    bytes[kFlagOffset] = char(bufferFlag);
    bytes[kSpareOffset] = 0;
    text[0] = text[1] = '\0';
    return text;
}

// Allocates exactly the capacity asked for; rounding up happens only in estrReserve. The handle
// stores the text pointer, so headerOf must be applied before a block goes back to the allocators.
char* createHeapString(uint32_t capacity) {
    size_t bytes = size_t(capacity) + kEStrBlockOverhead;
    void* block = g_allocators.allocate(bytes);
    if (!block) outOfMemory(bytes);
    return initBlock(block, capacity, 0);
}

// Makes a NULL handle a valid empty string for the functions that write, which is why appending to
// NULL works.
char* ensure(char** handle) {
    if (!*handle) *handle = createHeapString(kEStrDefaultCapacity);
    return *handle;
}

// The result is strictly greater than n: 100 gives 128, and 64 also gives 128. n must stay below
// 2^31 or the shift would wrap to 0 and the loop would not end; estrReserve ensures this by
// calling checkNeed first, which keeps the result at 2^30 or less.
uint32_t nextPowerOfTwoAbove(uint32_t n) {
    uint32_t p = 1;
    while (p <= n) p <<= 1;
    return p;
}

// True when p points into the block of the string text (so a reallocation would move it).
bool pointsInto(const char* text, const void* p) {
    // Compared as integers, because ordering pointers into unrelated blocks is not defined by the
    // language.
    auto block = reinterpret_cast<uintptr_t>(headerOf(text));
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= block && at < block + capacityOf(text) + kEStrBlockOverhead;
}

int toInt(uint32_t n) { return int(n); }

}  // namespace

EStringAllocators* estrGetAllocators() { return &g_allocators; }

// The old value of *handle is neither read nor freed, so the handle may be uninitialised, and a
// string it already held must be destroyed beforehand.
void estrCreate(char** handle) {
    if (handle) *handle = createHeapString(kEStrDefaultCapacity);
}

void estrCreateWithCapacity(char** handle, int capacity) {
    if (!handle) return;
    if (capacity <= 0) capacity = kEStrDefaultCapacity;
    checkNeed(capacity);
    *handle = createHeapString(uint32_t(capacity));
}

char* estrCloneCString(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    checkNeed(int64_t(n));
    // The capacity fits the text exactly, so the first append reallocates. An empty text gets the
    // default capacity instead of 0.
    char* str = createHeapString(n ? uint32_t(n) : uint32_t(kEStrDefaultCapacity));
    std::memcpy(str, text, n);
    setLengthField(str, uint32_t(n));
    terminate(str);
    return str;
}

// str must be a string with a header, since the length comes from there; embedded zero bytes are
// therefore copied too. Unused capacity is not: 5 bytes in a capacity of 256 become a copy with
// capacity 5.
char* estrClone(const char* str) {
    if (!str) return nullptr;
    uint32_t n = lengthOf(str);
    char* copy = createHeapString(n);
    std::memcpy(copy, str, n);
    setLengthField(copy, n);
    terminate(copy);
    return copy;
}

// A caller's block is only let go, never freed. The handle becomes NULL either way, so a second
// call does nothing.
void estrDestroy(char** handle) {
    if (!handle) return;
    if (*handle && !isCallersBlock(*handle)) g_allocators.free(headerOf(*handle));
    *handle = nullptr;
}

int estrLength(const char* const* handle) {
    return handle && *handle ? toInt(lengthOf(*handle)) : 0;
}

int estrUtf8Length(const char* const* handle) {
    return handle && *handle ? utf8StrLen(*handle) : 0;
}

// Ensures room for need text bytes and returns the resulting capacity. A NULL handle gets a string
// even when need is 0 or negative. Growth may move the text, so callers must reload *handle
// afterwards.
int estrReserve(char** handle, int need) {
    if (!handle) return 0;
    char* text = ensure(handle);
    uint32_t capacity = capacityOf(text);
    // The sign is tested first, because a negative need cast to unsigned would look enormous.
    if (need <= 0 || capacity >= uint32_t(need)) return toInt(capacity);
    checkNeed(need);
    // Rounding to a power of two lets repeated small appends reallocate only now and then. The
    // result is the new capacity, and the block overhead is added to it once more for the
    // allocation.
    uint32_t grown = nextPowerOfTwoAbove(uint32_t(need) + kEStrBlockOverhead);
    size_t bytes = size_t(grown) + kEStrBlockOverhead;
    char* block;
    if (isCallersBlock(text)) {
        // The caller's block stays where it is; the string continues on the heap.
        headerOf(text)[kFlagOffset] = 0;
        block = static_cast<char*>(g_allocators.allocate(bytes));
        if (!block) outOfMemory(bytes);
        // The flag was cleared before this copy so that the new header carries 0; with a 1 there,
        // estrDestroy would never free the heap block.
        std::memcpy(block, headerOf(text), size_t(capacity) + kEStrBlockOverhead);
    } else {
        block = static_cast<char*>(g_allocators.reallocate(headerOf(text), bytes));
        if (!block) outOfMemory(bytes);
    }
    text = block + kEStrHeaderSize;
    // Contents, length and flag came along with the block; only the capacity field is out of date.
    setCapacity(text, grown);
    *handle = text;
    return toInt(grown);
}

// Keeps the block and its capacity for reuse. A NULL handle stays NULL.
void estrClear(char** handle) {
    if (!handle || !*handle) return;
    setLengthField(*handle, 0);
    terminate(*handle);
}

int estrSetLength(char** handle, int n) {
    if (!handle) return 0;
    n = std::max(n, 0);
    estrReserve(handle, n);
    char* text = *handle;
    uint32_t old = lengthOf(text);
    // Bytes beyond the old length may be left over from longer contents, so they are zeroed along
    // with both terminators. Going from 2 to 5 clears 5 + 2 - 2 = 5 bytes, offsets 2 to 6.
    if (uint32_t(n) > old) std::memset(text + old, 0, uint32_t(n) + 2 - old);
    setLengthField(text, uint32_t(n));
    terminate(text);
    return n;
}

// Unlike estrSetLength, leaves the bytes between the old and new length as they are. It suits
// callers that fill the text right afterwards, as estrUncompress does, or have already written it,
// as estrCompress does.
int estrSetSize(char** handle, int n) {
    if (!handle) return 0;
    n = std::max(n, 0);
    estrReserve(handle, n);
    setLengthField(*handle, uint32_t(n));
    terminate(*handle);
    return n;
}

int estrSetSizeWide(char** handle, int n) {
    // n counts two-byte units. Doubling in 64 bits and capping keeps the conversion to int from
    // wrapping: 2000000000 units would otherwise turn negative and be taken as 0. The cap lies one
    // above what estrReserve agrees to grow to.
    return estrSetSize(handle, int(std::min<int64_t>(int64_t(std::max(n, 0)) * 2, kMaxNeed + 1)));
}

// With null bytes or a count of 0 or less nothing is added, but a NULL handle still becomes an
// empty string.
void estrAppendBytes(char** handle, const void* bytes, int n) {
    if (!handle) return;
    char* text = ensure(handle);
    if (bytes && n > 0) {
        uint32_t length = lengthOf(text);
        checkNeed(int64_t(length) + n);
        // Appending a piece of the string itself: find it again after the block moves.
        ptrdiff_t inside = -1;
        // The offset is taken before estrReserve, since the old address may be gone after it.
        if (pointsInto(text, bytes)) inside = static_cast<const char*>(bytes) - text;
        estrReserve(handle, int(length) + n);
        text = *handle;
        if (inside >= 0) bytes = text + inside;
        std::memmove(text + length, bytes, size_t(n));
        setLengthField(text, length + uint32_t(n));
    }
    terminate(text);
}

void estrAppendCString(char** handle, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    checkNeed(int64_t(n));
    estrAppendBytes(handle, text, int(n));
}

// Takes the length from the header of str, so zero bytes inside it are appended as well.
void estrAppendEString(char** handle, const char* str) {
    estrAppendBytes(handle, str, str ? toInt(lengthOf(str)) : 0);
}

// Stores the units as raw bytes in the machine's byte order, so the length grows by two per unit.
void estrAppendWCString(char** handle, const char16_t* text) {
    size_t units = 0;
    if (text) while (text[units]) ++units;
    checkNeed(int64_t(units) * 2);
    estrAppendBytes(handle, text, int(units * 2));
}

void estrAppendChar(char** handle, char c) {
    if (!handle) return;
    char* text = ensure(handle);
    uint32_t length = lengthOf(text);
    // The length never exceeds the capacity, so equality is enough to detect a full string.
    if (length == capacityOf(text)) {
        estrReserve(handle, int(length) + 1);
        text = *handle;
    }
    text[length] = c;
    setLengthField(text, length + 1);
    terminate(text);
}

// A null text empties an existing string and leaves a NULL handle NULL, while an empty text
// creates the string.
void estrCopyCString(char** handle, const char* text) {
    if (!handle) return;
    estrClear(handle);
    if (text) estrAppendCString(handle, text);
}

void estrCopy(char** handle, const char* str) {
    if (!handle) return;
    if (str == *handle) return;  // copying a string onto itself changes nothing
    estrClear(handle);
    if (str) estrAppendEString(handle, str);
}

// Pads on the right with spaces up to width bytes; longer text is appended whole. "ab" with width
// 5 gains three spaces.
void estrConcatPadded(const char* text, char** handle, int width) {
    if (!handle) return;
    width = std::max(width, 0);
    estrReserve(handle, estrLength(handle) + width + 2);
    int n = text ? int(std::strlen(text)) : 0;
    estrAppendBytes(handle, text, n);
    if (n < width) {
        int pad = width - n;
        uint32_t length = lengthOf(*handle);
        estrReserve(handle, int(length) + pad);
        std::memset(*handle + length, ' ', size_t(pad));
        setLengthField(*handle, length + uint32_t(pad));
        terminate(*handle);
    }
}

void estrInsert(char** handle, int position, const void* bytes, int n) {
    if (!handle || !bytes) return;
    char* text = ensure(handle);
    if (n <= 0) return;
    uint32_t length = lengthOf(text);
    checkNeed(int64_t(length) + n);
    // Out-of-range positions move to the nearest end, so a large position appends.
    position = std::clamp(position, 0, int(length));
    // The text moves under a piece of itself: insert from a copy.
    std::string copy;
    if (pointsInto(text, bytes)) {
        copy.assign(static_cast<const char*>(bytes), size_t(n));
        bytes = copy.data();
    }
    estrReserve(handle, int(length) + n);
    text = *handle;
    // Opens a gap of n bytes; memmove is needed because the tail overlaps its new place. Inserting
    // "XY" at 1 into "abcd" moves "bcd" to offset 3 and gives "aXYbcd".
    std::memmove(text + position + n, text + position, length - uint32_t(position) + 1);
    std::memcpy(text + position, bytes, size_t(n));
    setLengthField(text, length + uint32_t(n));
    terminate(text);
}

void estrRemove(char** handle, int position, int n) {
    if (!handle || !*handle) return;
    char* text = *handle;
    int length = toInt(lengthOf(text));
    position = std::clamp(position, 0, length);
    // The count is cut to what follows position: removing 10 bytes at 4 from "abcdef" removes 2
    // and leaves "abcd".
    n = std::clamp(n, 0, length - position);
    std::memmove(text + position, text + position + n, size_t(length - position - n));
    setLengthField(text, uint32_t(length - n));
    terminate(text);
}

// Formats straight into the free space behind the text, and measures and grows only when that
// fails. Returns the number of bytes added, not the total length.
int estrConcatfv(char** handle, const char* format, va_list args) {
    if (!handle) return 0;
    char* text = ensure(handle);
    uint32_t length = lengthOf(text);
    int room = toInt(capacityOf(text) - length);
    // The block has two bytes after the capacity, so the engine may terminate at the room.
    va_list pass;
    // A pass over the arguments uses up its va_list, so each of the up to three passes gets a
    // fresh copy and args stays intact.
    va_copy(pass, args);
    int n = bufnVPrintf(text + length, room + 2, room, format, pass);
    va_end(pass);
    // A negative result means the output did not fit. The length field is still the old one, so
    // the second pass overwrites any partial output from the same offset.
    if (n < 0) {
        va_copy(pass, args);
        int need = bufVPrintfLength(format, pass);
        va_end(pass);
        checkNeed(int64_t(length) + need + 1);
        estrReserve(handle, int(length) + need + 1);
        text = *handle;
        room = toInt(capacityOf(text) - length);
        va_copy(pass, args);
        n = bufnVPrintf(text + length, room + 2, room, format, pass);
        va_end(pass);
        if (n < 0) n = 0;  // the measure is never short of what the engine writes
    }
    setLengthField(text, length + uint32_t(n));
    terminate(text);
    return n;
}

int estrConcatf(char** handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = estrConcatfv(handle, format, args);
    va_end(args);
    return n;
}

int estrPrintf(char** handle, const char* format, ...) {
    if (!handle) return 0;
    estrClear(handle);
    va_list args;
    va_start(args, format);
    int n = estrConcatfv(handle, format, args);
    va_end(args);
    return n;
}

// The result is the uncompressed size in four bytes, followed by the zlib stream. Null source or
// negative n compresses as empty data.
void estrCompress(char** handle, const void* source, int n) {
    if (!handle) return;
    if (!source || n < 0) n = 0;
    // For 1000 bytes this asks for 1000 + 0 + 0 + 15 = 1015, of which 4 go to the stored length.
    int64_t need = int64_t(n) + n / 4096 + n / 16384 + 15;
    checkNeed(need);
    estrReserve(handle, int(need));
    uLongf packed = 0;
    int rc = Z_BUF_ERROR;
    // That room holds what zlib makes of nearly any data; only when it is really short does
    // the string grow to zlib's own bound and compress again.
    for (int attempt = 0; attempt < 2 && rc == Z_BUF_ERROR; ++attempt) {
        if (attempt) {
            int64_t bound = int64_t(compressBound(uLong(n))) + kCompressedLengthSize;
            checkNeed(bound);
            estrReserve(handle, int(bound));
        }
        char* text = *handle;
        // In and out value for zlib: the room available before the call, the stream size after it.
        // It has to be set again for each attempt.
        packed = capacityOf(text) - kCompressedLengthSize;
        rc = compress2(reinterpret_cast<Bytef*>(text + kCompressedLengthSize), &packed,
                       static_cast<const Bytef*>(source ? source : ""), uLong(n), Z_DEFAULT_COMPRESSION);
    }
    if (rc != Z_OK) FatalErrorf("Out of memory: zlib could not compress %d bytes (%d)", n, rc);
    char* text = *handle;
    // Written low byte first whatever the machine's byte order, matching how estrUncompress
    // reassembles it: 1000 is stored as 232, 3, 0, 0.
    uint8_t stored[kCompressedLengthSize] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    std::memcpy(text, stored, sizeof(stored));
    estrSetSize(handle, kCompressedLengthSize + int(packed));
}

// An empty or NULL source succeeds and leaves target NULL; damaged data returns false and leaves
// target an empty string.
bool estrUncompress(char** target, const char* const* source) {
    if (!target) return false;
    const char* packed = source ? *source : nullptr;
    if (!packed || lengthOf(packed) == 0) {
        estrDestroy(target);
        return true;
    }
    // Inflating a string into itself: read from a copy.
    char* copy = nullptr;
    if (packed == *target) {
        copy = estrClone(packed);
        packed = copy;
    }
    uint32_t packedLength = lengthOf(packed);
    bool ok = false;
    if (packedLength >= uint32_t(kCompressedLengthSize)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(packed);
        uint32_t n = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24;
        uint64_t body = packedLength - kCompressedLengthSize;
        // The stored size is checked before anything is allocated for it, so a damaged one yields
        // false instead of a huge block or the fatal error in checkNeed. A 10-byte body may claim
        // at most 10 * 1032 + 64 = 10384 bytes.
        if (n <= uint64_t(kMaxNeed) && n <= body * kMaxInflateRatio + kInflateSlack) {
            estrSetSize(target, int(n));
            uLongf produced = n;
            int rc = uncompress(reinterpret_cast<Bytef*>(*target), &produced,
                                bytes + kCompressedLengthSize, uLong(body));
            // A stream that inflates cleanly but to fewer bytes than stored also counts as
            // damaged.
            ok = rc == Z_OK && produced == n;
        }
    }
    if (!ok) {
        estrSetLength(target, 0);
    }
    estrDestroy(&copy);
    return ok;
}

// Builds an empty string in the caller's memory, which must outlive its use there. A size equal to
// the overhead gives capacity 0; once the text outgrows the buffer, estrReserve continues it on
// the heap, so estrDestroy is still needed.
char* estrStackCreate(void* buffer, int size) {
    if (!buffer || size < kEStrBlockOverhead) return nullptr;
    return initBlock(buffer, uint32_t(size - kEStrBlockOverhead), 1);
}

// For code that holds the header and has written text and length directly; the length field must
// be set first, as it determines where the zeros go.
void estrTerminate(EStringHeader* header) {
    if (header) terminate(reinterpret_cast<char*>(header) + kEStrHeaderSize);
}
