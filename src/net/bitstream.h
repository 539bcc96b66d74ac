// Bit streams: the bit-level encodings in which every message of every server link travels.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

struct BitStream;
struct z_stream_s;  // zlib's z_stream; links keep persistent ones for compression

// Called when a write does not fit: must enlarge data and capacity (it may move data).
// Answers 0 when it could not.
using BitStreamGrowCallback = int (*)(BitStream* bs);
// Receives the text of a typed-stream report.
using BitStreamErrorCallback = void (*)(const char* text);

inline constexpr int kBsModeRead = 0;
inline constexpr int kBsModeWrite = 1;

// Error values; every one is sticky until bsRewind or a mode change.
inline constexpr int kBsErrorNone = 0;
inline constexpr int kBsErrorWriteOverflow = 1;  // a write did not fit and the buffer could not grow
inline constexpr int kBsErrorReadOverflow = 2;   // a read ran past the bit length
inline constexpr int kBsErrorTypeMismatch = 3;   // a typed read found another tag or width
inline constexpr int kBsErrorCompression = 4;    // compression or decompression failed

// Tags of the typed (debug) form, written in 3 bits before every value.
inline constexpr int kBsTypeBits = 3;
inline constexpr int kBsTypePackedBits = 4;
inline constexpr int kBsTypeBitArray = 5;
inline constexpr int kBsTypeString = 6;
inline constexpr int kBsTypeF32 = 7;

// A body shorter than this stays uncompressed.
inline constexpr uint32_t kBsMinCompressBytes = 12;
// The largest body a peer may announce for decompression. Messages are far smaller; the limit
// keeps a hostile length from reserving memory.
inline constexpr uint32_t kBsMaxDecompressedBytes = 64u << 20;
// deflate never expands more than about 1032:1, so a larger announced body is a lie.
inline constexpr uint32_t kBsMaxInflateRatio = 1032;

// Statistics of packed values, indexed by the value's significant bits (1..32): written or read
// in the first group, needing further groups, and written or read with start width 1.
inline constexpr int kBsStatsPackedSize = 33;
extern std::atomic<uint32_t> bsStatsPackedFirstFit[kBsStatsPackedSize];
extern std::atomic<uint32_t> bsStatsPackedOverflow[kBsStatsPackedSize];
extern std::atomic<uint32_t> bsStatsPackedPack1[kBsStatsPackedSize];

// A cursor over a byte buffer that it does not own. Bit k of the stream is bit k % 8 of byte
// k / 8; a value written in n bits goes least significant bit first.
struct BitStream {
    int mode;               // kBsModeWrite or kBsModeRead
    uint32_t cursorByte;    // byte that holds the cursor
    uint32_t cursorBit;     // bit of the cursor inside that byte, 0..7
    uint8_t* data;
    uint32_t size;          // bytes written; a partly written last byte is not counted
    uint32_t capacity;      // usable bytes of data
    uint32_t bitLength;     // high-water mark in bits: the end of the data for a reader
    BitStreamGrowCallback growCallback;  // null: the stream cannot grow
    void* ownerBlock;       // free for the owner of the buffer
    int byteAligned;        // every field takes whole bytes (compressible data)
    int errorFlags;         // kBsError*
};

// Setup and cursor.
void initBitStream(BitStream* bs, uint8_t* buffer, uint32_t capacity, int byteAligned,
                   BitStreamGrowCallback growCallback);
void bsChangeMode(BitStream* bs, int mode);
void bsRewind(BitStream* bs);
uint32_t bsGetBitLength(const BitStream* bs);
int bsGetByteAligned(const BitStream* bs);
int bsGetErrorFlags(const BitStream* bs);
uint32_t bsGetCursorBitPosition(const BitStream* bs);
uint32_t bsGetCursorByte(const BitStream* bs);
void bsSetCursorBitPosition(BitStream* bs, uint32_t bit);
// Cursor, size and bit length all go to bit; the bits at and above it in its byte are cleared.
void bsSetEndOfStreamPosition(BitStream* bs, uint32_t bit);
// 1 after a failed read or typed mismatch, or when the cursor is at or past the bit length.
int bsEnded(const BitStream* bs);
void bsAlignByte(BitStream* bs);
void bsCopyState(const BitStream* from, BitStream* to);
// Significant bits of v; 1 for 0 and 1.
int bsBitsNeeded(uint32_t v);

