// Small unsigned arbitrary-precision integers for RSA: schoolbook arithmetic, bit-by-bit long
// division, modular powers (Montgomery products and a sliding window for the odd moduli RSA
// uses), byte and decimal forms.
#include "net/bigint.h"

#include "core/mempool.h"
#include "system/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kWordBits = 32;
constexpr int kWordBytes = 4;
// Decimal digits per 32-bit word, rounded up (log10 of 2^32 is 9.633).
constexpr double kDigitsPerWord = 9.664;

// Records come from the "BigNum" pool, made on first use; their words from the heap. Callers
// on several threads share the pool, so its use is serialised here.
std::mutex g_poolLock;
MemoryPool* g_pool = nullptr;

BigNum* newRecord() {
    std::lock_guard<std::mutex> hold(g_poolLock);
    if (!g_pool) {
        g_pool = createMemoryPool("BigNum", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(BigNum), 64);   // zeroes each record it hands out
    }
    return static_cast<BigNum*>(mpAlloc(g_pool));
}

void freeRecord(BigNum* num) {
    std::lock_guard<std::mutex> hold(g_poolLock);
    mpFree(g_pool, num);
}

void setCapacity(BigNum* num, int words) {
    if (words <= 0) {
        std::free(num->data);
        num->data = nullptr;
        num->capacity = 0;
        num->msd = 0;
        return;
    }
    auto* data = static_cast<uint32_t*>(std::realloc(num->data, size_t(words) * sizeof(uint32_t)));
    if (!data) FatalErrorf("BigNum: out of memory for %d words", words);
    if (words > num->capacity)
        std::memset(data + num->capacity, 0, size_t(words - num->capacity) * sizeof(uint32_t));
    num->data = data;
    num->capacity = words;
    num->msd = std::min(num->msd, words);
}

// The number behind a result pointer, created when there is none yet, with room for words.
BigNum* prepare(BigNum** num, int words) {
    if (!*num)
        *num = BigNum_Create(words);
    else if ((*num)->capacity < words)
        setCapacity(*num, words);
    return *num;
}

uint32_t wordAt(const BigNum* num, int i) {
    return i < num->msd ? num->data[i] : 0;
}

void trim(BigNum* num) {
    while (num->msd > 1 && num->data[num->msd - 1] == 0)
        num->msd--;
}

// Moves a result computed on the side into *out, so that out may alias an operand.
void assign(BigNum** out, BigNum* result) {
    if (!*out) {
        *out = result;
        return;
    }
    std::free((*out)->data);
    **out = *result;
    freeRecord(result);
}

// A number that is no wider than it needs to be; an unset one counts as 0.
int usedWords(const BigNum* num) {
    return std::max(num->msd, 1);
}

// In place: num = num - b, for num >= b.
void subInPlace(BigNum* num, const BigNum* b) {
    uint64_t borrow = 0;
    for (int i = 0; i < num->msd; i++) {
        uint64_t sub = uint64_t(wordAt(b, i)) + borrow;
        uint64_t word = num->data[i];
        num->data[i] = uint32_t(word - sub);
        borrow = word < sub ? 1 : 0;
        if (!borrow && i >= b->msd) break;
    }
    trim(num);
}

// In place: num = num / divisor, answering the remainder. Decimal output needs only this.
uint32_t divSmall(BigNum* num, uint32_t divisor) {
    uint64_t rest = 0;
    for (int i = num->msd - 1; i >= 0; i--) {
        uint64_t cur = rest << kWordBits | num->data[i];
        num->data[i] = uint32_t(cur / divisor);
        rest = cur % divisor;
    }
    trim(num);
    return uint32_t(rest);
}

void reverseBytes(uint8_t* bytes, int n) {
    std::reverse(bytes, bytes + n);
}

// ---- Modular powers to an odd modulus: Montgomery products over 64-bit limbs ----
//
// RSA moduli are odd, and a power is about a thousand products to the same modulus: each one is
// a multiply and a reduction in one pass over the limbs (no division), on numbers kept in the
// form x*R mod m with R = 2^(64*limbs). The exponent is read from the top in windows of up to
// windowBits bits, so that most of the work is squaring.

