// Packet field helpers: compact floats, 4x3 transforms sent as their parts when that rebuilds
// them bit for bit, angle and coordinate quantisers, counted and zipped byte blocks, the float
// accuracy rows of the structure serialiser, and string tables.
#include "net/pktfield.h"

#include "core/stashtable.h"
#include "net/netstats.h"
#include "net/packet.h"
#include "system/textutil.h"

#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Start width of the packed magnitude. sendF32Compact and pktGetF32Compact must use the same
// value, or every later field is read from the wrong bit.
constexpr int kCompactPackWidth = 5;
// Below this squared distance the first two rotation rows count as the identity's and the
// translation as zero.
constexpr float kMat4IdentityEpsilon = 1e-32f;
// Scales within this squared distance of (1, 1, 1) are not sent.
constexpr float kMat4UnitScaleEpsilon = 0.001f;
// Decoded angles closer to zero than this become exactly 0 before the sine is taken, so the middle
// code comes back as 0 and not as rounding noise.
constexpr float kUnquantizeZero = 0.00001f;
// Lies 0.00001 below half pi. Decoded angles above it snap to half pi, which the top code reaches
// once a step is finer than that, from 19 bits up.
constexpr float kSinAngleTop = 1.5707863267951492f;
constexpr float kSinAngleQuarterTop = 0.7853881633977009f;
constexpr float kQuarterPi = kPi / 4;
constexpr int kAngle14Steps = 16384;
constexpr int kQuarter12Steps = 4096;
// The code that stands for 0. With 64 steps to the unit, codes stay non-negative down to x =
// -131072.
constexpr int64_t kFixed6Offset = 8388608;
constexpr float kFixed6Scale = 64.0f;
// Keeps the step count, at most 2 to the 30th, within an int.
constexpr int kQuantizeMaxBits = 30;

// Null until pktSetProfanityWordsHook is called. It is atomic so that installing the hook may
// overlap a send on another thread.
std::atomic<StashTable (*)()> g_profanityWords{nullptr};

// ---- compact floats

void sendF32Compact(Packet* packet, float x) {
    // Doubling makes halves whole: 2.5 becomes 5 and goes as 1, sign 0, packed 5, while 0.3
    // becomes 0.6 and goes as a raw float.
    const float twice = x * 2;
    const float magnitude = std::fabs(twice);
    // NaN and the infinities fail here and go raw. The strict upper bound keeps the cast to
    // uint32_t below in range.
    if (std::isfinite(twice) && twice == std::trunc(twice) && magnitude < 4294967296.0f) {
        pktSendBitsRaw(packet, 1, 1);
        // The sign bit of -0.0 is kept, so that the transforms rebuilt from these stay exact.
        pktSendBitsRaw(packet, 1, std::signbit(twice) ? 1 : 0);
        pktSendBitsPackRaw(packet, kCompactPackWidth, uint32_t(magnitude));
    } else {
        pktSendBitsRaw(packet, 1, 0);
        pktSendF32Raw(packet, x);
    }
}

// ---- transforms

struct Mat4Parts {
    Vec3 pyr;
    Vec3 scale;
    Vec3 translation;
    // The three flags say which parts mat4Compose applies, and they are also the bits sent ahead
    // of the parts.
    bool rotated;
    bool scaled;
    bool translated;
};

// Used both by the sender's trial rebuild and by pktGetMat4, so the bytes compared before sending
// come from the same steps the reader runs. Changing the order or arithmetic on one side alone
// breaks the exact match.
void mat4Compose(const Mat4Parts& parts, Mat4 out) {
    identityMat4(out);
    if (parts.rotated) createMat3PYR(out, parts.pyr);
    if (parts.scaled) scaleMat3Rows(out, parts.scale);
    if (parts.translated) copyVec3(out[3], parts.translation);
}

