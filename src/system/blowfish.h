// The Blowfish block cipher in this system's word order: each 4-byte half of a block is a
// little-endian word on every host, which is what every peer of the client expects.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kBlowfishRounds = 16;
inline constexpr int kBlowfishSubkeys = kBlowfishRounds + 2;
inline constexpr int kBlowfishBoxes = 4;
inline constexpr int kBlowfishBoxSize = 256;
inline constexpr int kBlowfishMinKeyBytes = 1;
inline constexpr int kBlowfishMaxKeyBytes = 56;
inline constexpr size_t kBlowfishBlockBytes = 8;

// The expanded key: 18 subkeys, then four substitution boxes (1,042 words). Owned by the caller.
struct BlowfishKey {
    uint32_t p[kBlowfishSubkeys];
    uint32_t s[kBlowfishBoxes][kBlowfishBoxSize];
};

// The standard key schedule over keyLength (1..56) bytes. False, with an error and the key
// left untouched, for a length outside that range.
bool blowfishInit(int keyLength, BlowfishKey* key, const uint8_t* keyBytes);
// The schedule over a 16-byte key given as four words; the words are taken as they lie in
// memory on a little-endian host, so both byte orders expand the same key.
void blowfishInitKey16(BlowfishKey* key, const uint32_t words[4]);

// One block in place; swap byte-swaps both words before and after.
void blowfishEncryptBlock(const BlowfishKey* key, uint32_t* left, uint32_t* right, bool swap);
void blowfishDecryptBlock(const BlowfishKey* key, uint32_t* left, uint32_t* right, bool swap);

// Whole buffers in place, every 8-byte block on its own (no chaining). The length must be a
// multiple of 8: anything else is refused with an error and leaves the buffer as it was.
bool blowfishEncrypt(size_t length, uint8_t* buffer, const BlowfishKey* key);
bool blowfishDecrypt(size_t length, uint8_t* buffer, const BlowfishKey* key);

// The round function F over the word's bytes a (most significant) to d.
uint32_t blowfishRoundF(uint32_t word, const BlowfishKey* key);
