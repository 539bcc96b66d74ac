// Bit streams: the bit-level encodings in which every message of every server link travels.
#include "net/bitstream.h"

#include "system/error.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

std::atomic<uint32_t> bsStatsPackedFirstFit[kBsStatsPackedSize];
std::atomic<uint32_t> bsStatsPackedOverflow[kBsStatsPackedSize];
std::atomic<uint32_t> bsStatsPackedPack1[kBsStatsPackedSize];

using namespace bitstream_detail;

namespace {

constexpr const char* kNullText = "(null)";
constexpr int kTagBits = 3;
constexpr int kTypedWidthStart = 5;
constexpr size_t kStringBufferStart = 2000;
constexpr size_t kReportTextSize = 1000;
// Compression works in a stack buffer up to this size (one ordinary packet never needs more).
constexpr size_t kCompressStackBytes = 100000;
constexpr int kZlibWindowBits = 15;

std::atomic<bool> g_strict{false};
std::atomic<BitStreamErrorCallback> g_errorCallback{nullptr};

inline uint64_t cursorPos(const BitStream* bs) { return uint64_t(bs->cursorByte) * 8 + bs->cursorBit; }

inline void setCursor(BitStream* bs, uint64_t pos) {
    bs->cursorByte = uint32_t(pos >> 3);
    bs->cursorBit = uint32_t(pos & 7);
}

// Makes sure bytes [0, end) are inside the buffer, asking the owner to grow it once. A grow
// callback that leaves the buffer too small counts as no room: nothing may be written past it.
bool ensureRoom(BitStream* bs, uint64_t end) {
    if (end <= bs->capacity) return true;
    if (!bs->growCallback || !bs->growCallback(bs) || end > bs->capacity || !bs->data) {
        bs->errorFlags = kBsErrorWriteOverflow;
        return false;
    }
    return true;
}

// Like ensureRoom, but keeps growing while each call makes progress (arrays and strings may
// need several doublings at once).
bool ensureRoomRepeated(BitStream* bs, uint64_t end) {
    while (end > bs->capacity) {
        uint32_t before = bs->capacity;
        if (!bs->growCallback || !bs->growCallback(bs) || bs->capacity <= before || !bs->data) {
            bs->errorFlags = kBsErrorWriteOverflow;
            return false;
        }
    }
    return true;
}

// Moves the cursor to bit `end` of the word at wordStart and raises size and bit length.
void advanceWritten(BitStream* bs, uint32_t wordStart, uint32_t end) {
    const uint32_t byte = wordStart + (end >> 3);
    bs->cursorByte = byte;
    bs->cursorBit = end & 7;
    bs->size = std::max(bs->size, byte);
    bs->bitLength = std::max(bs->bitLength, byte * 8 + (end & 7));
}

}  // namespace

namespace bitstream_detail {

// Writes n (1..32) bits anywhere: grows the buffer when needed and never touches a byte past
// its end. Kept out of line so that the normal path needs no stack frame.
[[gnu::cold]] bool writeFieldSlow(BitStream* bs, uint32_t n, uint32_t value) {
    const uint64_t reach = uint64_t(bs->cursorByte) + ((bs->cursorBit + n + 7) >> 3);
    if (!ensureRoom(bs, reach)) return false;
    const uint32_t wordStart = bs->cursorByte & ~3u;
    const uint32_t off = ((bs->cursorByte & 3u) << 3) + bs->cursorBit;
    const uint32_t end = off + n;
    uint8_t tmp[8] = {};
    const uint32_t avail = std::min<uint32_t>(8, bs->capacity - wordStart);
    std::memcpy(tmp, bs->data + wordStart, avail);
    const uint64_t cur = loadLE64(tmp);
    const uint64_t keepHigh = end <= 32 ? 0xFFFFFFFF00000000ull : 0;
    storeLE64(tmp, (cur & (lowMask(off) | keepHigh)) | ((uint64_t(value) & lowMask(n)) << off));
    if (end == 32) tmp[4] = 0;
    std::memcpy(bs->data + wordStart, tmp, std::min<uint32_t>(avail, end < 32 ? 4 : 8));
    advanceWritten(bs, wordStart, end);
    return true;
}

void writeRunThrough(BitStream* bs, uint32_t n, uint32_t value) { bsWriteBits(bs, int(n), value); }
void writeRunPackedThrough(BitStream* bs, uint32_t start, uint32_t value) { bsWriteBitsPack(bs, int(start), value); }
uint32_t readRunThrough(BitStream* bs, uint32_t n) { return bsReadBits(bs, int(n)); }
uint32_t readRunPackedThrough(BitStream* bs, uint32_t start) { return bsReadBitsPack(bs, int(start)); }

}  // namespace bitstream_detail

