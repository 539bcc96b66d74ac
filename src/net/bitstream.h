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
[[gnu::always_inline]] inline void bsWriteBits(BitStream* bs, int n, uint32_t value);
// The start width doubles while the value does not fit: start 4, value 20 is 15 in 4 bits,
// then 5 in 8. In byte-aligned mode a plain 32-bit field.
[[gnu::always_inline]] inline void bsWriteBitsPack(BitStream* bs, int startWidth, uint32_t value);
// Aligns, then copies (nbits + 7) / 8 bytes. 1, or 0 when nothing was written.
int bsWriteBitsArray(BitStream* bs, int nbits, const void* bytes);
// The text and its terminating zero as 8-bit fields at the cursor (null writes "").
void bsWriteStringUnaligned(BitStream* bs, const char* text);
void bsWriteStringAligned(BitStream* bs, const char* text);
void bsWriteF32(BitStream* bs, float x);

// Reading: a failed read sets kBsErrorReadOverflow; bit and packed reads then answer
// 0xFFFFFFFF, arrays 0 and strings "(null)".
[[gnu::always_inline]] inline uint32_t bsReadBits(BitStream* bs, int n);
[[gnu::always_inline]] inline uint32_t bsReadBitsPack(BitStream* bs, int startWidth);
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

// ---- The hot paths, inline: every message field of every link goes through them.
//
// Reads run wholly in the caller, the last bytes of the buffer and packed values read group by
// group included, and call nothing: a run of reads then lets the compiler keep the cursor, the
// error and the limits in registers for the whole run and store them once after it. Writes
// leave the caller for the grow callback and the last bytes of the buffer, and for packed values
// wider than one field.
namespace bitstream_detail {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

inline constexpr uint32_t kReadFailed = 0xFFFFFFFFu;

// The wire is little-endian whatever the host.
template <typename T>
inline T toLittle(T v) {
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 8) return T(__builtin_bswap64(v));
        if constexpr (sizeof(T) == 4) return T(__builtin_bswap32(v));
        return T(__builtin_bswap16(v));
    }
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

// The readers load the buffer as 64-bit words and, in a buffer shorter than a word, as char8_t:
// types that no field of the stream record has (ints, uint32_ts and pointers), and that are not
// the byte types which may stand for anything. So the compiler knows that those loads cannot
// read the record, and may keep its fields in registers across them. The buffer is only ever
// written through bytes, which stay ordered with every load.
typedef uint64_t UnalignedWord __attribute__((aligned(1)));

inline uint64_t readWord(const uint8_t* p) { return toLittle(*reinterpret_cast<const UnalignedWord*>(p)); }

// n is at most 63.
inline uint64_t lowMask(uint32_t n) { return (1ull << n) - 1; }

inline uint32_t clampWidth(int n) { return n > 32 ? 32u : uint32_t(n); }
inline uint32_t clampStartWidth(int w) { return w < 1 ? 1u : w > 32 ? 32u : uint32_t(w); }

// The packed-value counters are shown by a debug overlay only: two threads that race may lose an
// increment, which does not matter there. A relaxed atomic load and store would cost the
// processor no more than this plain add, but the compiler treats every atomic operation as a
// barrier, and a run of packed reads would then store and reload the stream for every value. The
// add goes through a record type of its own, so that the compiler also knows it cannot change a
// field of the stream. A thread-sanitized build keeps the atomic operations.
struct PackedCount {
    uint32_t n;
};

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kAtomicPackedCounts = true;
#elif defined(__has_feature)
inline constexpr bool kAtomicPackedCounts = __has_feature(thread_sanitizer);
#else
inline constexpr bool kAtomicPackedCounts = false;
#endif

inline void bumpCounter(std::atomic<uint32_t>& c) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(PackedCount));
    if constexpr (kAtomicPackedCounts) c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else reinterpret_cast<PackedCount*>(&c)->n++;
}

