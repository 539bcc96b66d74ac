// Fixed-capacity bit sets with a moving upper limit of the bytes in use, so that counting,
// combining and comparing touch only the used part.
#include "textparser/bitarray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Where a bit lives; false for a negative bit or one beyond the last byte.
bool locate(const BitArray* a, int bit, int* byte, uint8_t* mask) {
    if (!a || bit < 0) return false;
    *byte = bit / 8;
    *mask = static_cast<uint8_t>(1u << (bit % 8));
    return *byte <= a->last;
}

void raiseTop(BitArray* a, int byte) {
    if (byte > a->top) a->top = byte;
}

// Lowers top past every empty byte, not below 0.
void lowerTopPastEmpty(BitArray* a) {
    const uint8_t* bytes = baBytes(a);
    while (a->top > 0 && bytes[a->top] == 0) --a->top;
}

// The result of a combination ends at n: bytes above it that the old top covered are cleared,
// so that bytes above top stay zero and a later raise of top finds nothing stale.
void setTop(BitArray* a, int n) {
    uint8_t* bytes = baBytes(a);
    if (a->top > n) std::memset(bytes + n + 1, 0, static_cast<size_t>(a->top - n));
    a->top = n;
}

// The bytes first / 8 to last / 8 of a bit range: the partial end bytes under masks, the whole
// middle bytes at once. False for an empty range or one past the last byte.
template <class Apply>
bool forRange(BitArray* a, int first, int count, Apply apply) {
    if (!a || count <= 0 || first < 0) return false;
    int64_t end = int64_t(first) + count - 1;
    if (end / 8 > a->last) return false;
    int firstByte = first / 8, lastByte = static_cast<int>(end / 8);
    uint8_t headMask = static_cast<uint8_t>(0xFFu << (first % 8));
    uint8_t tailMask = static_cast<uint8_t>(0xFFu >> (7 - end % 8));
    if (firstByte == lastByte) {
        apply(firstByte, firstByte, static_cast<uint8_t>(headMask & tailMask));
    } else {
        apply(firstByte, firstByte, headMask);
        if (lastByte > firstByte + 1) apply(firstByte + 1, lastByte - 1, uint8_t(0xFF));
        apply(lastByte, lastByte, tailMask);
    }
    return true;
}

}  // namespace

BitArray* baCreate(int bytes) {
    if (bytes < 1) return nullptr;
    void* block = std::calloc(1, sizeof(BitArray) + static_cast<size_t>(bytes));
    if (!block) return nullptr;
    auto* a = static_cast<BitArray*>(block);
    a->top = a->last = bytes - 1;
    return a;
}

void baDestroy(BitArray* a) { std::free(a); }

uint8_t* baBytes(BitArray* a) { return reinterpret_cast<uint8_t*>(a + 1); }
const uint8_t* baBytes(const BitArray* a) { return reinterpret_cast<const uint8_t*>(a + 1); }

int baSetBit(BitArray* a, int bit) {
    int byte;
    uint8_t mask;
    if (!locate(a, bit, &byte, &mask)) return 0;
    uint8_t& b = baBytes(a)[byte];
    if (b & mask) return 1;
    b |= mask;
    raiseTop(a, byte);
    return 2;
}

int baClearBit(BitArray* a, int bit) {
    int byte;
    uint8_t mask;
    if (!locate(a, bit, &byte, &mask)) return 0;
    uint8_t& b = baBytes(a)[byte];
    if (!(b & mask)) return 1;
    b = static_cast<uint8_t>(b & ~mask);
    if (byte == a->top) lowerTopPastEmpty(a);
    return 2;
}

int baSetBitValue(BitArray* a, int bit, bool on) { return on ? baSetBit(a, bit) : baClearBit(a, bit); }

int baSetRange(BitArray* a, int first, int count) {
    return forRange(a, first, count, [a](int from, int to, uint8_t mask) {
        uint8_t* bytes = baBytes(a);
        if (mask == 0xFF)
            std::memset(bytes + from, 0xFF, static_cast<size_t>(to - from + 1));
        else
            bytes[from] |= mask;
        raiseTop(a, to);
    });
}