// The parts of m, and whether they rebuild all 48 bytes of it.
bool mat4Decompose(const Mat4 m, Mat4Parts* parts) {
    const Vec3 unitX = {1, 0, 0}, unitY = {0, 1, 0}, ones = {1, 1, 1};
    // The test is negated so that a NaN in the first two rows counts as rotated. The third row
    // must match exactly, with no tolerance.
    parts->rotated = !(distance3Squared(m[0], unitX) <= kMat4IdentityEpsilon &&
                       distance3Squared(m[1], unitY) <= kMat4IdentityEpsilon && m[2][0] == 0 && m[2][1] == 0 &&
                       m[2][2] == 1);
    // A translation too small to count is dropped here, and so is one holding -0.0. The byte
    // comparison at the end then fails, and the matrix goes in full.
    parts->translated = lengthVec3Squared(m[3]) > kMat4IdentityEpsilon;
    copyVec3(parts->translation, m[3]);
    zeroVec3(parts->pyr);
    copyVec3(parts->scale, ones);
    parts->scaled = false;
    // Scale is looked for just in this branch, which loses nothing: a pure scale such as (2, 2, 2)
    // already moves the first row away from the identity's and so sets rotated.
    if (parts->rotated) {
        Mat3 rows;
        copyMat3(rows, m);
        normalizeMat3RowsScale(rows, parts->scale);
        // A scale of (1.02, 1, 1) has squared distance 0.0004 and is left out. The rebuilt rows
        // then differ from m, so the sender falls back to the full form.
        parts->scaled = distance3Squared(parts->scale, ones) > kMat4UnitScaleEpsilon;
        getMat3PYR(rows, parts->pyr);
    }
    Mat4 rebuilt;
    mat4Compose(*parts, rebuilt);
    // Compares bytes, not float values, because == would take -0.0 and 0.0 as equal.
    return std::memcmp(rebuilt, m, sizeof(Mat4)) == 0;
}

void sendMat4Full(Packet* packet, const Mat4 m) {
    for (int row = 0; row < 4; ++row) pktSendVec3Raw(packet, m[row]);
}

// An identity matrix costs just four one-bit fields: the form bit and three clear flags.
void sendMat4(Packet* packet, const Mat4 m) {
    Mat4Parts parts;
    if (!mat4Decompose(m, &parts)) {
        pktSendBitsRaw(packet, 1, 0);
        sendMat4Full(packet, m);
        return;
    }
    pktSendBitsRaw(packet, 1, 1);
    // Flag order (translated, rotated, scaled) and the order of the parts after them are the wire
    // format, and pktGetMat4 reads them in the same sequence.
    pktSendBitsRaw(packet, 1, parts.translated);
    pktSendBitsRaw(packet, 1, parts.rotated);
    pktSendBitsRaw(packet, 1, parts.scaled);
    if (parts.translated)
        for (float x : parts.translation) sendF32Compact(packet, x);
    if (parts.rotated)
        for (float x : parts.pyr) sendF32Compact(packet, x);
    // Scale goes as raw floats, unlike the other two parts, so the reader takes it with
    // pktGetVec3.
    if (parts.scaled) pktSendVec3Raw(packet, parts.scale);
}

// ---- byte blocks

void failRead(Packet* packet, int error) { packet->stream.errorFlags = error; }

// Whether a block of n bytes can be taken: within the protocol's limit and the bits left.
bool blockFits(const Packet* packet, uint32_t n) {
    const BitStream& bs = packet->stream;
    const uint64_t cursor = bsGetCursorBitPosition(&bs);
    // The cursor is checked before the subtraction, which would otherwise wrap. The product is
    // 64-bit so that a large n cannot wrap to a small bit count.
    return n <= kPktMaxBlockBytes && cursor <= bs.bitLength && uint64_t(n) * 8 <= bs.bitLength - cursor;
}

void sendByteBlock(Packet* packet, const void* bytes, int count, int tag) {
    // A refused block writes nothing and sets the stream's error. An empty block may come with a
    // null pointer.
    if (count < 0 || uint32_t(count) > kPktMaxBlockBytes || (count > 0 && !bytes)) {
        packet->stream.errorFlags = kBsErrorWriteOverflow;
        return;
    }
    pktSendBitsPackRaw(packet, 1, uint32_t(count));
    pktSendBitsPackRaw(packet, 1, uint32_t(tag));
    pktSendBitsArrayRaw(packet, count * 8, bytes);
}

void sendZipped(Packet* packet, const void* bytes, int size) {
    int packedSize = 0;
    void* packed = zipData(size, bytes, &packedSize);
    if (!packed) {
        packet->stream.errorFlags = kBsErrorWriteOverflow;
        return;
    }
    // The unpacked size travels as the tag, from which pktGetZipped sizes its buffer. The packed
    // bytes are released here once they are written.
    sendByteBlock(packet, packed, packedSize, size);
    std::free(packed);
}

// ---- quantisers

int clampBits(int n) { return n < 1 ? 1 : n > kQuantizeMaxBits ? kQuantizeMaxBits : n; }