// Counted once per value, by its significant bits (1 for 0 and 1).
inline void countPacked(uint32_t value, bool overflowed, bool pack1) {
    const int bits = (31 ^ std::countl_zero(value | 1u)) + 1;  // the bit width, as one scan and one add
    bumpCounter((overflowed ? bsStatsPackedOverflow : bsStatsPackedFirstFit)[bits]);
    if (pack1) bumpCounter(bsStatsPackedPack1[bits]);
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

// Packed values of start width 1 (row numbers and the magnitudes of differences) that end within
// their first 7 bits (0..18), by those bits: the value times 16 plus the bits it takes, or 0 where
// the value goes on past them. One look-up instead of the group search.
inline constexpr uint32_t kPack1Bits = 7;
inline constexpr auto kPack1Values = [] {
    std::array<uint16_t, 1u << kPack1Bits> table{};
    const PackedLayout& l = kPackedLayouts[1];
    for (uint32_t w = 0; w < table.size(); w++) {
        const uint32_t ones = uint32_t(std::countr_one(w));
        if (ones >= kPack1Bits) continue;
        const uint32_t k = l.groupOfRun[ones], used = l.bitsOfRun[ones];
        if (used > kPack1Bits) continue;
        const uint64_t v = ((uint64_t(w) >> l.offset[k]) & ((1ull << l.width[k]) - 1)) + l.before[k];
        table[w] = uint16_t(v * 16 + used);
    }
    return table;
}();

// The other way: the bits of each of those values (times 16, plus their count), for the writers.
inline constexpr auto kPack1Codes = [] {
    std::array<uint16_t, 19> codes{};
    for (uint32_t w = 0; w < kPack1Values.size(); w++) {
        const uint32_t entry = kPack1Values[w];
        if (entry) codes[entry >> 4] = uint16_t((w & ((1u << (entry & 15)) - 1)) * 16 + (entry & 15));
    }
    return codes;
}();
static_assert([] {
    for (uint32_t v = 0; v < kPack1Codes.size(); v++)
        if (kPack1Values[kPack1Codes[v] >> 4] != v * 16 + (kPack1Codes[v] & 15)) return false;
    return true;
}());

// The next ones, 19..273, are the first 7 bits all ones and then the value less 19 in 8 bits
// (not all ones): 15 bits.
inline constexpr uint32_t kPack1Mid = 19, kPack1MidEnd = 19 + 255, kPack1MidBits = 15;
static_assert(kPackedLayouts[1].before[3] == kPack1Mid && kPackedLayouts[1].offset[3] == kPack1Bits &&
              kPackedLayouts[1].width[3] == 8 && kPackedLayouts[1].offset[4] == kPack1MidBits);

// Every last group starts within 57 bits of its value (49 at most, for start width 7): one load
// at the value's byte, shifted to its bit, shows which group ends the value, and the last group
// lies in the 16 bytes from that byte.
static_assert([] {
    for (uint32_t s = 1; s <= 32; s++)
        if (kPackedLayouts[s].offset[kPackedLayouts[s].last] > 57) return false;
    return true;
}());

// The group that ends a packed value: the number of groups ahead of it. The values of one
// bit width end in at most two neighbouring groups (the widths double), so one comparison
// after a look-up by width decides.
inline uint32_t packedGroup(const PackedLayout& l, uint32_t value) {
    const uint32_t k = l.groupOfWidth[std::bit_width(value)];
    return k + (value >= l.before[k + 1] ? 1 : 0);
}

// ---- reading

// 64 bits of the buffer from byte `byte` on (byte < capacity), the bytes past its end as 0: one
// word that ends at the last byte, or byte by byte in a buffer shorter than a word.
[[gnu::always_inline]] inline uint64_t readTail(const uint8_t* data, uint32_t capacity, uint32_t byte) {
    if (capacity >= 8) {
        const uint32_t from = byte < capacity - 8 ? byte : capacity - 8;
        return readWord(data + from) >> ((byte - from) * 8);
    }
    const auto* bytes = reinterpret_cast<const char8_t*>(data);
    uint64_t v = 0;
    for (uint32_t i = byte; i < capacity; i++) v |= uint64_t(bytes[i]) << ((i - byte) * 8);
    return v;
}

// The n (1..32) bits at bit `bit` of byte `byte`, when they lie inside the data and the buffer.
[[gnu::always_inline]] inline bool peekField(const uint8_t* data, uint32_t capacity, uint32_t bitLength,
                                             uint32_t byte, uint32_t bit, uint32_t n, uint32_t* out) {
    const uint64_t end = uint64_t(byte) * 8 + bit + n;
    if (end > bitLength || end > uint64_t(capacity) * 8) return false;
    const uint64_t bits = uint64_t(byte) + 8 <= capacity ? readWord(data + byte) : readTail(data, capacity, byte);
    *out = uint32_t((bits >> bit) & lowMask(n));
    return true;
}

// The bytes below this one are those at which a field of `width` bits lies inside the data
// whatever its first bit, and has a word of buffer from it.
inline uint32_t fastBytes(uint32_t capacity, uint32_t bitLength, uint32_t width) {
    const int64_t byData = ((int64_t(bitLength) - 7 - width) >> 3) + 1;
    const int64_t byBuffer = int64_t(capacity) - 7;
    const int64_t n = byData < byBuffer ? byData : byBuffer;
    return n > 0 ? uint32_t(n) : 0;
}

// The readers load every field of the stream they use first, whatever the path: loads that
// always happen may leave a loop of reads; and every way out stores the cursor and the error,
// changed or not, so that those stores may leave it too. In a loop the bound of the fast path
// is then one comparison of the cursor byte with a number worked out before the loop.
[[gnu::always_inline]] inline uint32_t readBits(BitStream* bs, int n) {
    const uint8_t* const data = bs->data;
    const uint32_t byte = bs->cursorByte, bit = bs->cursorBit;
    const uint32_t capacity = bs->capacity, bitLength = bs->bitLength;
    uint32_t width = n <= 0 ? 0 : clampWidth(n);
    if (bs->byteAligned) width = (width + 7) & ~7u;
    int error = bs->errorFlags;
    uint32_t value = kReadFailed, moved = bit;
    if (error == 0) {
        // The next cursor waits for one addition, not for the whole bit position.
        const uint32_t end = bit + width;
        if (byte < fastBytes(capacity, bitLength, width)) [[likely]] {
            value = uint32_t((readWord(data + byte) >> bit) & lowMask(width));
            moved = end;
        } else if (width == 0) {
            value = 0;
        } else if (peekField(data, capacity, bitLength, byte, bit, width, &value)) {
            moved = end;
        } else {
            value = kReadFailed;
            error = kBsErrorReadOverflow;
        }
    }
    bs->cursorByte = byte + (moved >> 3);
    bs->cursorBit = moved & 7;
    bs->errorFlags = error;
    return value;
}

// A packed value group by group, for the end of the data and of the buffer. After a failed group
// the cursor stays behind the last whole one.
[[gnu::always_inline]] inline bool readPackedGroupwise(const uint8_t* data, uint32_t capacity, uint32_t bitLength,
                                                       uint32_t start, uint32_t& byte, uint32_t& bit, uint32_t* value,
                                                       bool* overflowed) {
    uint32_t w = start, sum = 0, group = 0;
    *overflowed = false;
    for (;;) {
        if (!peekField(data, capacity, bitLength, byte, bit, w, &group)) return false;
        byte += (bit + w) >> 3;
        bit = (bit + w) & 7;
        if (w == 32 || group != uint32_t(lowMask(w))) break;
        sum += group;
        *overflowed = true;
        w = w * 2 < 32 ? w * 2 : 32;
    }
    *value = group + sum;
    return true;
}

[[gnu::always_inline]] inline uint32_t readPacked(BitStream* bs, int startWidth) {
    if (bs->byteAligned) return readBits(bs, 32);
    const uint8_t* const data = bs->data;
    uint32_t byte = bs->cursorByte, bit = bs->cursorBit;
    const uint32_t capacity = bs->capacity, bitLength = bs->bitLength;
    int error = bs->errorFlags;
    uint32_t value = kReadFailed;
    if (error == 0) {
        const uint32_t start = clampStartWidth(startWidth);
        const PackedLayout& l = kPackedLayouts[start];
        const uint64_t pos = uint64_t(byte) * 8 + bit;
        bool done = false, overflowed = false;
        // The word at the cursor inside the buffer, and the first group inside the data.
        if (byte < fastBytes(capacity, bitLength, start)) [[likely]] {
            const uint64_t bits = readWord(data + byte) >> bit;
            const uint32_t first = uint32_t(bits & lowMask(start));
            if (first != uint32_t(lowMask(start))) [[likely]] {
                // One group: a predicted branch lets the cursor move on without waiting for the
                // data.
                value = first;
                bit += start;
                done = true;
            } else {
                // The leading run of 1-bits tells which group ends the value; the cursor moves
                // on as soon as the run is counted.
                const uint32_t run = uint32_t(std::countr_one(bits));
                const uint32_t k = l.groupOfRun[run], used = l.bitsOfRun[run];
                // Past the data the group-wise reader takes over, and fails at the right place.
                if (pos + used <= bitLength) {
                    if (bit + used <= 64) {
                        value = uint32_t(((bits >> l.offset[k]) & lowMask(l.width[k])) + l.before[k]);
                        done = true;
                    } else if (uint64_t(byte) + 16 <= capacity) {
                        const uint32_t at = bit + l.offset[k];
                        value = uint32_t(((readWord(data + byte + (at >> 3)) >> (at & 7)) & lowMask(l.width[k])) +
                                         l.before[k]);
                        done = true;
                    }
                }
                if (done) {
                    overflowed = k != 0;
                    bit += used;
                }
            }
            byte += bit >> 3;
            bit &= 7;
        }
        if (!done) done = readPackedGroupwise(data, capacity, bitLength, start, byte, bit, &value, &overflowed);
        if (done) {
            countPacked(value, overflowed, start == 1);
        } else {
            value = kReadFailed;
            error = kBsErrorReadOverflow;
        }
    }
    bs->cursorByte = byte;
    bs->cursorBit = bit;
    bs->errorFlags = error;
    return value;
}

// ---- writing

// Out of line: the grow callback and the last bytes of the buffer, and packed values that need
// more than one field.
bool writeFieldSlow(BitStream* bs, uint32_t n, uint32_t value);
void writePackedGroups(BitStream* bs, uint32_t start, uint32_t value);

// The low n bits set, n 0..31.
inline constexpr auto kLowBits32 = [] {
    std::array<uint32_t, 32> masks{};
    for (uint32_t n = 0; n < 32; n++) masks[n] = uint32_t((1ull << n) - 1);
    return masks;
}();

// Fields go into aligned 32-bit little-endian words: the bits below the cursor stay, and
// everything after the new bits up to the end of the last word touched becomes 0; when the
// field ends on a byte boundary the byte at the new cursor is cleared too. So the bytes past
// the data are always clean, and a rewrite inside the stream touches no word beyond its own.
//
// Writes the n (1..32) bits of `bits`, a value below 2^n; false when they did not fit. The words
// are loaded and stored whole: a byte store followed by a word load of the same place would
// stall the next field. The fields of the stream are all read before the first store, since the
// compiler must assume that a store into the buffer may change them.
[[gnu::always_inline]] inline bool putField(BitStream* bs, uint32_t n, uint32_t bits) {
    const uint32_t byte = bs->cursorByte, bit = bs->cursorBit;
    const uint32_t size = bs->size, bitLength = bs->bitLength;
    uint8_t* const data = bs->data;
    // Both words inside the buffer: that also holds every byte the field reaches into.
    if (uint64_t(byte) + 8 > bs->capacity) [[unlikely]]
        return writeFieldSlow(bs, n, bits);
    uint8_t* const word = data + (byte & ~3u);
    const uint32_t off = ((byte & 3u) << 3) + bit;  // 0..31
    const uint32_t end = off + n;                    // 1..63
    uint64_t merged = uint64_t(bits) << off;
    // A field that starts a word keeps nothing of it, so it need not wait for the last store.
    // The mask of the kept bits is a look-up: worked out, a shift by a variable count costs the
    // processor as much as the rest of the field's arithmetic.
    if (off != 0) merged |= loadLE32(word) & kLowBits32[off];
    storeLE32(word, uint32_t(merged));
    if (end > 32) storeLE32(word + 4, uint32_t(merged >> 32));
    // The cursor's byte, which starts the next word: the next field starts that word as well,
    // so it loads nothing of it and the byte store cannot stall it.
    else if (end == 32) word[4] = 0;
    // The next cursor waits for one addition, not for the whole bit position.
    const uint32_t moved = bit + n;
    const uint32_t newByte = byte + (moved >> 3), newBit = moved & 7;
    const uint32_t newPos = newByte * 8 + newBit;
    bs->cursorByte = newByte;
    bs->cursorBit = newBit;
    bs->size = size > newByte ? size : newByte;
    bs->bitLength = bitLength > newPos ? bitLength : newPos;
    return true;
}

// Writes the low n (1..32) bits of value; in byte-aligned mode they take whole bytes.
[[gnu::always_inline]] inline bool writeField(BitStream* bs, uint32_t n, uint32_t value) {
    value = uint32_t(value & lowMask(n));
    if (bs->byteAligned) n = (n + 7) & ~7u;
    return putField(bs, n, value);
}

inline bool writable(const BitStream* bs) { return bs->mode == kBsModeWrite && bs->errorFlags == 0; }

[[gnu::always_inline]] inline void writePacked(BitStream* bs, int startWidth, uint32_t value) {
    if (bs->byteAligned) {
        putField(bs, 32, value);
        return;
    }
    const uint32_t start = clampStartWidth(startWidth);
    // One group needs no look-up: the value as it is, in the start width.
    uint32_t bits = start, field = value;
    bool overflowed = false;
    if (value >= uint32_t(lowMask(start))) {
        const PackedLayout& l = kPackedLayouts[start];
        const uint32_t k = packedGroup(l, value);
        const uint32_t ones = l.offset[k];
        bits = ones + l.width[k];
        // The all-ones groups and the remainder as one field while they fit in 32 bits.
        if (bits > 32) [[unlikely]] {
            writePackedGroups(bs, start, value);
            return;
        }
        field = uint32_t(lowMask(ones) | (uint64_t(value - l.before[k]) << ones));
        overflowed = k != 0;
    }
    putField(bs, bits, field);
    countPacked(value, overflowed, start == 1);
}

}  // namespace bitstream_detail

