// The weak 24-bit block checksum that slides forward one byte at constant cost: the byte-level
// diff builder finds blocks of old data inside new data with it.
#pragma once

#include <cstdint>

// The two running sums of a window: a, the sum of the table values of its bytes; b, the sum of
// the successive values of a (both modulo 2^16).
struct RollsumState {
    uint16_t a;
    uint16_t b;
};

// ((b mod 256) << 16) | a of one block; 0 for an empty one.
uint32_t rollsumBlock(int length, const uint8_t* bytes);
// Sets the sums from the first window and answers its checksum.
uint32_t rollsumStart(RollsumState* state, int length, const uint8_t* bytes);
// Moves the window one byte on, so that it now starts at windowStart: windowStart[-1] leaves,
// windowStart[length - 1] enters. Answers the new checksum.
uint32_t rollsumSlide(RollsumState* state, const uint8_t* windowStart, int length);
// The checksums of the whole blocks at 0, length, 2 x length ... within total bytes, in a new
// array of total / length entries (free()); null when no whole block fits.
uint32_t* rollsumBlocks(int length, const uint8_t* bytes, int total);
