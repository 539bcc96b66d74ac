// Small unsigned arbitrary-precision integers for RSA: schoolbook arithmetic, bit-by-bit long
// division, modular powers, byte and decimal forms.
#pragma once

#include <cstdint>

// data holds msd words in use (capacity allocated), least significant first. Normalised, the
// top word in use is non-zero, except for 0 itself (msd 1, data[0] 0); a fresh number has msd 0
// until it is set. Operations that write a result take the address of a BigNum pointer and
// create the number when the pointer is NULL.
struct BigNum {
    uint32_t* data;
    int msd;
    int capacity;
};

// RsaEncrypt refuses moduli of this many words (2,048 bytes) or more.
inline constexpr int kBigNumMaxModulusWords = 512;

BigNum* BigNum_Create(int words);
// Sets the capacity to exactly words (creating the number when *num is NULL); msd is kept,
// but never above the new capacity.
void BigNum_Resize(BigNum** num, int words);
void BigNum_Destroy(BigNum** num);
void BigNum_Trim(BigNum** num);

void BigNum_SetU32(BigNum** num, uint32_t value);
void BigNum_SetU64(BigNum** num, uint32_t low, uint32_t high);
void BigNum_Copy(BigNum** dst, const BigNum* src);
// Little-endian bytes (byte 0 least significant). Nothing for n <= 0 or NULL bytes.
void BigNum_FromBytes(BigNum** num, const uint8_t* bytes, int n);
// Big-endian bytes, as RSA keys and messages travel.
void BigNum_FromBytesBE(BigNum** num, const uint8_t* bytes, int n);
// The BigNum_NumBytes low bytes little-endian into *buffer (reallocated with realloc to
// length + 1, a 0 byte after them; the caller frees it).
void BigNum_ToBytes(int* length, uint8_t** buffer, const BigNum* num);
// The minimal big-endian form (0 is one zero byte), then a 0 byte.
void BigNum_ToBytesBE(const BigNum* num, int* length, uint8_t** buffer);
// Bytes needed for the value: 0 takes one; a number never set takes none.
int BigNum_NumBytes(const BigNum* num);
// Decimal digits into *text (reallocated with realloc); 0 gives the empty text.
void BigNum_ToDecimal(const BigNum* num, char** text);

// Positive when a > b, negative when a < b, 0 when equal (or either is NULL).
int BigNum_Eq(const BigNum* a, const BigNum* b);
int BigNum_EqU32(const BigNum* num, uint32_t value);
int BigNum_IsZero(const BigNum* num);

// *out = a + carry * 2^(32 * index).
void BigNum_AddU32At(BigNum** out, const BigNum* a, uint32_t carry, int index);
void BigNum_Add(BigNum** out, const BigNum* a, const BigNum* b);
// *out = a - b, for a >= b (out is normally &a: the subtraction works in place). A b above a
// is refused with an error and leaves *out as it was.
void BigNum_Sub(BigNum** out, const BigNum* a, const BigNum* b);
// *out = a - borrow * 2^(32 * index), refused like BigNum_Sub when that would be negative.
void BigNum_SubU32At(const BigNum* a, BigNum** out, uint32_t borrow, int index);
// out may be one of the operands.
void BigNum_Mul(BigNum** out, const BigNum* a, const BigNum* b);
void BigNum_Shl1(BigNum** num);
void BigNum_Shr1(BigNum** num);
void BigNum_SetBit(BigNum** num, int bit);

// *remainder (which holds the dividend on entry) becomes dividend mod divisor and *quotient,
// when given, the quotient. A zero divisor is refused with an error; nothing changes.
void BigNum_DivMod(BigNum** quotient, BigNum** remainder, const BigNum* divisor);
void BigNum_Mod(BigNum** num, const BigNum* divisor);
// *out = base^exponent mod modulus; 0 for a NULL argument or a zero modulus, else 1.
int BigNum_ModExp(const BigNum* exponent, BigNum** out, const BigNum* base, const BigNum* modulus);

// message^exponent mod modulus, after checking that the key and message fit each other.
bool RsaEncrypt(const BigNum* modulus, const BigNum* exponent, BigNum** out, const BigNum* message);
// message^privateExponent mod modulus, for a message smaller than the modulus.
bool RsaDecrypt(const BigNum* modulus, const BigNum* message, BigNum** out,
                const BigNum* privateExponent);