// Writing: nothing happens in read mode or once an error is set. n and widths above 32 count
// as 32; start widths below 1 count as 1.
inline void bsWriteBits(BitStream* bs, int n, uint32_t value);
// The start width doubles while the value does not fit: start 4, value 20 is 15 in 4 bits,
// then 5 in 8. In byte-aligned mode a plain 32-bit field.
inline void bsWriteBitsPack(BitStream* bs, int startWidth, uint32_t value);
// Aligns, then copies (nbits + 7) / 8 bytes. 1, or 0 when nothing was written.
int bsWriteBitsArray(BitStream* bs, int nbits, const void* bytes);
// The text and its terminating zero as 8-bit fields at the cursor (null writes "").
void bsWriteStringUnaligned(BitStream* bs, const char* text);
void bsWriteStringAligned(BitStream* bs, const char* text);
void bsWriteF32(BitStream* bs, float x);

// Reading: a failed read sets kBsErrorReadOverflow; bit and packed reads then answer
// 0xFFFFFFFF, arrays 0 and strings "(null)".
inline uint32_t bsReadBits(BitStream* bs, int n);
inline uint32_t bsReadBitsPack(BitStream* bs, int startWidth);
int bsReadBitsArray(BitStream* bs, int nbits, void* out);
// The string copied into the calling thread's buffer, valid until its next bsReadString.
const char* bsReadString(BitStream* bs, int* length);
const char* bsReadStringNoLen(BitStream* bs);
// Aligns, then answers the string inside the stream's own buffer.
const char* bsReadStringAligned(BitStream* bs);
float bsReadF32(BitStream* bs);

// Bits a write would add; 0 in read mode or once an error is set.
int bsGetLengthWriteBits(const BitStream* bs, int n);
int bsGetLengthWriteBitsPack(const BitStream* bs, int startWidth, uint32_t value);
// The same for a typed packed write with start width 1 (tag, width and value).
int bsTypedGetLengthWriteBitsPack(const BitStream* bs, uint32_t value);

// Typed (debug) form: a 3-bit tag and the width (packed, start width 5) before every value, so
// that a reader expecting something else stops at the first wrong field (kBsErrorTypeMismatch).
void bsTypedWriteBits(BitStream* bs, int n, uint32_t value);
void bsTypedWriteBitsPack(BitStream* bs, int startWidth, uint32_t value);
int bsTypedWriteBitsArray(BitStream* bs, int nbits, const void* bytes);
void bsTypedWriteString(BitStream* bs, const char* text);
void bsTypedWriteStringAligned(BitStream* bs, const char* text);
void bsTypedWriteF32(BitStream* bs, float x);
uint32_t bsTypedReadBits(BitStream* bs, int n);
uint32_t bsTypedReadBitsPack(BitStream* bs, int startWidth);
int bsTypedReadBitArray(BitStream* bs, int nbits, void* out);
// length may be null. Null when no string tag comes first (the readers above answer 0 then).
const char* bsTypedReadString(BitStream* bs, int* length);
const char* bsTypedReadStringAligned(BitStream* bs);
float bsTypedReadF32(BitStream* bs);
// Reads a bit-array header, then aligns.
void bsTypedAlignBitsArray(BitStream* bs);

// Diagnostics of the typed form; reports are printed only while strict errors are on.
const char* bsTypeName(int tag);
// Describes the value found where another was expected (reads its width, and a string's text).
void bsReportTypeError(BitStream* bs, int foundTag, int expectedTag);
void bsReportWrongSize(const char* what, int right, int wrong);
// Reads a tag; 1 when it is the expected one, else reports and sets kBsErrorTypeMismatch.
int bsTypedCheckTag(BitStream* bs, int expectedTag);
// Prints every remaining value of a typed stream, starting with one whose tag and width are read.
void checkDataTypeError(BitStream* bs, int tag, int width);

// Compresses a byte-aligned stream in place: the first value (packed, start width 1) stays, the
// body becomes packed(8) body length, then the zlib bytes. Bodies under 12 bytes are left alone.
// deflater: a link's persistent stream (sync flush), or null for one-shot compression.
void bsCompress(BitStream* bs, int typed, z_stream_s* deflater);
// Undoes bsCompress and leaves the stream in read mode at bit 0. inflater: a link's persistent
// stream, or null for the process's shared one.
void bsDecompress(BitStream* bs, int typed, z_stream_s* inflater);