// v held to 0..top; NaN gives 0.
float clampCode(float v, float top) {
    // Written as a negation because NaN fails every comparison. Converting NaN to int in the
    // callers would be undefined.
    if (!(v >= 0)) return 0;
    return v > top ? top : v;
}

const FloatAccuracyRow& accuracyRow(int row) {
    return kFloatAccuracyRows[row >= 0 && row < kFloatAccuracyRowCount ? row : 0];
}

}  // namespace

// ---- Floats and transforms

float pktGetF32Compact(Packet* packet) {
    if (pktGetBits(packet, 1) != 1) return pktGetF32(packet);
    const uint32_t negative = pktGetBits(packet, 1);
    // The sender's magnitude was a whole float below 2 to the 32nd, so the conversion and the
    // halving are exact: packed 5 gives 2.5. Negating 0 gives back -0.0.
    const float x = float(pktGetBitsPack(packet, kCompactPackWidth)) * 0.5f;
    return negative == 1 ? -x : x;
}

void pktGetMat4Full(Packet* packet, Mat4 m) {
    for (int row = 0; row < 4; ++row) pktGetVec3(packet, m[row]);
}

// Same bits as pktSendMat4_dbg, but without recording statistics.
void pktSendMat4Raw(Packet* packet, const Mat4 m) { sendMat4(packet, m); }

void pktGetMat4(Packet* packet, Mat4 m) {
    if (pktGetBits(packet, 1) != 1) {
        pktGetMat4Full(packet, m);
        return;
    }
    Mat4Parts parts;
    parts.translated = pktGetBits(packet, 1) == 1;
    parts.rotated = pktGetBits(packet, 1) == 1;
    parts.scaled = pktGetBits(packet, 1) == 1;
    // Absent parts get neutral values, so no field of the struct is left uninitialised.
    // mat4Compose skips them by their flags.
    zeroVec3(parts.translation);
    zeroVec3(parts.pyr);
    setVec3(parts.scale, 1, 1, 1);
    if (parts.translated)
        for (float& x : parts.translation) x = pktGetF32Compact(packet);
    if (parts.rotated)
        for (float& x : parts.pyr) x = pktGetF32Compact(packet);
    if (parts.scaled) pktGetVec3(packet, parts.scale);
    mat4Compose(parts, m);
}

void pktGetVec3(Packet* packet, Vec3 v) {
    for (int i = 0; i < 3; ++i) v[i] = pktGetF32(packet);
}

// ---- Byte blocks

void pktSendByteBlockRaw(Packet* packet, const void* bytes, int count, int tag) {
    sendByteBlock(packet, bytes, count, tag);
}

void* pktGetByteBlock(Packet* packet, int* count, int* tag) {
    *count = 0;
    *tag = 0;
    const uint32_t n = pktGetBitsPack(packet, 1);
    const uint32_t t = pktGetBitsPack(packet, 1);
    // Both numbers are checked for a failed read before n is used for anything.
    if (packet->stream.errorFlags != kBsErrorNone) return nullptr;
    // The peer chooses the count: nothing is allocated for bytes the packet does not hold.
    if (!blockFits(packet, n)) {
        failRead(packet, kBsErrorReadOverflow);
        return nullptr;
    }
    // malloc(0) may return null, so at least one byte is asked for. An empty block thus gives a
    // non-null pointer, and null always means failure.
    void* bytes = std::malloc(n ? n : 1);
    if (!bytes) {
        failRead(packet, kBsErrorReadOverflow);
        return nullptr;
    }
    // blockFits does not count the padding that aligns the array to a byte, so this read can still
    // fail and its result has to be checked.
    if (!pktGetBitsArray(packet, int(n * 8), bytes)) {
        std::free(bytes);
        return nullptr;
    }
    *count = int(n);
    *tag = int(t);
    return bytes;
}

void pktSendZippedRaw(Packet* packet, const void* bytes, int size) { sendZipped(packet, bytes, size); }

