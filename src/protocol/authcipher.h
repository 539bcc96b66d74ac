// The account link's ciphers and the values the client shares with the account server: the
// running XOR chain, Blowfish blocks sealed with an XOR checksum, and the password scrambler.
#pragma once

#include "system/blowfish.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kAuthStreamKeyBytes = 8;
inline constexpr int kAuthBlockKeyTextMax = kBlowfishMaxKeyBytes - 1;  // its zero byte is keyed too
inline constexpr int kAuthScrambleBytes = 16;
inline constexpr int kAuthScrambleWords = kAuthScrambleBytes / 4;

// Values that client and account server must agree on. They are configuration, not secrets
// of this program: each has a built-in default and a setting under the application's key that
// replaces it:
//   "AuthStreamKeyHigh"        hexadecimal 32-bit word
//   "AuthBlockKey"             1 to 55 printable ASCII characters
//   "AuthScrambleMultipliers"  four hexadecimal 32-bit words, separated by blanks or commas
//   "AuthScrambleAddends"      the same
//   "AuthScrambleFill"         a hexadecimal byte other than 0
struct AuthProtocolConfig {
    uint32_t streamKeyHigh;                   // upper half of both stream keys
    char blockKey[kAuthBlockKeyTextMax + 1];  // Blowfish key text
    uint32_t scrambleMultipliers[kAuthScrambleWords];
    uint32_t scrambleAddends[kAuthScrambleWords];
    uint8_t scrambleFill;  // stands for a scrambled byte of 0
};

const AuthProtocolConfig* authProtocolDefaults();
// The values in force: the settings are read on first use; one that does not parse is
// reported and its default kept.
const AuthProtocolConfig* authProtocolConfig();
// Puts values in force (a deployment or a test); null reads the settings again on next use.
void authSetProtocolConfig(const AuthProtocolConfig* config);

// Both stream keys of a connection: the id in the low half, streamKeyHigh in the high half;
// 0 for connection id 0, which leaves payloads in clear.
uint64_t authStreamKeyFor(uint32_t connectionId);
// The running XOR chain over the key's bytes (little-endian order), in place; the key then
// grows by length, carrying into its high half.
void authStreamEncipher(uint8_t* bytes, int length, uint64_t* key);
void authStreamDecipher(uint8_t* bytes, int length, uint64_t* key);

// The Blowfish schedule of the block key text and its terminating zero byte.
void authBlockKeyInit(BlowfishKey* key);
// Seals length payload bytes for the block mode: zero fill to a multiple of 8, then an 8-byte
// block whose first word is the XOR of the filled payload's little-endian words, every block
// enciphered on its own. Answers the sealed length, or -1 (nothing changed) when it would pass
// capacity bytes.
int authBlockSeal(uint8_t* payload, int length, int capacity, const BlowfishKey* key);
// Deciphers a sealed payload (a multiple of 8, at least 8 bytes; false for another length,
// nothing changed) in place; true when its checksum matches.
bool authBlockOpen(uint8_t* payload, int length, const BlowfishKey* key);

// The 16-byte credential of the stream login: the password (at most 16 bytes, zero filled)
// chained with key words made from its own words by the scrambler's multipliers and addends.
void authScramblePassword(const char* password, uint8_t out[kAuthScrambleBytes]);

// Overwrites secrets (passwords, credentials) with zeros in a way the compiler keeps.
void authWipe(void* bytes, size_t length);