[[gnu::always_inline]] inline void bsWriteBits(BitStream* bs, int n, uint32_t value) {
    if (!bitstream_detail::writable(bs) || n <= 0) return;
    bitstream_detail::writeField(bs, bitstream_detail::clampWidth(n), value);
}

[[gnu::always_inline]] inline void bsWriteBitsPack(BitStream* bs, int startWidth, uint32_t value) {
    if (bitstream_detail::writable(bs)) bitstream_detail::writePacked(bs, startWidth, value);
}

[[gnu::always_inline]] inline uint32_t bsReadBits(BitStream* bs, int n) { return bitstream_detail::readBits(bs, n); }

[[gnu::always_inline]] inline uint32_t bsReadBitsPack(BitStream* bs, int startWidth) { return bitstream_detail::readPacked(bs, startWidth); }

// ---- Runs: a sequence of fields written or read with the cursor held in registers.
//
// Begin takes the stream's state into the run and end puts it back; in between the stream
// belongs to the run, and nothing else may use it. The bytes, the cursor, the size, the bit
// length, the error and the packed-value counts after end are those that writing or reading the
// same fields one by one through the stream gives. Where a field cannot take the run's own path
// (the end of the buffer or of the data, growth, byte-aligned or failed streams, packed values
// of more than 32 bits) the run hands that field to the stream and takes the state back after it.
//
// The record is meant to live in the caller's frame and never have its address handed out, so
// that the compiler keeps it in registers.
struct BitWriteRun {
    BitStream* bs;
    uint8_t* data;
    uint64_t pending;    // the bits of the current 32-bit word from its first bit on
    uint64_t startPos;   // the cursor at begin
    uint32_t word;       // byte of the current aligned 32-bit word
    uint32_t bits;       // bits of pending that are the word's own, 0..31
    uint32_t threshold;  // 32 while fields may go into pending, else 0 (each field to the stream)
    uint32_t lastWord;   // the last word that leaves a whole 8 bytes of buffer from it
};