void* pktGetZipped(int* size, Packet* packet, uint32_t maxBytes) {
    *size = 0;
    int packedSize = 0, tag = 0;
    void* packed = pktGetByteBlock(packet, &packedSize, &tag);
    // The error set by pktGetByteBlock is left as it is, so a caller can tell a bad block from bad
    // compression.
    if (!packed) return nullptr;
    // The unpacked size is the peer's word too: within the limit and what zlib can make of the
    // bytes at most.
    const uint32_t full = uint32_t(tag);
    // A tag that came out negative turns back into a large unsigned number here and is refused.
    // The ratio test is done in 64 bits so that the product cannot wrap.
    if (full > kPktMaxBlockBytes || full > maxBytes || uint64_t(full) > uint64_t(packedSize) * kBsMaxInflateRatio) {
        std::free(packed);
        failRead(packet, kBsErrorCompression);
        return nullptr;
    }
    // The extra byte holds the closing zero, which is not counted in the size.
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(full) + 1));
    if (!out) {
        std::free(packed);
        failRead(packet, kBsErrorCompression);
        return nullptr;
    }
    out[full] = 0;
    // On entry this is the room in out; uncompress replaces it with the number of bytes it wrote.
    uLongf inflated = full;
    const int rc = uncompress(out, &inflated, static_cast<const Bytef*>(packed), uLong(packedSize));
    std::free(packed);
    // A stream that does not inflate completely is damaged: half a block is never handed on.
    if (rc != Z_OK) {
        std::free(out);
        failRead(packet, kBsErrorCompression);
        return nullptr;
    }
    // The stream may inflate to fewer bytes than the tag promised, so the zero and the size follow
    // the real length.
    out[inflated] = 0;
    *size = int(inflated);
    return out;
}

// ---- Quantisers

int quantizeSinAngle(int n, float s) {
    // Maps the angle, from -half pi to half pi, onto 2 to the n steps and truncates. With n = 8, s
    // = 0 gives 128, and s = 1 gives 256, which is held to 255. s must lie in -1..1: outside it
    // asin gives NaN, which becomes code 0.
    const float steps = std::ldexp(1.0f, clampBits(n));
    const float v = (std::asin(s) + kHalfPi) * steps / kPi;
    return int(clampCode(v, steps - 1));
}

// n must be the width the code was made with. Code 255 at 8 bits decodes to about 0.99992, not 1.
float unquantizeSinAngle(int code, int n) {
    float x = float(code) * kPi / std::ldexp(1.0f, clampBits(n)) - kHalfPi;
    if (x < -kHalfPi) x = -kHalfPi;
    else if (x > kSinAngleTop) x = kHalfPi;
    if (std::fabs(x) < kUnquantizeZero) x = 0;
    return std::sin(x);
}

// Covers sines of angles within a quarter pi of zero, and rounds to the nearest step where
// quantizeSinAngle truncates. With n = 12, s = 0.5 gives 3413.33 and so 3413, which
// unquantizeSinAngleQuarter12 turns into about 0.4999.
int quantizeSinAngleQuarter(int n, float s) {
    const float steps = std::ldexp(1.0f, clampBits(n));
    const float v = (std::asin(s) + kQuarterPi) * steps * 2 / kPi;
    return int(std::floor(clampCode(v, steps - 1) + 0.5f));
}

// The width is fixed, so codes must come from quantizeSinAngleQuarter with n = 12.
float unquantizeSinAngleQuarter12(int code) {
    float x = float(code) * kHalfPi / kQuarter12Steps - kQuarterPi;
    if (x < -kQuarterPi) x = -kQuarterPi;
    else if (x > kSinAngleQuarterTop) x = kQuarterPi;
    if (std::fabs(x) < kUnquantizeZero) x = 0;
    return std::sin(x);
}

// Wraps by one turn at most; an angle still out of range after that is clamped to an end code. 0
// gives 8192. Both pi and -pi give 16384, which is held to 16383.
int quantizeAngle14(float angle) {
    if (angle > kPi) angle -= kTwoPi;
    else if (angle <= -kPi) angle += kTwoPi;
    const float v = (angle + kPi) * kAngle14Steps / kTwoPi;
    return int(clampCode(v, kAngle14Steps - 1));
}

// Returns the lower edge of the step, about 0.00038 radians wide, so a round trip loses up to one
// step.
float unquantizeAngle14(int code) { return float(code) * kTwoPi / kAngle14Steps - kPi; }

int quantizeFixed6(float x) {
    // Truncates toward zero in steps of 1/64: 1.5 gives 96 and code 8388704. The sum is 64-bit so
    // that adding the offset to a large value cannot wrap.
    const int64_t code = kFixed6Offset + pktTruncToInt(double(x * kFixed6Scale));
    if (code > INT32_MAX) return INT32_MAX;
    return int(code);
}

float unquantizeFixed6(int code) { return float(int64_t(code) - kFixed6Offset) / kFixed6Scale; }

// Gives the value a peer would decode, so both sides can hold the same number: 0.3 becomes 19/64,
// or 0.296875.
float roundFixed6(float x) { return unquantizeFixed6(quantizeFixed6(x)); }