using Limb = uint64_t;
using Wide = unsigned __int128;

// Words up to the top non-zero one (at least 1), for numbers that may not be trimmed.
int valueWords(const BigNum* num) {
    int words = num->msd;
    while (words > 1 && num->data[words - 1] == 0) words--;
    return std::max(words, 1);
}

int limbsFor(const BigNum* num) {
    return (valueWords(num) + 1) / 2;
}

void toLimbs(const BigNum* num, Limb* out, int limbs) {
    for (int i = 0; i < limbs; i++)
        out[i] = Limb(wordAt(num, 2 * i)) | Limb(wordAt(num, 2 * i + 1)) << kWordBits;
}

// -m^-1 mod 2^64 for an odd m, by Newton's iteration (each step doubles the correct bits).
Limb negInverse(Limb m) {
    Limb inv = m;  // right to 3 bits for an odd m
    for (int i = 0; i < 5; i++)
        inv *= 2 - m * inv;
    return Limb(0) - inv;
}

// a -= b over n limbs; answers the borrow.
Limb subLimbs(Limb* a, const Limb* b, int n) {
    Limb borrow = 0;
    for (int i = 0; i < n; i++) {
        Wide d = Wide(a[i]) - b[i] - borrow;
        a[i] = Limb(d);
        borrow = Limb(d >> 64) & 1;
    }
    return borrow;
}

// The product-scanning form: column by column, every product of the column is added into a
// three-limb sum, so each addition carries only into that sum (one add-with-carry chain of a
// cycle a product) instead of along a row of limbs. The reduction's multiples of m go into the
// same columns: the low columns pick each round's factor u[i], which clears that column, and
// the high columns are the result. u[i] lives in t[i]: column n + i writes t[i] once no later
// column reads u[i]. N > 0 fixes the size at compile time, so that the columns unroll for
// RSA's sizes.
struct Column {
    Limb c0 = 0, c1 = 0, c2 = 0;

    [[gnu::always_inline]] void add(Limb x, Limb y) {
#if defined(__x86_64__)
        // A multiply and three adds; the compiler's own form of the same keeps fewer sums in
        // registers.
        Limb high;
        asm("mulq %[y]\n\t"
            "addq %%rax, %[c0]\n\t"
            "adcq %%rdx, %[c1]\n\t"
            "adcq $0, %[c2]"
            : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "+a"(x), "=d"(high)
            : [y] "rm"(y)
            : "cc");
#else
        const Wide p = Wide(x) * y;
        const Wide s = (Wide(c1) << 64 | c0) + p;
        c2 += s < p;
        c0 = Limb(s);
        c1 = Limb(s >> 64);
#endif
    }
    // Adds the column d twice (the cross products of a square each appear twice).
    [[gnu::always_inline]] void addTwice(const Column& d) {
        const Limb d2 = d.c2 << 1 | d.c1 >> 63, d1 = d.c1 << 1 | d.c0 >> 63, d0 = d.c0 << 1;
        Wide s = Wide(c0) + d0;
        c0 = Limb(s);
        s = Wide(c1) + d1 + Limb(s >> 64);
        c1 = Limb(s);
        c2 += d2 + Limb(s >> 64);
    }
    [[gnu::always_inline]] void addLimb(Limb x) {
        const Wide s = (Wide(c1) << 64 | c0) + x;
        c2 += s < x;
        c0 = Limb(s);
        c1 = Limb(s >> 64);
    }
    [[gnu::always_inline]] Limb shift() {
        const Limb low = c0;
        c0 = c1;
        c1 = c2;
        c2 = 0;
        return low;
    }
};