// Strict errors make typed-stream mismatches print reports and compression failures fatal; a
// peer's bad compressed data is then reported through Errorf, never fatal.
void bsSetStrictErrors(int on);
int bsGetStrictErrors();
// Answers the previous callback.
BitStreamErrorCallback bsSetErrorCallback(BitStreamErrorCallback fn);

// ---- The hot paths, inline: every message field of every link goes through them. The common
// case runs in the caller; a field that needs the grow callback, the last bytes of the buffer
// or the end of the data, and a packed value wider than one word, leave it.
namespace bitstream_detail {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

inline constexpr uint32_t kReadFailed = 0xFFFFFFFFu;

// The wire is little-endian whatever the host.
template <typename T>
inline T toLittle(T v) {
    if constexpr (std::endian::native == std::endian::big)
        return sizeof(T) == 8 ? T(__builtin_bswap64(v)) : T(__builtin_bswap32(uint32_t(v)));
    return v;
}

template <typename T>
inline T loadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(v));
    return toLittle(v);
}

template <typename T>
inline void storeLE(uint8_t* p, T v) {
    v = toLittle(v);
    std::memcpy(p, &v, sizeof(v));
}

inline uint64_t loadLE64(const uint8_t* p) { return loadLE<uint64_t>(p); }
inline void storeLE64(uint8_t* p, uint64_t v) { storeLE(p, v); }
inline uint32_t loadLE32(const uint8_t* p) { return loadLE<uint32_t>(p); }
inline void storeLE32(uint8_t* p, uint32_t v) { storeLE(p, v); }

// n is at most 63.
inline uint64_t lowMask(uint32_t n) { return (1ull << n) - 1; }

inline uint32_t clampWidth(int n) { return n > 32 ? 32u : uint32_t(n); }
inline uint32_t clampStartWidth(int w) { return w < 1 ? 1u : w > 32 ? 32u : uint32_t(w); }