namespace {

// The writer's groups of a packed value: `ones` 1-bits for the all-ones groups (group),
// then the remainder in `width` bits.
struct PackedGroups {
    uint32_t group;
    uint32_t ones;
    uint32_t width;
    uint32_t remainder;
};

inline PackedGroups packedGroups(uint32_t startWidth, uint32_t value) {
    const PackedLayout& l = kPackedLayouts[startWidth];
    const uint32_t k = packedGroup(l, value);
    return {k, l.offset[k], l.width[k], uint32_t(value - l.before[k])};
}

// Bits that a raw field and a packed value take in this stream.
uint32_t fieldBits(const BitStream* bs, uint32_t n) { return bs->byteAligned ? (n + 7) & ~7u : n; }

uint32_t packedBits(const BitStream* bs, int startWidth, uint32_t value) {
    if (bs->byteAligned) return 32;
    PackedGroups g = packedGroups(clampStartWidth(startWidth), value);
    return g.ones + g.width;
}

uint32_t packedFieldBits(const BitStream* bs, bool typed, int startWidth, uint32_t value) {
    uint32_t header = typed ? fieldBits(bs, kTagBits) + packedBits(bs, kTypedWidthStart, uint32_t(startWidth)) : 0;
    return header + packedBits(bs, startWidth, value);
}

void consolePrint(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A typed-stream report: printed after a newline and handed to the error callback.
void report(const char* text) {
    std::printf("\n");
    consolePrint(text);
    if (BitStreamErrorCallback cb = g_errorCallback.load()) cb(text);
}

// The calling thread's buffer for bsReadString: starts at 2,000 bytes, doubles when full.
struct StringBuffer {
    std::unique_ptr<char[]> text;
    size_t capacity = 0;

    char* reserve(size_t need) {
        if (need > capacity) {
            size_t grown = capacity ? capacity : kStringBufferStart;
            while (grown < need) grown *= 2;
            text.reset(new char[grown]);
            capacity = grown;
        }
        return text.get();
    }
};

thread_local StringBuffer t_stringBuffer;

// Eight characters of a string that starts `bit` bits into p[0] (reads p[0] to p[8]).
inline uint64_t unalignedChars(const uint8_t* p, uint32_t bit) {
    return (loadLE64(p) >> bit) | (uint64_t(p[8]) << (64 - bit));
}

// Non-zero when one of the eight bytes is 0; its lowest set bit marks the first such byte.
inline uint64_t hasZeroByte(uint64_t v) {
    return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// Finds the string at the cursor: its terminating zero must start no later than the bit length
// (inside the data or in the byte after it, which writers leave clear) and inside the buffer.
// Answers the length, or -1.
long findString(const BitStream* bs) {
    const uint64_t start = cursorPos(bs);
    if (start > bs->bitLength || !bs->data) return -1;
    const uint32_t bit = bs->cursorBit;
    // Last byte index at which a character may start, and the bytes that reading it needs.
    const uint64_t lastStart = (uint64_t(bs->bitLength) - start) / 8;
    const uint64_t reachable = bs->capacity > bs->cursorByte ? bs->capacity - bs->cursorByte : 0;
    const uint64_t limit = std::min(lastStart + 1, bit ? (reachable ? reachable - 1 : 0) : reachable);
    const uint8_t* p = bs->data + bs->cursorByte;
    if (bit == 0) {
        const void* zero = std::memchr(p, 0, size_t(limit));
        return zero ? long(static_cast<const uint8_t*>(zero) - p) : -1;
    }
    uint64_t i = 0;
    for (; i + 8 <= limit; i += 8) {
        const uint64_t z = hasZeroByte(unalignedChars(p + i, bit));
        if (z) return long(i + uint64_t(std::countr_zero(z)) / 8);
    }
    for (; i < limit; i++) {
        if (uint8_t((p[i] >> bit) | (p[i + 1] << (8 - bit))) == 0) return long(i);
    }
    return -1;
}

void copyString(const BitStream* bs, long length, char* out) {
    const uint8_t* p = bs->data + bs->cursorByte;
    const uint32_t bit = bs->cursorBit;
    if (bit == 0) {
        std::memcpy(out, p, size_t(length));
    } else {
        long i = 0;
        for (; i + 8 <= length; i += 8) storeLE64(reinterpret_cast<uint8_t*>(out + i), unalignedChars(p + i, bit));
        for (; i < length; i++) out[i] = char((p[i] >> bit) | (p[i + 1] << (8 - bit)));
    }
    out[length] = 0;
}

void writeString(BitStream* bs, const char* text) {
    if (!text) text = "";
    const size_t length = std::strlen(text);
    const uint32_t bit = bs->cursorBit;
    // The characters and the zero, plus the byte that takes the high part of the last one.
    const uint64_t end = uint64_t(bs->cursorByte) + length + 1 + (bit ? 1 : 0);
    if (end > bs->capacity && !ensureRoomRepeated(bs, end)) return;
    uint8_t* p = bs->data + bs->cursorByte;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    // The bits below the cursor stay; everything from the cursor on is the text's.
    if (bit == 0) {
        std::memcpy(p, s, length + 1);
        if (uint64_t(bs->cursorByte) + length + 1 < bs->capacity) p[length + 1] = 0;
    } else {
        p[0] = uint8_t((p[0] & lowMask(bit)) | (s[0] << bit));
        size_t i = 1;
        for (; i + 7 <= length; i += 8) storeLE64(p + i, (loadLE64(s + i) << bit) | (s[i - 1] >> (8 - bit)));
        for (; i <= length; i++) p[i] = uint8_t((s[i - 1] >> (8 - bit)) | (s[i] << bit));
        p[length + 1] = uint8_t(s[length] >> (8 - bit));
    }
    bs->cursorByte += uint32_t(length + 1);
    bs->size += uint32_t(length + 1);
    bs->bitLength = uint32_t(cursorPos(bs));
}

const char* readStringInto(BitStream* bs, int* length) {
    if (length) *length = 0;
    if (bs->errorFlags) return kNullText;
    long n = findString(bs);
    if (n < 0) {
        bs->errorFlags = kBsErrorReadOverflow;
        return kNullText;
    }
    char* out = t_stringBuffer.reserve(size_t(n) + 1);
    copyString(bs, n, out);
    setCursor(bs, cursorPos(bs) + uint64_t(n + 1) * 8);
    if (length) *length = int(n);
    return out;
}

// Typed reads: the tag, then the width the caller expects. A failed tag read keeps the read
// error; a wrong tag or width is a mismatch.
bool typedTag(BitStream* bs, int expected) {
    if (bs->errorFlags) return false;
    return bsTypedCheckTag(bs, expected) != 0;
}

void typedWidth(BitStream* bs, const char* what, int expected) {
    uint32_t width = bsReadBitsPack(bs, kTypedWidthStart);
    if (bs->errorFlags) return;
    if (width != uint32_t(expected)) {
        if (g_strict.load()) bsReportWrongSize(what, expected, int(width));
        bs->errorFlags = kBsErrorTypeMismatch;
    }
}

void typedHeader(BitStream* bs, int tag, int width) {
    bsWriteBits(bs, kTagBits, uint32_t(tag));
    bsWriteBitsPack(bs, kTypedWidthStart, uint32_t(width));
}

// The zlib allocators over the C heap.
voidpf zlibAllocCallback(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void zlibFreeCallback(voidpf, voidpf address) { std::free(address); }

// The process's one-shot inflater: one z_stream behind one lock, reset for every use.
int zlibInflateShared(uint8_t* out, uint32_t outSize, const uint8_t* in, uint32_t inSize,
                      uint32_t* produced, uint32_t* leftOver) {
    static std::mutex lock;
    static z_stream stream;
    static bool ready = false;
    std::lock_guard<std::mutex> guard(lock);
    int rc;
    if (!ready) {
        std::memset(&stream, 0, sizeof(stream));
        stream.zalloc = zlibAllocCallback;
        stream.zfree = zlibFreeCallback;
        rc = inflateInit2(&stream, kZlibWindowBits);
        if (rc != Z_OK) return rc;
        ready = true;
    } else {
        rc = inflateReset2(&stream, kZlibWindowBits);
        if (rc != Z_OK) return rc;
    }
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inSize;
    stream.next_out = out;
    stream.avail_out = outSize;
    rc = inflate(&stream, Z_FINISH);
    *produced = outSize - stream.avail_out;
    *leftOver = stream.avail_in;
    return rc;
}

const char* zlibErrorText(int rc, bool compressing) {
    switch (rc) {
        case Z_BUF_ERROR: return "Not a big enough buffer";
        case Z_MEM_ERROR: return "Memory error";
        case Z_DATA_ERROR: if (!compressing) return "Bad input data"; [[fallthrough]];
        default: return "Unknown error";
    }
}

// Empties the stream for rewriting: nothing written, cursor at 0, write mode.
void emptyStream(BitStream* bs, bool clearAll) {
    bs->cursorByte = bs->cursorBit = 0;
    bs->size = bs->bitLength = 0;
    bs->errorFlags = kBsErrorNone;
    bs->mode = kBsModeWrite;
    if (bs->data) std::memset(bs->data, 0, clearAll ? bs->capacity : std::min<uint32_t>(4, bs->capacity));
}

}  // namespace

// ---- setup and cursor

void initBitStream(BitStream* bs, uint8_t* buffer, uint32_t capacity, int byteAligned,
                   BitStreamGrowCallback growCallback) {
    std::memset(bs, 0, sizeof(*bs));
    bs->data = buffer;
    bs->capacity = buffer ? capacity : 0;
    bs->growCallback = growCallback;
    bs->mode = kBsModeWrite;
    bs->byteAligned = byteAligned;
    if (buffer) std::memset(buffer, 0, std::min<uint32_t>(4, bs->capacity));
}

void bsChangeMode(BitStream* bs, int mode) {
    if (bs->mode == mode) return;
    bsRewind(bs);
    bs->mode = mode;
}

void bsRewind(BitStream* bs) {
    bs->cursorByte = bs->cursorBit = 0;
    bs->errorFlags = kBsErrorNone;
}

uint32_t bsGetBitLength(const BitStream* bs) { return bs->bitLength; }
int bsGetByteAligned(const BitStream* bs) { return bs->byteAligned; }
int bsGetErrorFlags(const BitStream* bs) { return bs->errorFlags; }
uint32_t bsGetCursorBitPosition(const BitStream* bs) { return bs->cursorByte * 8 + bs->cursorBit; }
uint32_t bsGetCursorByte(const BitStream* bs) { return bsGetCursorBitPosition(bs) / 8; }
void bsSetCursorBitPosition(BitStream* bs, uint32_t bit) { setCursor(bs, bit); }

void bsSetEndOfStreamPosition(BitStream* bs, uint32_t bit) {
    setCursor(bs, bit);
    bs->size = bit / 8;
    bs->bitLength = bit;
    if (bs->data && bs->cursorByte < bs->capacity)
        bs->data[bs->cursorByte] &= uint8_t(lowMask(bs->cursorBit));
}

int bsEnded(const BitStream* bs) {
    return (bs->errorFlags & 2) || cursorPos(bs) >= bs->bitLength ? 1 : 0;
}

void bsAlignByte(BitStream* bs) {
    if (bs->cursorBit == 0) return;
    const uint32_t skipped = 8 - bs->cursorBit;
    bs->cursorByte++;
    bs->cursorBit = 0;
    if (bs->mode == kBsModeWrite && bs->size < bs->cursorByte) {
        bs->size++;
        bs->bitLength += skipped;
        if (bs->data && bs->cursorByte < bs->capacity) bs->data[bs->cursorByte] = 0;
    }
}

void bsCopyState(const BitStream* from, BitStream* to) { *to = *from; }

int bsBitsNeeded(uint32_t v) { return v <= 1 ? 1 : 32 - std::countl_zero(v); }

// ---- writing

namespace bitstream_detail {

// The groups of a value that needs more than one go out in as few fields as possible; the bits
// are the same as one field per group.
void writePackedGroups(BitStream* bs, uint32_t start, uint32_t value) {
    PackedGroups g = packedGroups(start, value);
    uint32_t ones = g.ones;
    bool fits = true;
    for (; fits && ones >= 32; ones -= 32) fits = writeField(bs, 32, 0xFFFFFFFFu);
    if (fits && ones + g.width <= 32) {
        writeField(bs, ones + g.width, uint32_t(lowMask(ones) | (uint64_t(g.remainder) << ones)));
    } else if (fits && writeField(bs, ones, uint32_t(lowMask(ones)))) {
        writeField(bs, g.width, g.remainder);
    }
    countPacked(value, g.ones != 0, start == 1);
}

}  // namespace bitstream_detail

int bsWriteBitsArray(BitStream* bs, int nbits, const void* bytes) {
    if (!writable(bs) || nbits < 0) return 0;
    bsAlignByte(bs);
    const uint32_t count = (uint32_t(nbits) + 7) / 8;
    // Strictly below the capacity: one byte always stays for the clean byte after the array.
    if (!ensureRoomRepeated(bs, uint64_t(bs->cursorByte) + count + 1)) return 0;
    if (count) std::memcpy(bs->data + bs->cursorByte, bytes, count);
    // The bit length counts nbits, not the rounded bytes. After an array that ended inside its
    // last byte the length lies below the cursor; it is raised to the cursor first, or the
    // reader's check (cursor + nbits within the length) would refuse this array.
    const uint32_t start = uint32_t(cursorPos(bs));
    if (bs->bitLength < start) bs->bitLength = start;
    bs->cursorByte += count;
    bs->size += count;
    bs->bitLength += uint32_t(nbits);
    bs->data[bs->cursorByte] = 0;
    return 1;
}

void bsWriteStringUnaligned(BitStream* bs, const char* text) {
    if (!writable(bs)) return;
    writeString(bs, text);
}

void bsWriteStringAligned(BitStream* bs, const char* text) {
    if (!writable(bs)) return;
    bsAlignByte(bs);
    writeString(bs, text);
}

void bsWriteF32(BitStream* bs, float x) { bsWriteBits(bs, 32, std::bit_cast<uint32_t>(x)); }

// ---- reading

int bsReadBitsArray(BitStream* bs, int nbits, void* out) {
    if (bs->errorFlags || nbits < 0) return 0;
    bsAlignByte(bs);
    const uint32_t count = (uint32_t(nbits) + 7) / 8;
    if (cursorPos(bs) + uint32_t(nbits) > bs->bitLength ||
        uint64_t(bs->cursorByte) + count > bs->capacity) {
        bs->errorFlags = kBsErrorReadOverflow;
        return 0;
    }
    if (count) std::memcpy(out, bs->data + bs->cursorByte, count);
    bs->cursorByte += count;
    return 1;
}

const char* bsReadString(BitStream* bs, int* length) { return readStringInto(bs, length); }

const char* bsReadStringNoLen(BitStream* bs) { return readStringInto(bs, nullptr); }

const char* bsReadStringAligned(BitStream* bs) {
    if (bs->errorFlags) return kNullText;
    bsAlignByte(bs);
    long n = findString(bs);
    if (n < 0) {
        bs->errorFlags = kBsErrorReadOverflow;
        return kNullText;
    }
    const char* text = reinterpret_cast<const char*>(bs->data + bs->cursorByte);
    bs->cursorByte += uint32_t(n + 1);
    return text;
}

float bsReadF32(BitStream* bs) { return std::bit_cast<float>(bsReadBits(bs, 32)); }

// ---- size calculators

int bsGetLengthWriteBits(const BitStream* bs, int n) {
    if (!writable(bs) || n <= 0) return 0;
    return int(fieldBits(bs, clampWidth(n)));
}

int bsGetLengthWriteBitsPack(const BitStream* bs, int startWidth, uint32_t value) {
    return writable(bs) ? int(packedBits(bs, startWidth, value)) : 0;
}

int bsTypedGetLengthWriteBitsPack(const BitStream* bs, uint32_t value) {
    return writable(bs) ? int(packedFieldBits(bs, true, 1, value)) : 0;
}

// ---- typed form

void bsTypedWriteBits(BitStream* bs, int n, uint32_t value) {
    typedHeader(bs, kBsTypeBits, n);
    bsWriteBits(bs, n, value);
}

void bsTypedWriteBitsPack(BitStream* bs, int startWidth, uint32_t value) {
    typedHeader(bs, kBsTypePackedBits, startWidth);
    bsWriteBitsPack(bs, startWidth, value);
}

int bsTypedWriteBitsArray(BitStream* bs, int nbits, const void* bytes) {
    typedHeader(bs, kBsTypeBitArray, nbits);
    return bsWriteBitsArray(bs, nbits, bytes);
}

void bsTypedWriteString(BitStream* bs, const char* text) {
    typedHeader(bs, kBsTypeString, int(std::strlen(text ? text : "")));
    bsWriteStringUnaligned(bs, text);
}

void bsTypedWriteStringAligned(BitStream* bs, const char* text) {
    typedHeader(bs, kBsTypeString, int(std::strlen(text ? text : "")));
    bsWriteStringAligned(bs, text);
}

void bsTypedWriteF32(BitStream* bs, float x) {
    typedHeader(bs, kBsTypeF32, 32);
    bsWriteF32(bs, x);
}

uint32_t bsTypedReadBits(BitStream* bs, int n) {
    if (!typedTag(bs, kBsTypeBits)) return 0;
    typedWidth(bs, "numbits", n);
    return bsReadBits(bs, n);
}

uint32_t bsTypedReadBitsPack(BitStream* bs, int startWidth) {
    if (!typedTag(bs, kBsTypePackedBits)) return 0;
    typedWidth(bs, "minbits", startWidth);
    return bsReadBitsPack(bs, startWidth);
}

int bsTypedReadBitArray(BitStream* bs, int nbits, void* out) {
    if (!typedTag(bs, kBsTypeBitArray)) return 0;
    typedWidth(bs, "numbits", nbits);
    return bsReadBitsArray(bs, nbits, out);
}

namespace {

// The string reads of the typed form: the width is the string's length, checked once it is read.
template <typename ReadFn>
const char* typedReadString(BitStream* bs, int* length, ReadFn read) {
    if (length) *length = 0;
    // No string tag (a mismatch, or no tag to read) answers null, as the other typed readers
    // answer 0; a string that runs past the end still answers the failed-read text.
    if (!typedTag(bs, kBsTypeString)) return nullptr;
    uint32_t width = bsReadBitsPack(bs, kTypedWidthStart);
    if (bs->errorFlags) return kNullText;
    const char* text = read(bs);
    if (bs->errorFlags) return text;
    int actual = int(std::strlen(text));
    if (uint32_t(actual) != width) {
        if (g_strict.load()) bsReportWrongSize("stringlength", int(width), actual);
        bs->errorFlags = kBsErrorTypeMismatch;
    }
    if (length) *length = actual;
    return text;
}

}  // namespace

const char* bsTypedReadString(BitStream* bs, int* length) {
    return typedReadString(bs, length, [](BitStream* s) { return bsReadStringNoLen(s); });
}

const char* bsTypedReadStringAligned(BitStream* bs) {
    return typedReadString(bs, nullptr, [](BitStream* s) { return bsReadStringAligned(s); });
}

float bsTypedReadF32(BitStream* bs) {
    if (!typedTag(bs, kBsTypeF32)) return 0.0f;
    typedWidth(bs, "floatsize", 32);
    return bsReadF32(bs);
}

void bsTypedAlignBitsArray(BitStream* bs) {
    if (typedTag(bs, kBsTypeBitArray)) bsReadBitsPack(bs, kTypedWidthStart);
    bsAlignByte(bs);
}

const char* bsTypeName(int tag) {
    switch (tag) {
        case kBsTypeBits: return "BS_BITS";
        case kBsTypePackedBits: return "BS_PACKEDBITS";
        case kBsTypeBitArray: return "BS_BITARRAY";
        case kBsTypeString: return "BS_STRING";
        case kBsTypeF32: return "BS_F32";
        default: {
            thread_local char unknown[32];
            std::snprintf(unknown, sizeof(unknown), "UNKNOWN (%d)", tag);
            return unknown;
        }
    }
}

void bsReportTypeError(BitStream* bs, int foundTag, int expectedTag) {
    char text[kReportTextSize];
    size_t used = 0;
    auto append = [&](const char* format, auto... args) {
        if (used >= sizeof(text)) return;
        int n = std::snprintf(text + used, sizeof(text) - used, format, args...);
        if (n > 0) used = std::min(sizeof(text), used + size_t(n));
    };
    append("Bitstream Error:\n  Found type: %s\n", bsTypeName(foundTag));
    append("  Expected type: %s\n", bsTypeName(expectedTag));
    if (foundTag == kBsTypeString) {
        int width = int(bsReadBitsPack(bs, kTypedWidthStart));
        int length = 0;
        const char* found = bsReadString(bs, &length);
        append("String: \"%s\"\n  Length: %d\n  Expected Length: %d\n", found, length, width);
    } else if (foundTag >= kBsTypeBits && foundTag <= kBsTypeF32) {
        append("Expected bits: %d\n", int(bsReadBitsPack(bs, kTypedWidthStart)));
    }
    report(text);
}

void bsReportWrongSize(const char* what, int right, int wrong) {
    char text[kReportTextSize];
    std::snprintf(text, sizeof(text), "Wrong %s.  Right: %d.  Wrong: %d\n", what, right, wrong);
    report(text);
}

int bsTypedCheckTag(BitStream* bs, int expectedTag) {
    uint32_t tag = bsReadBits(bs, kTagBits);
    if (bs->errorFlags) return 0;
    if (tag == uint32_t(expectedTag)) return 1;
    if (g_strict.load()) bsReportTypeError(bs, int(tag), expectedTag);
    bs->errorFlags = kBsErrorTypeMismatch;
    return 0;
}

void checkDataTypeError(BitStream* bs, int tag, int width) {
    char line[kReportTextSize];
    for (;;) {
        switch (tag) {
            case kBsTypeBits: {
                int value = int(bsReadBits(bs, width));
                std::snprintf(line, sizeof(line), "%d bit%s = %d\n", width, width > 1 ? "s" : "", value);
                break;
            }
            case kBsTypePackedBits:
                std::snprintf(line, sizeof(line), "%d packedBits = %d\n", width,
                              int(bsReadBitsPack(bs, width)));
                break;
            case kBsTypeF32:
                std::snprintf(line, sizeof(line), "F32 = %f\n", double(bsReadF32(bs)));
                break;
            case kBsTypeString:
                std::snprintf(line, sizeof(line), "String = %s\n", bsReadStringNoLen(bs));
                break;
            case kBsTypeBitArray:
                consolePrint("BitArrayNotHandled\n");
                return;
            default:
                consolePrint("error/bad stream?");
                return;
        }
        consolePrint(line);
        if (bsEnded(bs)) break;
        tag = int(bsReadBits(bs, kTagBits));
        width = int(bsReadBitsPack(bs, kTypedWidthStart));
        if (bsEnded(bs) && bs->errorFlags) break;
    }
    consolePrint("done.\n");
}

// ---- compression

void bsCompress(BitStream* bs, int typed, z_stream_s* deflater) {
    bsRewind(bs);
    const uint32_t first = typed ? bsTypedReadBitsPack(bs, 1) : bsReadBitsPack(bs, 1);
    const uint32_t bodyEnd = std::min(bs->bitLength / 8, bs->capacity);
    if (bs->errorFlags || bodyEnd < bs->cursorByte || bodyEnd - bs->cursorByte < kBsMinCompressBytes) {
        bsRewind(bs);
        return;
    }
    const uint32_t n = bodyEnd - bs->cursorByte;
    const size_t outSize = size_t(n) + n / 80 + 12;  // n x 1.0125 + 12, rounded down
    uint8_t stackBuffer[kCompressStackBytes];
    std::unique_ptr<uint8_t[]> heapBuffer;
    uint8_t* out = stackBuffer;
    if (outSize > sizeof(stackBuffer)) {
        heapBuffer.reset(new (std::nothrow) uint8_t[outSize]);
        out = heapBuffer.get();
    }
    int rc = Z_MEM_ERROR;
    size_t packed = 0;
    if (!out) {
        rc = Z_MEM_ERROR;
    } else if (deflater) {
        deflater->next_in = bs->data + bs->cursorByte;
        deflater->avail_in = n;
        deflater->next_out = out;
        deflater->avail_out = uInt(outSize);
        rc = deflate(deflater, Z_SYNC_FLUSH);
        packed = outSize - deflater->avail_out;
        // A full buffer may hold back output that the peer's inflater needs.
        if (rc == Z_OK && (deflater->avail_in != 0 || deflater->avail_out == 0)) rc = Z_BUF_ERROR;
    } else {
        uLongf destLen = uLongf(outSize);
        rc = compress2(out, &destLen, bs->data + bs->cursorByte, n, Z_DEFAULT_COMPRESSION);
        packed = destLen;
    }
    if (rc != Z_OK) {
        if (g_strict.load())
            FatalErrorf("Error compressing BitStream data : %s", zlibErrorText(rc, true));
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    if (packed > size_t(INT32_MAX) / 8) {  // beyond what a byte array can carry
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    // Make room for the rewritten stream before the body is cleared, so that a buffer that
    // cannot hold it keeps its data.
    uint64_t headerBits = packedFieldBits(bs, typed, 1, first) + packedFieldBits(bs, typed, 8, n) +
                          (typed ? packedFieldBits(bs, true, 8, uint32_t(packed)) : 0);
    if (!ensureRoomRepeated(bs, (headerBits + 7) / 8 + packed + 1)) {
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    const int mode = bs->mode;
    emptyStream(bs, true);
    if (typed) {
        bsTypedWriteBitsPack(bs, 1, first);
        bsTypedWriteBitsPack(bs, 8, n);
        bsTypedWriteBitsPack(bs, 8, uint32_t(packed));
    } else {
        bsWriteBitsPack(bs, 1, first);
        bsWriteBitsPack(bs, 8, n);
    }
    bsWriteBitsArray(bs, int(packed * 8), out);
    if (mode != kBsModeWrite) {
        bs->mode = mode;
        bs->cursorByte = bs->cursorBit = 0;
    }
}

void bsDecompress(BitStream* bs, int typed, z_stream_s* inflater) {
    const uint64_t start = cursorPos(bs);
    const uint32_t first = typed ? bsTypedReadBitsPack(bs, 1) : bsReadBitsPack(bs, 1);
    if (bs->errorFlags) return;
    const uint32_t dataEnd = bs->bitLength / 8;
    if (cursorPos(bs) > bs->bitLength || dataEnd < bs->cursorByte ||
        dataEnd - bs->cursorByte < kBsMinCompressBytes) {
        setCursor(bs, start);  // not compressed
        return;
    }
    if (bs->bitLength % 8 != 0 || dataEnd > bs->capacity) {
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    const uint32_t n = typed ? bsTypedReadBitsPack(bs, 8) : bsReadBitsPack(bs, 8);
    if (bs->errorFlags) return;
    if (typed) {
        const uint32_t packed = bsTypedReadBitsPack(bs, 8);
        if (bs->errorFlags) return;
        if (dataEnd < bs->cursorByte || packed != dataEnd - bs->cursorByte) {
            bs->errorFlags = kBsErrorTypeMismatch;
            return;
        }
    }
    if (dataEnd < bs->cursorByte) {
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    const uint32_t inSize = dataEnd - bs->cursorByte;
    // The peer chooses n: it must fit the protocol's limit and what the bytes present can hold.
    if (n > kBsMaxDecompressedBytes || uint64_t(n) > uint64_t(inSize) * kBsMaxInflateRatio) {
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[n ? n : 1]);
    int rc = Z_MEM_ERROR;
    uint32_t produced = 0, leftOver = 0;
    const uint8_t* in = bs->data + bs->cursorByte;
    if (!out) {
        rc = Z_MEM_ERROR;
    } else if (inflater) {
        inflater->next_in = const_cast<Bytef*>(in);
        inflater->avail_in = inSize;
        inflater->next_out = out.get();
        inflater->avail_out = n;
        rc = inflate(inflater, Z_SYNC_FLUSH);
        produced = n - inflater->avail_out;
        leftOver = inflater->avail_in;
    } else {
        rc = zlibInflateShared(out.get(), n, in, inSize, &produced, &leftOver);
    }
    // Every announced byte must arrive, and no input may be left: a short body would hand the
    // game uninitialised bytes, and left-over input means the length was wrong.
    if ((rc == Z_OK || rc == Z_STREAM_END) && (produced != n || leftOver != 0))
        rc = produced != n ? Z_DATA_ERROR : Z_BUF_ERROR;
    if (rc != Z_OK && rc != Z_STREAM_END) {
        // The bytes came from a peer: even strict errors only report them.
        if (g_strict.load()) Errorf("Error uncompressing BitStream data : %s", zlibErrorText(rc, false));
        bs->errorFlags = kBsErrorCompression;
        return;
    }
    uint64_t headerBits = packedFieldBits(bs, typed, 1, first);
    if (!ensureRoomRepeated(bs, (headerBits + 7) / 8 + uint64_t(n) + 1)) return;
    emptyStream(bs, false);
    if (typed) bsTypedWriteBitsPack(bs, 1, first);
    else bsWriteBitsPack(bs, 1, first);
    bsWriteBitsArray(bs, int(n * 8), out.get());
    bs->mode = kBsModeRead;
    bs->cursorByte = bs->cursorBit = 0;
}

// ---- switches

void bsSetStrictErrors(int on) { g_strict.store(on != 0); }

int bsGetStrictErrors() { return g_strict.load() ? 1 : 0; }

BitStreamErrorCallback bsSetErrorCallback(BitStreamErrorCallback fn) { return g_errorCallback.exchange(fn); }