// t[0..n] (t[n] the carry limb) = a*b/R mod m + (0 or m).
template <int N>
void montRounds(const Limb* a, const Limb* b, const Limb* mod, Limb m0inv, int n, Limb* t) {
    if (N > 0) n = N;
    Limb* u = t;
    Column c;
#pragma GCC unroll 32
    for (int i = 0; i < n; i++) {
#pragma GCC unroll 32
        for (int j = 0; j < i; j++) {
            c.add(a[j], b[i - j]);
            c.add(u[j], mod[i - j]);
        }
        c.add(a[i], b[0]);
        u[i] = c.c0 * m0inv;
        c.add(u[i], mod[0]);
        c.shift();
    }
#pragma GCC unroll 32
    for (int i = n; i < 2 * n; i++) {
#pragma GCC unroll 32
        for (int j = i - n + 1; j < n; j++) {
            c.add(a[j], b[i - j]);
            c.add(u[j], mod[i - j]);
        }
        t[i - n] = c.shift();
    }
    t[n] = c.c0;
}

// t[0..n] (t[n] the carry limb) = a*a/R mod m + (0 or m): as montRounds, with the cross
// products of each column summed once and added twice.
template <int N>
void montSquare(const Limb* a, const Limb*, const Limb* mod, Limb m0inv, int n, Limb* t) {
    if (N > 0) n = N;
    Limb* u = t;
    Column c;
#pragma GCC unroll 32
    for (int i = 0; i < n; i++) {
        Column cross;
#pragma GCC unroll 16
        for (int j = 0; j < i - j; j++)
            cross.add(a[j], a[i - j]);
        c.addTwice(cross);
        if (i % 2 == 0) c.add(a[i / 2], a[i / 2]);
#pragma GCC unroll 32
        for (int j = 0; j < i; j++)
            c.add(u[j], mod[i - j]);
        u[i] = c.c0 * m0inv;
        c.add(u[i], mod[0]);
        c.shift();
    }
#pragma GCC unroll 32
    for (int i = n; i < 2 * n; i++) {
        Column cross;
#pragma GCC unroll 16
        for (int j = i - n + 1; j < i - j; j++)
            cross.add(a[j], a[i - j]);
        c.addTwice(cross);
        if (i % 2 == 0) c.add(a[i / 2], a[i / 2]);
#pragma GCC unroll 32
        for (int j = i - n + 1; j < n; j++)
            c.add(u[j], mod[i - j]);
        t[i - n] = c.shift();
    }
    t[n] = c.c0;
}

// t[0..n] (t[n] the carry limb) = a/R mod m + (0 or m): a product by 1, which leaves only the
// reduction's multiples of m in the columns. It takes a number out of the Montgomery form.
template <int N>
void montReduce(const Limb* a, const Limb*, const Limb* mod, Limb m0inv, int n, Limb* t) {
    if (N > 0) n = N;
    Limb* u = t;
    Column c;
#pragma GCC unroll 32
    for (int i = 0; i < n; i++) {
#pragma GCC unroll 32
        for (int j = 0; j < i; j++)
            c.add(u[j], mod[i - j]);
        c.addLimb(a[i]);
        u[i] = c.c0 * m0inv;
        c.add(u[i], mod[0]);
        c.shift();
    }
#pragma GCC unroll 32
    for (int i = n; i < 2 * n; i++) {
#pragma GCC unroll 32
        for (int j = i - n + 1; j < n; j++)
            c.add(u[j], mod[i - j]);
        t[i - n] = c.shift();
    }
    t[n] = c.c0;
}

using MontRoundsFn = void (*)(const Limb*, const Limb*, const Limb*, Limb, int, Limb*);

struct MontKernels {
    MontRoundsFn multiply, square, reduce;
};

MontKernels montKernelsFor(int n) {
    switch (n) {
    case 8: return {montRounds<8>, montSquare<8>, montReduce<8>};     // 512 bits
    case 16: return {montRounds<16>, montSquare<16>, montReduce<16>};  // 1024 bits
    case 32: return {montRounds<32>, montSquare<32>, montReduce<32>};  // 2048 bits
    default: return {montRounds<0>, montSquare<0>, montReduce<0>};
    }
}

struct Montgomery {
    int n = 0;
    std::vector<Limb> m;
    Limb m0inv = 0;
    MontKernels kernels{};
    std::vector<Limb> scratch;  // n + 1 limbs for the product