struct BitReadRun {
    BitStream* bs;
    const uint8_t* data;
    uint64_t pos;    // the cursor as a bit position
    uint64_t limit;  // a field of n bits at pos is the run's own when pos + n < limit; 0: none is
    bool failed;     // the stream's error is set
};

namespace bitstream_detail {

// Out of line, and given the stream only: a call that took the run's address would make the
// compiler keep the run in memory for the whole of it.
[[gnu::noinline]] void writeRunThrough(BitStream* bs, uint32_t n, uint32_t value);
[[gnu::noinline]] void writeRunPackedThrough(BitStream* bs, uint32_t start, uint32_t value);
[[gnu::noinline]] uint32_t readRunThrough(BitStream* bs, uint32_t n);
[[gnu::noinline]] uint32_t readRunPackedThrough(BitStream* bs, uint32_t start);

}  // namespace bitstream_detail

[[gnu::always_inline]] inline void bsWriteRunBegin(BitWriteRun* run, BitStream* bs) {
    using namespace bitstream_detail;
    run->bs = bs;
    run->data = bs->data;
    const uint32_t byte = bs->cursorByte;
    run->startPos = uint64_t(byte) * 8 + bs->cursorBit;
    run->word = byte & ~3u;
    run->bits = ((byte & 3u) << 3) + bs->cursorBit;
    const bool fast = bs->mode == kBsModeWrite && bs->errorFlags == kBsErrorNone && !bs->byteAligned && bs->data &&
                      bs->capacity >= 8 && uint64_t(run->word) + 8 <= bs->capacity;
    run->lastWord = fast ? bs->capacity - 8 : 0;
    run->threshold = fast ? 32 : 0;
    // The bits below the cursor in its word stay; from here on the run alone writes the word.
    run->pending = fast && run->bits ? loadLE32(run->data + run->word) & kLowBits32[run->bits] : 0;
}