// The packed-value counters are shown by a debug overlay only; a lost increment when two
// threads race does not matter, so no locked instruction is spent on them.
inline void bumpStat(std::atomic<uint32_t>* table, uint32_t value) {
    std::atomic<uint32_t>& c = table[value <= 1 ? 1 : 32 - std::countl_zero(value)];
    c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void countPacked(uint32_t value, bool overflowed, bool pack1) {
    bumpStat(overflowed ? bsStatsPackedOverflow : bsStatsPackedFirstFit, value);
    if (pack1) bumpStat(bsStatsPackedPack1, value);
}

// The groups of packed values with one start width: group j is width[j] bits wide, starts
// offset[j] bits into the value and counts before[j], the sum of the all-ones groups ahead of
// it. Group `last`, the first of width 32, always ends a value. The tables let the writer and
// the reader find a value's groups without a loop whose branches depend on the data.
struct PackedLayout {
    uint8_t last = 0;
    uint8_t width[6] = {};
    uint8_t offset[7] = {};
    uint64_t before[7] = {};      // past `last`: more than any value
    uint8_t groupOfRun[65] = {};  // the last group of a value that starts with t 1-bits
    uint8_t bitsOfRun[65] = {};   // and the bits up to the end of that group
    uint8_t groupOfWidth[33] = {};  // the last group of the least value of b significant bits
};

constexpr std::array<PackedLayout, 33> makePackedLayouts() {
    std::array<PackedLayout, 33> layouts{};
    for (uint32_t start = 1; start <= 32; start++) {
        PackedLayout& l = layouts[start];
        uint32_t w = start;
        for (uint32_t j = 0;; j++) {
            l.width[j] = uint8_t(w);
            l.offset[j + 1] = uint8_t(l.offset[j] + w);
            if (w == 32) {
                l.last = uint8_t(j);
                for (uint32_t rest = j + 1; rest < 7; rest++) l.before[rest] = ~0ull;
                break;
            }
            l.before[j + 1] = l.before[j] + ((1ull << w) - 1);
            w = w * 2 < 32 ? w * 2 : 32;
        }
        for (uint32_t t = 0; t <= 64; t++)
            for (uint32_t j = 0; j <= l.last; j++)
                if (l.offset[j] <= t) l.groupOfRun[t] = uint8_t(j);
        for (uint32_t t = 0; t <= 64; t++) l.bitsOfRun[t] = uint8_t(l.offset[l.groupOfRun[t] + 1]);
        for (uint32_t b = 0; b <= 32; b++) {
            const uint64_t least = b ? 1ull << (b - 1) : 0;
            for (uint32_t j = 1; j < 7; j++) l.groupOfWidth[b] = uint8_t(l.groupOfWidth[b] + (least >= l.before[j] ? 1 : 0));
        }
    }
    return layouts;
}

inline constexpr std::array<PackedLayout, 33> kPackedLayouts = makePackedLayouts();

// The group that ends a packed value: the number of groups ahead of it. The values of one
// bit width end in at most two neighbouring groups (the widths double), so one comparison
// after a look-up by width decides.
inline uint32_t packedGroup(const PackedLayout& l, uint32_t value) {
    const uint32_t k = l.groupOfWidth[32 - std::countl_zero(value)];
    return k + (value >= l.before[k + 1] ? 1 : 0);
}

// Out of line: near the end of the buffer, and packed values that need more than one word.
bool writeFieldSlow(BitStream* bs, uint32_t n, uint32_t value);
// A read the fast path cannot make (near the end of the data or of the buffer): the field in
// the low 32 bits and bit 32 set, or 0 when it lies past the data. It only reads, so that a
// run of reads keeps the stream's limits in registers instead of loading them for every field.
[[gnu::pure]] uint64_t peekBitsSlow(const BitStream* bs, uint32_t n);
void writePackedGroups(BitStream* bs, uint32_t start, uint32_t value);
uint32_t readPackedGroupwise(BitStream* bs, uint32_t start);

// Fields go into aligned 32-bit little-endian words: the bits below the cursor stay, and
// everything after the new bits up to the end of the last word touched becomes 0; when the
// field ends on a byte boundary the byte at the new cursor is cleared too. So the bytes past
// the data are always clean, and a rewrite inside the stream touches no word beyond its own.
//
// Writes n (1..32) bits; false when they did not fit. The normal path loads and stores whole
// words only: a byte store followed by a word load of the same place would stall the next field.
// Size and bit length are read before the first byte is stored: a store through the byte
// pointer could change them as far as the compiler knows, and reading them after it would make
// each field wait for the last one's stores.
inline bool writeField(BitStream* bs, uint32_t n, uint32_t value) {
    if (bs->byteAligned) {
        value = uint32_t(value & lowMask(n));
        n = (n + 7) & ~7u;
    }
    const uint32_t byte = bs->cursorByte;
    const uint32_t wordStart = byte & ~3u;
    // Both words inside the buffer: that also holds every byte the field reaches into.
    if (uint64_t(wordStart) + 8 > bs->capacity) [[unlikely]]
        return writeFieldSlow(bs, n, value);
    uint8_t* const word = bs->data + wordStart;
    const uint32_t size = bs->size, bitLength = bs->bitLength;
    const uint32_t off = ((byte & 3u) << 3) + bs->cursorBit;  // 0..31
    const uint32_t end = off + n;                             // 1..63
    uint64_t merged = (uint64_t(value) & lowMask(n)) << off;
    // A field that starts a word keeps nothing of it, so it need not wait for the last store.
    if (off != 0) merged |= loadLE32(word) & lowMask(off);
    storeLE32(word, uint32_t(merged));
    if (end > 32) storeLE32(word + 4, uint32_t(merged >> 32));
    else if (end == 32) storeLE32(word + 4, loadLE32(word + 4) & ~0xFFu);  // only the cursor's byte
    // The same as wordStart + end / 8, but the next field's cursor waits for one addition only.
    const uint32_t moved = bs->cursorBit + n;
    const uint32_t newByte = byte + (moved >> 3);
    bs->cursorByte = newByte;
    bs->cursorBit = moved & 7;
    bs->size = size > newByte ? size : newByte;
    const uint32_t newBit = newByte * 8 + (moved & 7);
    bs->bitLength = bitLength > newBit ? bitLength : newBit;
    return true;
}

// Reads n (1..32) bits at the cursor; false (and kBsErrorReadOverflow) past the data.
inline bool takeBits(BitStream* bs, uint32_t n, uint32_t* out) {
    const uint32_t byte = bs->cursorByte, bit = bs->cursorBit;
    const uint32_t moved = bit + n;
    if (uint64_t(byte) * 8 + moved > bs->bitLength || uint64_t(byte) + 8 > bs->capacity) [[unlikely]] {
        const uint64_t slow = peekBitsSlow(bs, n);
        if (!(slow >> 32)) {
            bs->errorFlags = kBsErrorReadOverflow;
            return false;
        }
        *out = uint32_t(slow);
    } else {
        *out = uint32_t((loadLE64(bs->data + byte) >> bit) & lowMask(n));
    }
    // The next read's cursor waits for one addition, not for the whole bit position.
    bs->cursorByte = byte + (moved >> 3);
    bs->cursorBit = moved & 7;
    return true;
}

inline bool writable(const BitStream* bs) { return bs->mode == kBsModeWrite && bs->errorFlags == 0; }

inline uint32_t readPacked(BitStream* bs, int startWidth) {
    if (bs->errorFlags) return kReadFailed;
    if (bs->byteAligned) {
        uint32_t v;
        return takeBits(bs, 32, &v) ? v : kReadFailed;
    }
    const uint32_t start = clampStartWidth(startWidth);
    const uint32_t byte = bs->cursorByte, bit = bs->cursorBit;
    if (uint64_t(byte) + 8 <= bs->capacity) {
        // Decode the value out of one load when it lies inside it (at least 57 bits): the
        // leading run of 1-bits tells which group ends it.
        const uint64_t bits = loadLE64(bs->data + byte) >> bit;
        const uint32_t first = uint32_t(bits & lowMask(start));
        if (first != uint32_t(lowMask(start))) [[likely]] {
            // One group: a predicted branch lets the cursor move on without waiting for the data.
            const uint32_t moved = bit + start;
            if (uint64_t(byte) * 8 + moved <= bs->bitLength) {
                bs->cursorByte = byte + (moved >> 3);
                bs->cursorBit = moved & 7;
                countPacked(first, false, start == 1);
                return first;
            }
        }
        const PackedLayout& l = kPackedLayouts[start];
        // The cursor moves on as soon as the run is counted; the value is not on its way.
        const uint32_t run = uint32_t(std::countr_one(bits));
        const uint32_t used = l.bitsOfRun[run];
        const uint32_t k = l.groupOfRun[run];
        const uint32_t moved = bit + used;
        // Past the load or the data, the group-wise reader takes over (and fails at the right
        // place).
        if (moved <= 64 && uint64_t(byte) * 8 + moved <= bs->bitLength) {
            bs->cursorByte = byte + (moved >> 3);
            bs->cursorBit = moved & 7;
            const uint32_t value = uint32_t(((bits >> l.offset[k]) & lowMask(l.width[k])) + l.before[k]);
            countPacked(value, k != 0, start == 1);
            return value;
        }
    }
    return readPackedGroupwise(bs, start);
}

}  // namespace bitstream_detail