    // out = a*b/R mod m for a < R and b < m; out may be a or b.
    void mul(const Limb* a, const Limb* b, Limb* out) {
        Limb* t = scratch.data();
        kernels.multiply(a, b, m.data(), m0inv, n, t);
        finish(t, out);
    }

    // out = a/R mod m for a < m; out may be a.
    void reduce(const Limb* a, Limb* out) {
        Limb* t = scratch.data();
        kernels.reduce(a, a, m.data(), m0inv, n, t);
        finish(t, out);
    }

    // out = a*a/R mod m for a < m; out may be a.
    void square(const Limb* a, Limb* out) {
        Limb* t = scratch.data();
        kernels.square(a, a, m.data(), m0inv, n, t);
        finish(t, out);
    }

    // t[0..n] < 2m: one subtraction at most.
    void finish(Limb* t, Limb* out) {
        if (t[n] || !lessThanModulus(t)) subLimbs(t, m.data(), n);
        std::copy(t, t + n, out);
    }

    bool lessThanModulus(const Limb* a) const {
        for (int i = n - 1; i >= 0; i--)
            if (a[i] != m[size_t(i)]) return a[i] < m[size_t(i)];
        return false;
    }

    // a = 2a mod m, for a < m.
    void doubleMod(Limb* a) const {
        Limb out = a[n - 1] >> 63;
        for (int i = n - 1; i > 0; i--)
            a[i] = a[i] << 1 | a[i - 1] >> 63;
        a[0] <<= 1;
        if (out || !lessThanModulus(a)) subLimbs(a, m.data(), n);
    }

    // R^2 mod m, which takes numbers into the Montgomery form, and R mod m (1 in that form).
    // From 2^(bits - 1) < m, doublings pass R and reach R*2^s; squarings then double s until it
    // is 64n (s = 64n / 2^k, at most 16 or odd: a doubling costs a tenth of a squaring).
    std::vector<Limb> rSquared(std::vector<Limb>& rModM) {
        int topBits = 64 - __builtin_clzll(m[size_t(n - 1)]);
        int bits = 64 * (n - 1) + topBits;
        int s = 64 * n, squarings = 0;
        while (s % 2 == 0 && s > 16) s /= 2, squarings++;
        std::vector<Limb> x(static_cast<size_t>(n), 0);
        x[size_t((bits - 1) / 64)] = Limb(1) << ((bits - 1) % 64);
        for (int i = bits - 1; i < 64 * n + s; i++) {
            doubleMod(x.data());
            if (i + 1 == 64 * n) rModM = x;
        }
        for (int i = 0; i < squarings; i++)
            square(x.data(), x.data());
        return x;
    }
};

int windowBits(int exponentBits) {
    if (exponentBits > 671) return 6;
    if (exponentBits > 239) return 5;
    if (exponentBits > 79) return 4;
    if (exponentBits > 23) return 3;
    return 1;
}