int baClearRange(BitArray* a, int first, int count) {
    bool done = forRange(a, first, count, [a](int from, int to, uint8_t mask) {
        uint8_t* bytes = baBytes(a);
        if (mask == 0xFF)
            std::memset(bytes + from, 0, static_cast<size_t>(to - from + 1));
        else
            bytes[from] = static_cast<uint8_t>(bytes[from] & ~mask);
    });
    if (done) lowerTopPastEmpty(a);
    return done;
}

int baTestBit(const BitArray* a, int bit) {
    int byte;
    uint8_t mask;
    if (!locate(a, bit, &byte, &mask) || byte > a->top) return 0;
    return baBytes(a)[byte] & mask;
}

int baCountSetBits(const BitArray* a) {
    if (!a) return 0;
    const uint8_t* bytes = baBytes(a);
    int n = 0;
    for (int i = 0; i <= a->top; ++i) n += __builtin_popcount(bytes[i]);
    return n;
}

int baMaxBits(const BitArray* a) { return a ? (a->last + 1) * 8 : 0; }

void baSetAll(BitArray* a) {
    std::memset(baBytes(a), 0xFF, static_cast<size_t>(a->last + 1));
    a->top = a->last;
}

void baClearAll(BitArray* a) {
    std::memset(baBytes(a), 0, static_cast<size_t>(a->top + 1));
    a->top = 0;
}

void baInvert(BitArray* a) {
    uint8_t* bytes = baBytes(a);
    for (int i = 0; i <= a->last; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
    a->top = a->last;
}

int baOr(BitArray* dest, const BitArray* a, const BitArray* b) {
    if (!dest || !a || !b) return 0;
    int n = std::min({std::max(a->top, b->top), a->last, b->last, dest->last});
    const uint8_t *x = baBytes(a), *y = baBytes(b);
    uint8_t* d = baBytes(dest);
    for (int i = 0; i <= n; ++i) d[i] = x[i] | y[i];
    setTop(dest, n);
    return 1;
}

int baAnd(BitArray* dest, const BitArray* a, const BitArray* b) {
    if (!dest || !a || !b) return 0;
    int n = std::min({a->top, b->top, dest->last});
    const uint8_t *x = baBytes(a), *y = baBytes(b);
    uint8_t* d = baBytes(dest);
    for (int i = 0; i <= n; ++i) d[i] = x[i] & y[i];
    setTop(dest, n);
    return 1;
}

int baAndNot(BitArray* dest, const BitArray* src) {
    if (!dest || !src) return 0;
    int n = std::min(dest->last, src->last);
    const uint8_t* s = baBytes(src);
    uint8_t* d = baBytes(dest);
    bool cleared = false;
    for (int i = 0; i <= n; ++i) {
        if (d[i] & s[i]) cleared = true;
        d[i] = static_cast<uint8_t>(d[i] & ~s[i]);
    }
    return cleared ? 2 : 1;
}

int baCopy(BitArray* dest, const BitArray* src) {
    if (!dest || !src) return 0;
    int n = std::min(dest->last, src->last);
    std::memmove(baBytes(dest), baBytes(src), static_cast<size_t>(n + 1));
    // Bytes of dest beyond the source's are not the source's: cleared, so none stays stale.
    uint8_t* d = baBytes(dest);
    if (dest->top > n) std::memset(d + n + 1, 0, static_cast<size_t>(dest->top - n));
    // A source larger than dest keeps its top within dest.
    dest->top = std::min(src->top, dest->last);
    return 1;
}

int baEqual(const BitArray* a, const BitArray* b) {
    if (!a || !b) return a == b;
    int n = std::min(a->last, b->last);
    return std::memcmp(baBytes(a), baBytes(b), static_cast<size_t>(n + 1)) == 0;
}
