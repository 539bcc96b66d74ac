// Fuzzes the big integers with arbitrary byte strings as operands (RSA keys and ciphertexts
// arrive this way) and checks the arithmetic identities on the results.
#include "fuzzutil.h"
#include "net/bigint.h"

#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Operands this long keep the bit-by-bit division and the powers fast enough to fuzz.
constexpr size_t kMaxInput = 160;
constexpr size_t kMaxPowerBytes = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    if (size < 1 || size > kMaxInput) return 0;
    // The first byte says where the first operand ends and which byte order it uses.
    size_t cut = 1 + (data[0] & 0x7F) % size;
    bool bigEndian = data[0] & 0x80;
    const uint8_t* aBytes = data + 1;
    int aLength = int(cut - 1), bLength = int(size - cut);
    const uint8_t* bBytes = data + cut;

    BigNum *a = nullptr, *b = nullptr, *sum = nullptr, *product = nullptr, *q = nullptr,
           *r = nullptr, *back = nullptr, *power = nullptr;
    if (bigEndian) {
        BigNum_FromBytesBE(&a, aBytes, aLength);
        BigNum_FromBytesBE(&b, bBytes, bLength);
    } else {
        BigNum_FromBytes(&a, aBytes, aLength);
        BigNum_FromBytes(&b, bBytes, bLength);
    }
    if (!a) BigNum_SetU32(&a, 0);
    if (!b) BigNum_SetU32(&b, 0);

    // Byte form round trip.
    int length = 0;
    uint8_t* bytes = nullptr;
    BigNum_ToBytes(&length, &bytes, a);
    fuzz::check(length == BigNum_NumBytes(a) && bytes[length] == 0);
    BigNum_FromBytes(&back, bytes, length);
    fuzz::check(BigNum_Eq(back, a) == 0);

    // (a + b) - b == a, and a = q * b + r with r < b.
    BigNum_Add(&sum, a, b);
    BigNum_Sub(&sum, sum, b);
    fuzz::check(BigNum_Eq(sum, a) == 0);
    if (!BigNum_IsZero(b)) {
        BigNum_Copy(&r, a);
        BigNum_DivMod(&q, &r, b);
        fuzz::check(BigNum_Eq(r, b) < 0);
        BigNum_Mul(&product, q, b);
        BigNum_Add(&product, product, r);
        fuzz::check(BigNum_Eq(product, a) == 0);
    }

    if (size_t(aLength) <= kMaxPowerBytes && size_t(bLength) <= kMaxPowerBytes &&
        !BigNum_IsZero(b)) {
        fuzz::check(BigNum_ModExp(a, &power, a, b) == 1);
        fuzz::check(BigNum_Eq(power, b) < 0);
        RsaEncrypt(b, a, &power, a);
    }

    char* text = nullptr;
    BigNum_ToDecimal(a, &text);
    for (char* c = text; *c; c++)
        fuzz::check(*c >= '0' && *c <= '9');
    fuzz::check(BigNum_IsZero(a) ? text[0] == 0 : text[0] != '0');

    std::free(text);
    std::free(bytes);
    for (BigNum** n : {&a, &b, &sum, &product, &q, &r, &back, &power})
        BigNum_Destroy(n);
    return 0;
}