// base^exponent mod modulus for an odd modulus above 1 and a base below it.
BigNum* modExpOdd(const BigNum* exponent, const BigNum* base, const BigNum* modulus) {
    Montgomery mont;
    int n = mont.n = limbsFor(modulus);
    mont.m.resize(size_t(n));
    toLimbs(modulus, mont.m.data(), n);
    mont.m0inv = negInverse(mont.m[0]);
    mont.scratch.resize(size_t(n) + 1);
    mont.kernels = montKernelsFor(n);

    std::vector<Limb> x;
    const std::vector<Limb> r2 = mont.rSquared(x);
    const size_t limbs = size_t(n);

    int expWords = exponent->msd ? valueWords(exponent) : 0;
    uint32_t expTop = expWords ? exponent->data[expWords - 1] : 0;
    int bits = expTop ? kWordBits * (expWords - 1) + kWordBits - __builtin_clz(expTop) : 0;
    auto bit = [&](int i) { return (exponent->data[i / kWordBits] >> (i % kWordBits)) & 1; };

    // Odd powers base^1, base^3, ... base^(2^w - 1), in Montgomery form.
    int w = windowBits(bits);
    std::vector<Limb> table(limbs << (w - 1));
    Limb* b1 = table.data();
    toLimbs(base, b1, n);
    mont.mul(b1, r2.data(), b1);
    if (w > 1) {
        std::vector<Limb> square(limbs);
        mont.square(b1, square.data());
        for (int k = 1; k < 1 << (w - 1); k++)
            mont.mul(&table[size_t(k - 1) * size_t(n)], square.data(), &table[size_t(k) * size_t(n)]);
    }

    // x starts as 1 in the Montgomery form, R mod m.
    bool started = false;
    for (int i = bits - 1; i >= 0;) {
        if (!bit(i)) {
            if (started) mont.square(x.data(), x.data());
            i--;
            continue;
        }
        int low = std::max(i - w + 1, 0);
        while (!bit(low)) low++;
        int value = 0;
        for (int k = i; k >= low; k--) value = value << 1 | bit(k);
        const Limb* power = &table[size_t(value >> 1) * size_t(n)];
        if (started) {
            for (int k = i; k >= low; k--) mont.square(x.data(), x.data());
            mont.mul(x.data(), power, x.data());
        } else {
            std::copy(power, power + n, x.data());
            started = true;
        }
        i = low - 1;
    }
    mont.reduce(x.data(), x.data());  // out of the Montgomery form

    BigNum* result = BigNum_Create(2 * n);
    for (int i = 0; i < n; i++) {
        result->data[2 * i] = uint32_t(x[size_t(i)]);
        result->data[2 * i + 1] = uint32_t(x[size_t(i)] >> kWordBits);
    }
    result->msd = 2 * n;
    trim(result);
    return result;
}

}  // namespace

BigNum* BigNum_Create(int words) {
    BigNum* num = newRecord();
    setCapacity(num, words);
    return num;
}

void BigNum_Resize(BigNum** num, int words) {
    if (!num) return;
    if (!*num)
        *num = BigNum_Create(words);
    else
        setCapacity(*num, words);
}

void BigNum_Destroy(BigNum** num) {
    if (!num || !*num) return;
    std::free((*num)->data);
    freeRecord(*num);
    *num = nullptr;
}

void BigNum_Trim(BigNum** num) {
    if (num && *num) trim(*num);
}

void BigNum_SetU32(BigNum** num, uint32_t value) {
    if (!num) return;
    BigNum_Resize(num, 1);
    (*num)->data[0] = value;
    (*num)->msd = 1;
}

void BigNum_SetU64(BigNum** num, uint32_t low, uint32_t high) {
    if (!num) return;
    BigNum_Resize(num, 2);
    (*num)->data[0] = low;
    (*num)->data[1] = high;
    (*num)->msd = 2;
    trim(*num);
}

void BigNum_Copy(BigNum** dst, const BigNum* src) {
    if (!dst || !src || *dst == src) return;
    BigNum_Resize(dst, src->capacity);
    if (src->msd) std::memcpy((*dst)->data, src->data, size_t(src->msd) * sizeof(uint32_t));
    (*dst)->msd = src->msd;
}

void BigNum_FromBytes(BigNum** num, const uint8_t* bytes, int n) {
    if (!num || !bytes || n <= 0) return;
    int words = n / kWordBytes + (n % kWordBytes != 0);
    BigNum_Resize(num, words);
    BigNum* out = *num;
    std::memset(out->data, 0, size_t(words) * sizeof(uint32_t));
    for (int i = 0; i < n; i++)
        out->data[i / kWordBytes] |= uint32_t(bytes[i]) << (8 * (i % kWordBytes));
    out->msd = words;
    trim(out);
}

void BigNum_FromBytesBE(BigNum** num, const uint8_t* bytes, int n) {
    if (!num || !bytes || n <= 0) return;
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(n)));
    if (!copy) FatalErrorf("BigNum: out of memory for %d bytes", n);
    std::memcpy(copy, bytes, size_t(n));
    reverseBytes(copy, n);
    BigNum_FromBytes(num, copy, n);
    std::free(copy);
}