inline void bsWriteBits(BitStream* bs, int n, uint32_t value) {
    if (!bitstream_detail::writable(bs) || n <= 0) return;
    bitstream_detail::writeField(bs, bitstream_detail::clampWidth(n), value);
}

inline void bsWriteBitsPack(BitStream* bs, int startWidth, uint32_t value) {
    using namespace bitstream_detail;
    if (!writable(bs)) return;
    if (bs->byteAligned) {
        writeField(bs, 32, value);
        return;
    }
    const uint32_t start = clampStartWidth(startWidth);
    const PackedLayout& l = kPackedLayouts[start];
    const uint32_t k = value < uint32_t(lowMask(start)) ? 0 : packedGroup(l, value);
    const uint32_t ones = l.offset[k];
    // The all-ones groups and the remainder as one field while they fit in 32 bits.
    if (ones + l.width[k] > 32) [[unlikely]] {
        writePackedGroups(bs, start, value);
        return;
    }
    writeField(bs, ones + l.width[k], uint32_t(lowMask(ones) | (uint64_t(value - l.before[k]) << ones)));
    countPacked(value, k != 0, start == 1);
}

inline uint32_t bsReadBits(BitStream* bs, int n) {
    using namespace bitstream_detail;
    if (bs->errorFlags) return kReadFailed;
    if (n <= 0) return 0;
    uint32_t width = clampWidth(n);
    if (bs->byteAligned) width = (width + 7) & ~7u;
    uint32_t v;
    return takeBits(bs, width, &v) ? v : kReadFailed;
}

inline uint32_t bsReadBitsPack(BitStream* bs, int startWidth) { return bitstream_detail::readPacked(bs, startWidth); }