// Puts the run's bits into the buffer and its cursor into the stream. The run may go on after
// it, as after a new begin.
[[gnu::always_inline]] inline void bsWriteRunEnd(BitWriteRun* run) {
    using namespace bitstream_detail;
    if (!run->threshold) return;
    BitStream* const bs = run->bs;
    const uint64_t pos = uint64_t(run->word) * 8 + run->bits;
    if (pos == run->startPos) return;
    // As the last field written one by one leaves it: the rest of its word cleared, or, when it
    // ended the word, the byte after it.
    if (run->bits) storeLE32(run->data + run->word, uint32_t(run->pending));
    else run->data[run->word] = 0;
    const uint32_t byte = uint32_t(pos >> 3);
    bs->cursorByte = byte;
    bs->cursorBit = uint32_t(pos & 7);
    if (bs->size < byte) bs->size = byte;
    if (bs->bitLength < pos) bs->bitLength = uint32_t(pos);
    run->startPos = pos;
}

namespace bitstream_detail {

inline constexpr auto kPowersOfTwo = [] {
    std::array<uint64_t, 32> p{};
    for (uint32_t n = 0; n < 32; n++) p[n] = uint64_t(1) << n;
    return p;
}();

// n is 1..32 and value below 2^n.
[[gnu::always_inline]] inline void runPut(BitWriteRun* run, uint32_t n, uint32_t value) {
    const uint32_t bits = run->bits + n;
    if (bits < run->threshold) [[likely]] {
        // A product by a looked-up power of two, not a shift: a shift by a variable count takes
        // two of the ports that the branches need as well.
        run->pending |= uint64_t(value) * kPowersOfTwo[run->bits];
        run->bits = bits;
        return;
    }
    if (run->threshold) {
        // The word is full: it goes out, and what is left of the field starts the next one.
        // The word past it lies in the buffer, since the current one left 8 bytes.
        const uint64_t merged = run->pending | (uint64_t(value) << run->bits);
        storeLE32(run->data + run->word, uint32_t(merged));
        run->pending = merged >> 32;
        run->bits = bits - 32;
        run->word += 4;
        if (run->word > run->lastWord) [[unlikely]] {
            // No whole 8 bytes from the new word: the stream writes from here on.
            bsWriteRunEnd(run);
            run->threshold = 0;
        }
        return;
    }
    writeRunThrough(run->bs, n, value);
    bsWriteRunBegin(run, run->bs);
}

}  // namespace bitstream_detail