int BigNum_NumBytes(const BigNum* num) {
    if (!num || num->msd == 0) return 0;
    uint32_t top = num->data[num->msd - 1];
    int topBytes = 1;
    while (topBytes < kWordBytes && (top >> (8 * topBytes)) != 0)
        topBytes++;
    return kWordBytes * (num->msd - 1) + topBytes;
}

void BigNum_ToBytes(int* length, uint8_t** buffer, const BigNum* num) {
    if (!length || !buffer || !num) return;
    int n = BigNum_NumBytes(num);
    auto* out = static_cast<uint8_t*>(std::realloc(*buffer, size_t(n) + 1));
    if (!out) FatalErrorf("BigNum: out of memory for %d bytes", n + 1);
    for (int i = 0; i < n; i++)
        out[i] = uint8_t(num->data[i / kWordBytes] >> (8 * (i % kWordBytes)));
    out[n] = 0;
    *buffer = out;
    *length = n;
}

void BigNum_ToBytesBE(const BigNum* num, int* length, uint8_t** buffer) {
    if (!length || !buffer || !num) return;
    BigNum_ToBytes(length, buffer, num);
    reverseBytes(*buffer, *length);
}

void BigNum_ToDecimal(const BigNum* num, char** text) {
    if (!num || !text) return;
    size_t room = size_t(num->msd * kDigitsPerWord) + 2;
    auto* out = static_cast<char*>(std::realloc(*text, room));
    if (!out) FatalErrorf("BigNum: out of memory for %zu characters", room);
    *text = out;
    BigNum* rest = nullptr;
    BigNum_Copy(&rest, num);
    size_t n = 0;
    // The digits come least significant first; 0 writes none.
    while (rest->msd && !BigNum_IsZero(rest) && n + 1 < room)
        out[n++] = char('0' + divSmall(rest, 10));
    std::reverse(out, out + n);
    out[n] = 0;
    BigNum_Destroy(&rest);
}

int BigNum_Eq(const BigNum* a, const BigNum* b) {
    if (!a || !b) return 0;
    if (a->msd != b->msd) return a->msd - b->msd;
    for (int i = a->msd - 1; i >= 0; i--) {
        if (a->data[i] != b->data[i]) return a->data[i] > b->data[i] ? 1 : -1;
    }
    return 0;
}

int BigNum_EqU32(const BigNum* num, uint32_t value) {
    if (!num) return 0;
    if (num->msd == 0) return -1;
    if (num->msd > 1) return 1;
    // The sign of the comparison, not a wrapped difference, so that it is right for any pair.
    return num->data[0] == value ? 0 : (num->data[0] > value ? 1 : -1);
}

int BigNum_IsZero(const BigNum* num) {
    return num && num->msd == 1 && num->data[0] == 0 ? 1 : 0;
}

void BigNum_AddU32At(BigNum** out, const BigNum* a, uint32_t carry, int index) {
    if (!out || !a || index < 0) return;
    int words = std::max(usedWords(a), index + 1);
    BigNum* sum = BigNum_Create(words + 1);
    for (int i = 0; i < words; i++)
        sum->data[i] = wordAt(a, i);
    sum->msd = words;
    uint64_t c = carry;
    for (int i = index; c && i < words; i++) {
        uint64_t w = uint64_t(sum->data[i]) + c;
        sum->data[i] = uint32_t(w);
        c = w >> kWordBits;
    }
    if (c) sum->data[sum->msd++] = uint32_t(c);
    trim(sum);
    assign(out, sum);
}

void BigNum_Add(BigNum** out, const BigNum* a, const BigNum* b) {
    if (!out || !a || !b) return;
    int words = std::max(usedWords(a), usedWords(b));
    BigNum* sum = BigNum_Create(words + 1);
    uint64_t carry = 0;
    for (int i = 0; i < words; i++) {
        uint64_t w = uint64_t(wordAt(a, i)) + wordAt(b, i) + carry;
        sum->data[i] = uint32_t(w);
        carry = w >> kWordBits;
    }
    sum->msd = words;
    if (carry) sum->data[sum->msd++] = uint32_t(carry);
    trim(sum);
    assign(out, sum);
}

