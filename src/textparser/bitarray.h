// Fixed-capacity bit sets with a moving upper limit of the bytes in use, so that counting,
// combining and comparing touch only the used part.
#pragma once

#include <cstdint>

// One block: this header, then last + 1 bytes. Bit b lives in byte b / 8 under 1 << (b % 8).
// Bytes above top are always zero.
struct BitArray {
    int top;    // the highest byte that may hold set bits
    int last;   // the last byte (capacity in bytes - 1)
};

// A zeroed array of bytes bytes (top = last = bytes - 1); null for fewer than 1.
BitArray* baCreate(int bytes);
void baDestroy(BitArray* array);
// The bytes, for callers that write them directly (and then keep top current).
uint8_t* baBytes(BitArray* array);
const uint8_t* baBytes(const BitArray* array);

// 0 when the bit's byte is beyond last; 1 when it was already set; 2 when newly set.
int baSetBit(BitArray* array, int bit);
// 0 beyond last; 1 when the bit was clear; 2 when it was set. Lowers top past empty bytes.
int baClearBit(BitArray* array, int bit);
int baSetBitValue(BitArray* array, int bit, bool on);
// 0 when count is 0 or the range's last byte is beyond last; otherwise 1.
int baSetRange(BitArray* array, int first, int count);
int baClearRange(BitArray* array, int first, int count);
// 0 when the bit's byte is above top; otherwise the bit (non-zero when set).
int baTestBit(const BitArray* array, int bit);
int baCountSetBits(const BitArray* array);   // over bytes 0 to top
int baMaxBits(const BitArray* array);        // (last + 1) x 8
void baSetAll(BitArray* array);
void baClearAll(BitArray* array);            // top = 0
void baInvert(BitArray* array);              // top = last
// dest = a OR b over bytes 0 to n, n the larger top limited by the three lasts; dest top = n.
int baOr(BitArray* dest, const BitArray* a, const BitArray* b);
// dest = a AND b over bytes 0 to n, n the smaller top limited by dest's last; dest top = n.
int baAnd(BitArray* dest, const BitArray* a, const BitArray* b);
// Clears in dest every bit set in src (over the smaller last): 2 when one was cleared, else 1.
int baAndNot(BitArray* dest, const BitArray* src);
// The bytes over the smaller last; dest top = src top (within dest).
int baCopy(BitArray* dest, const BitArray* src);
// 1 when the bytes agree over the smaller last, else 0.
int baEqual(const BitArray* a, const BitArray* b);