[[gnu::always_inline]] inline void bsWriteRunBits(BitWriteRun* run, int n, uint32_t value) {
    using namespace bitstream_detail;
    // No bits change nothing, without a branch: the run's word takes no bits, and the stream
    // writes none.
    const uint32_t width = n <= 0 ? 0 : clampWidth(n);
    runPut(run, width, uint32_t(value & lowMask(width)));
}

[[gnu::always_inline]] inline void bsWriteRunBitsPack(BitWriteRun* run, int startWidth, uint32_t value) {
    using namespace bitstream_detail;
    const uint32_t start = clampStartWidth(startWidth);
    if (run->threshold) {
        if (start == 1 && value < kPack1MidEnd) {
            if (value < kPack1Mid) {
                const uint32_t code = kPack1Codes[value];
                runPut(run, code & 15, code >> 4);
            } else {
                runPut(run, kPack1MidBits, uint32_t(lowMask(kPack1Bits)) | (value - kPack1Mid) << kPack1Bits);
            }
            countPacked(value, value != 0, true);
            return;
        }
        if (value < uint32_t(lowMask(start))) {
            runPut(run, start, value);
            countPacked(value, false, start == 1);
            return;
        }
        const PackedLayout& l = kPackedLayouts[start];
        const uint32_t k = packedGroup(l, value);
        const uint32_t ones = l.offset[k], n = ones + l.width[k];
        if (n <= 32) {
            runPut(run, n, uint32_t(lowMask(ones) | (uint64_t(value - l.before[k]) << ones)));
            countPacked(value, k != 0, start == 1);
            return;
        }
        bsWriteRunEnd(run);
    }
    writeRunPackedThrough(run->bs, start, value);
    bsWriteRunBegin(run, run->bs);
}