void BigNum_Sub(BigNum** out, const BigNum* a, const BigNum* b) {
    if (!out || !a || !b) return;
    if (BigNum_Eq(a, b) < 0) {
        Errorf("BigNum_Sub: the result would be negative");
        return;
    }
    if (*out != a) {
        BigNum* diff = nullptr;
        BigNum_Copy(&diff, a);
        if (diff->msd) subInPlace(diff, b);
        assign(out, diff);
        return;
    }
    if ((*out)->msd) subInPlace(*out, b);
}

void BigNum_SubU32At(const BigNum* a, BigNum** out, uint32_t borrow, int index) {
    if (!out || !a || index < 0) return;
    BigNum* diff = nullptr;
    BigNum_Copy(&diff, a);
    uint64_t b = borrow;
    for (int i = index; b && i < diff->msd; i++) {
        uint64_t w = diff->data[i];
        diff->data[i] = uint32_t(w - b);
        b = w < b ? 1 : 0;
    }
    if (b) {
        Errorf("BigNum_SubU32At: the result would be negative");
        BigNum_Destroy(&diff);
        return;
    }
    trim(diff);
    assign(out, diff);
}

void BigNum_Mul(BigNum** out, const BigNum* a, const BigNum* b) {
    if (!out || !a || !b) return;
    // The operand with more words runs in the inner loop.
    const BigNum* outer = usedWords(a) >= usedWords(b) ? b : a;
    const BigNum* inner = outer == a ? b : a;
    int nOuter = usedWords(outer), nInner = usedWords(inner);
    BigNum* product = BigNum_Create(nOuter + nInner);
    for (int i = 0; i < nOuter; i++) {
        uint64_t carry = 0, x = wordAt(outer, i);
        for (int j = 0; j < nInner; j++) {
            uint64_t w = x * wordAt(inner, j) + product->data[i + j] + carry;
            product->data[i + j] = uint32_t(w);
            carry = w >> kWordBits;
        }
        product->data[i + nInner] = uint32_t(carry);
    }
    product->msd = nOuter + nInner;
    trim(product);
    assign(out, product);
}

void BigNum_Shl1(BigNum** num) {
    if (!num || !*num || (*num)->msd == 0) return;
    BigNum* n = *num;
    uint32_t out = n->data[n->msd - 1] >> (kWordBits - 1);
    for (int i = n->msd - 1; i > 0; i--)
        n->data[i] = n->data[i] << 1 | n->data[i - 1] >> (kWordBits - 1);
    n->data[0] <<= 1;
    if (out) {
        prepare(num, n->msd + 1);
        (*num)->data[(*num)->msd++] = 1;
    }
}

void BigNum_Shr1(BigNum** num) {
    if (!num || !*num || (*num)->msd == 0) return;
    BigNum* n = *num;
    for (int i = 0; i < n->msd - 1; i++)
        n->data[i] = n->data[i] >> 1 | n->data[i + 1] << (kWordBits - 1);
    n->data[n->msd - 1] >>= 1;
    trim(n);
}

void BigNum_SetBit(BigNum** num, int bit) {
    if (!num || bit < 0) return;
    int word = bit / kWordBits;
    BigNum* n = prepare(num, word + 1);
    if (n->msd <= word) {
        std::memset(n->data + n->msd, 0, size_t(word + 1 - n->msd) * sizeof(uint32_t));
        n->msd = word + 1;
    }
    n->data[word] |= 1u << (bit % kWordBits);
}