// ---- Float accuracy rows

int floatAccuracyFromFloat(int row, float x) {
    // In the HUNDRETHS row 0.256 becomes 26.1 and then 26. In the FIVES row 1.0 becomes 0.7 and
    // then 0, which is raised to 1 and reads back as 5.
    const float v = x * accuracyRow(row).fromFloat + 0.5f;
    const int n = pktTruncToInt(double(v));
    return x > 0 && n == 0 ? 1 : n;
}

float floatAccuracyToFloat(int row, int n) { return float(n) * accuracyRow(row).toFloat; }

int floatAccuracyBits(int row) { return accuracyRow(row).bits; }

// ---- String tables

StashTable pktGetStringTable(Packet* packet) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    const BitStream& bs = packet->stream;
    const uint32_t cursor = bsGetCursorBitPosition(&bs);
    // Every string takes at least its zero byte, so a hostile count cannot size the table.
    uint32_t room = bs.errorFlags == kBsErrorNone && cursor < bs.bitLength ? (bs.bitLength - cursor) / 8 : 0;
    if (count < room) room = count;
    StashTable table = stashTableCreateWithStringKeys(int(room), kStashCreateCopyKeys, __FILE__, __LINE__);
    // Runs to the sent count, not to room, and stops at the first read error. The caller then gets
    // a table of the strings read so far, so it must check the stream's error to know whether the
    // set is complete.
    for (uint32_t i = 0; i < count && packet->stream.errorFlags == kBsErrorNone; ++i) {
        const char* text = pktGetString(packet);
        if (packet->stream.errorFlags != kBsErrorNone) break;
        stashAddInt(table, text, 1, false);
    }
    return table;
}

void pktSendStringTable(Packet* packet) {
    // Loaded once, so the null test and the call see the same pointer even if the hook is replaced
    // meanwhile.
    StashTable (*hook)() = g_profanityWords.load();
    StashTable words = hook ? hook() : nullptr;
    // The reader takes exactly this many strings, so the count must match what the loop below
    // sends.
    pktSendBitsPackRaw(packet, 1, stashGetValidElementCount(words));
    StashTableIterator it;
    StashElement element;
    stashGetIterator(words, &it);
    while (stashGetNextElement(&it, &element))
        pktSendStringRaw(packet, static_cast<const char*>(stashElementGetKey(element)));
}

// The hook is called afresh at each pktSendStringTable, so it may return a different table later.
// Passing null removes it.
void pktSetProfanityWordsHook(StashTable (*profanityWords)()) { g_profanityWords.store(profanityWords); }

// ---- Public forms

void pktSendF32Compact_dbg(Packet* packet, float x, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendF32Compact(packet, x); },
                     [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendF32Compact, packet, mark, file, line, 0); });
}

void pktSendMat4Full_dbg(Packet* packet, const Mat4 m, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendMat4Full(packet, m); },
                     [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendMat4Full, packet, mark, file, line, 0); });
}

// sendMat4 writes its parts with the uncounted helpers, so their bits are recorded under this kind
// and not again as compact floats.
void pktSendMat4_dbg(Packet* packet, const Mat4 m, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendMat4(packet, m); },
                     [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendMat4, packet, mark, file, line, 0); });
}

void pktSendByteBlock_dbg(Packet* packet, const void* bytes, int count, int tag, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendByteBlock(packet, bytes, count, tag); },
                     [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendByteBlock, packet, mark, file, line, 0); });
}

void pktSendZipped_dbg(Packet* packet, const void* bytes, int size, const char* file, int line) {
    pktStatsRecorded(packet, [&] { sendZipped(packet, bytes, size); },
                     [&](uint32_t mark) { pktStatsCountBits(kPktStatsSendZipped, packet, mark, file, line, 0); });
}

// Statistics are counted on the packet written to. The block is checked as in any read, and a
// refusal leaves its error on the source packet.
void pktCopyByteBlock_dbg(Packet* from, Packet* to, const char* file, int line) {
    pktStatsRecorded(to, [&] {
            int count = 0, tag = 0;
            void* bytes = pktGetByteBlock(from, &count, &tag);
            // An empty block still has a non-null buffer, so it is copied with its tag.
            if (bytes) sendByteBlock(to, bytes, count, tag);
            std::free(bytes);
        },
        [&](uint32_t mark) { pktStatsCountBits(kPktStatsCopyByteBlock, to, mark, file, line, 0); });
}