[[gnu::always_inline]] inline void bsReadRunBegin(BitReadRun* run, BitStream* bs) {
    run->bs = bs;
    run->data = bs->data;
    run->pos = uint64_t(bs->cursorByte) * 8 + bs->cursorBit;
    run->failed = bs->errorFlags != kBsErrorNone;
    // A field is read here where it ends inside the data and a word of the buffer starts at
    // its byte; the last bit position is left to the stream, so that a read of no bits needs
    // no check of its own.
    const uint64_t bufferBits = uint64_t(bs->capacity) * 8;
    const uint64_t end = bs->bitLength < bufferBits ? bs->bitLength : bufferBits;
    const uint64_t wordBits = bs->capacity >= 8 ? uint64_t(bs->capacity - 7) * 8 - 1 : 0;
    run->limit = run->failed || bs->byteAligned || !bs->data || !wordBits ? 0 : (end < wordBits ? end : wordBits) + 1;
}

// Puts the run's cursor into the stream; the run may go on after it, as after a new begin.
[[gnu::always_inline]] inline void bsReadRunEnd(BitReadRun* run) {
    if (!run->limit) return;  // the stream read every field itself
    run->bs->cursorByte = uint32_t(run->pos >> 3);
    run->bs->cursorBit = uint32_t(run->pos & 7);
}