void BigNum_DivMod(BigNum** quotient, BigNum** remainder, const BigNum* divisor) {
    if (!remainder || !*remainder || !divisor) return;
    if (divisor->msd == 0 || BigNum_IsZero(divisor)) {
        Errorf("BigNum_DivMod: division by zero");
        return;
    }
    BigNum* t = nullptr;  // copied first: the quotient may be the divisor's own pointer
    BigNum_Copy(&t, divisor);
    if (quotient) BigNum_SetU32(quotient, 0);
    BigNum* r = *remainder;
    if (r->msd == 0) BigNum_SetU32(remainder, 0), r = *remainder;
    if (r->msd >= t->msd) {
        int k = 0;
        while (BigNum_Eq(t, r) <= 0) {
            BigNum_Shl1(&t);
            k++;
        }
        BigNum_Shr1(&t);
        for (int bit = k - 1; bit >= 0; bit--) {
            if (BigNum_Eq(r, t) >= 0) {
                subInPlace(r, t);
                if (quotient) BigNum_SetBit(quotient, bit);
            }
            BigNum_Shr1(&t);
        }
    }
    BigNum_Destroy(&t);
}

void BigNum_Mod(BigNum** num, const BigNum* divisor) {
    BigNum_DivMod(nullptr, num, divisor);
}

int BigNum_ModExp(const BigNum* exponent, BigNum** out, const BigNum* base, const BigNum* modulus) {
    if (!exponent || !out || !base || !modulus) return 0;
    if (modulus->msd == 0 || BigNum_IsZero(modulus)) {
        Errorf("BigNum_ModExp: modulus of zero");
        return 0;
    }
    // Worked on copies (or on the side) and moved into *out at the end, so out may be any of
    // the operands.
    if ((modulus->data[0] & 1) && (valueWords(modulus) > 1 || modulus->data[0] > 1)) {
        // The products take any base of as many limbs as the modulus; only a longer one is
        // divided first.
        BigNum* reduced = nullptr;
        const BigNum* b = base;
        if (valueWords(base) > 2 * limbsFor(modulus)) {
            BigNum_Copy(&reduced, base);
            BigNum_Mod(&reduced, modulus);
            b = reduced;
        }
        BigNum* result = modExpOdd(exponent, b, modulus);
        BigNum_Destroy(&reduced);
        assign(out, result);
        return 1;
    }
    // An even modulus (or 1): square and multiply with a division after each product.
    BigNum *e = nullptr, *b = nullptr, *result = nullptr;
    BigNum_Copy(&e, exponent);
    BigNum_Copy(&b, base);
    if (b->msd == 0) BigNum_SetU32(&b, 0);
    BigNum_Mod(&b, modulus);
    BigNum_SetU32(&result, 1);
    BigNum_Mod(&result, modulus);  // x^0 mod 1 is 0
    while (e->msd && !BigNum_IsZero(e)) {
        if (e->data[0] & 1) {
            BigNum_Mul(&result, result, b);
            BigNum_Mod(&result, modulus);
        }
        BigNum_Mul(&b, b, b);
        BigNum_Mod(&b, modulus);
        BigNum_Shr1(&e);
    }
    BigNum_Destroy(&e);
    BigNum_Destroy(&b);
    assign(out, result);
    return 1;
}

bool RsaEncrypt(const BigNum* modulus, const BigNum* exponent, BigNum** out,
                const BigNum* message) {
    if (!modulus || !exponent || !out || !message) return false;
    if (BigNum_Eq(modulus, exponent) <= 0) {
        Errorf("RsaEncrypt error: \"key smaller than exponent.\"");
        return false;
    }
    if (BigNum_Eq(message, modulus) >= 0) {
        Errorf("RsaEncrypt error: \"data larger than modulus\"");
        return false;
    }
    if (modulus->msd >= kBigNumMaxModulusWords) {
        Errorf("RsaEncrypt error: \"modulus cannot be longer than 2048 bytes\"");
        return false;
    }
    return BigNum_ModExp(exponent, out, message, modulus) != 0;
}

bool RsaDecrypt(const BigNum* modulus, const BigNum* message, BigNum** out,
                const BigNum* privateExponent) {
    if (!modulus || !message || !out || !privateExponent) return false;
    if (BigNum_Eq(message, modulus) >= 0) {
        Errorf("RsaDecrypt: private mod smaller than message, impossible.");
        return false;
    }
    return BigNum_ModExp(privateExponent, out, message, modulus) != 0;
}