inline bool bsReadRunFailed(const BitReadRun* run) { return run->failed; }

namespace bitstream_detail {

template <class Read>
[[gnu::always_inline]] inline uint32_t runReadThrough(BitReadRun* run, Read read) {
    bsReadRunEnd(run);
    const uint32_t v = read(run->bs);
    bsReadRunBegin(run, run->bs);
    return v;
}

}  // namespace bitstream_detail

[[gnu::always_inline]] inline uint32_t bsReadRunBits(BitReadRun* run, int n) {
    using namespace bitstream_detail;
    const uint32_t width = n <= 0 ? 0 : clampWidth(n);
    if (run->pos + width < run->limit) [[likely]] {
        const uint32_t v = uint32_t((readWord(run->data + (run->pos >> 3)) >> (run->pos & 7)) & lowMask(width));
        run->pos += width;
        return v;
    }
    return runReadThrough(run, [width](BitStream* bs) { return readRunThrough(bs, width); });
}

[[gnu::always_inline]] inline uint32_t bsReadRunBitsPack(BitReadRun* run, int startWidth) {
    using namespace bitstream_detail;
    const uint32_t start = clampStartWidth(startWidth);
    if (start == 1 && run->pos + kPack1MidBits < run->limit) [[likely]] {
        const uint64_t w = readWord(run->data + (run->pos >> 3)) >> (run->pos & 7);
        const uint32_t entry = kPack1Values[w & lowMask(kPack1Bits)];
        if (entry) [[likely]] {
            const uint32_t v = entry >> 4;
            run->pos += entry & 15;
            countPacked(v, v != 0, true);
            return v;
        }
        // The first 7 bits were all ones.
        const uint32_t rest = uint32_t(w >> kPack1Bits) & 255;
        if (rest != 255) {
            const uint32_t v = kPack1Mid + rest;
            run->pos += kPack1MidBits;
            countPacked(v, true, true);
            return v;
        }
    }
    if (run->pos + start < run->limit) [[likely]] {
        const uint32_t bit = uint32_t(run->pos & 7);
        const uint64_t w = readWord(run->data + (run->pos >> 3)) >> bit;
        const uint32_t first = uint32_t(w & lowMask(start));
        if (first != uint32_t(lowMask(start))) [[likely]] {
            run->pos += start;
            countPacked(first, false, start == 1);
            return first;
        }
        // Most of the others end in the second group, twice as wide: up to 3 x 16 bits past the
        // cursor's bit, which the word holds.
        if (start <= 16) {
            const uint32_t width = 2 * start, used = 3 * start;
            const uint32_t second = uint32_t((w >> start) & lowMask(width));
            if (second != uint32_t(lowMask(width)) && run->pos + used < run->limit) [[likely]] {
                const uint32_t v = uint32_t(lowMask(start)) + second;
                run->pos += used;
                countPacked(v, true, start == 1);
                return v;
            }
        }
        // The leading 1-bits tell which group ends the value; the groups must lie in the word.
        const PackedLayout& l = kPackedLayouts[start];
        const uint32_t ones = uint32_t(std::countr_one(w));
        const uint32_t k = l.groupOfRun[ones], used = l.bitsOfRun[ones];
        if (bit + used <= 64 && run->pos + used < run->limit) [[likely]] {
            const uint32_t v = uint32_t(((w >> l.offset[k]) & lowMask(l.width[k])) + l.before[k]);
            run->pos += used;
            countPacked(v, k != 0, start == 1);
            return v;
        }
    }
    return runReadThrough(run, [start](BitStream* bs) { return readRunPackedThrough(bs, start); });
}
