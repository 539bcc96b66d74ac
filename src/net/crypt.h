// Per-thread checksums, digests, Diffie-Hellman key agreement and ciphers over Crypto++, in
// the exact input and output forms that the wire formats and the login depend on.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kCryptMD5Bytes = 16;
inline constexpr size_t kCryptSHA512Bytes = 64;
inline constexpr size_t kCryptHmacBytes = 20;
inline constexpr size_t kCryptAesKeyBytes = 16;
inline constexpr size_t kCryptAesIvBytes = 16;
// Private, public and agreed values of the 512-bit Diffie-Hellman group.
inline constexpr size_t kCryptDhValueBytes = 64;
inline constexpr size_t kCryptRsaOaepPlaintextBytes = 94;

// The built-in Diffie-Hellman group: the hexadecimal DER text (SEQUENCE of INTEGER p, INTEGER
// g) of a 512-bit safe prime p with generator 2. Made once with
// "openssl dhparam -outform DER 512" and checked with "openssl dhparam -inform DER -check".
inline constexpr char kCryptDhBuiltinGroup[] =
    "304602410099544283DB8870C6266F633BF205BBF8D2E332C9A3AA07B0D72FB5705F6E9327C401B0B6"
    "0F163BA880CD2842BE21EFD181FB8E094D1FE479B0DB2C015D0EE4C7020102";

// Sets up the calling thread's generator, Diffie-Hellman domain and AES key; nothing when it
// already ran on this thread. Operations that need them run it themselves when it has not.
void cryptThreadInit();

// The Diffie-Hellman group that threads set up from here on (those already set up keep
// theirs), as hexadecimal DER text. The setting "DhGroup" gives it before the first thread sets
// up, under the same checks; the built-in group stays when it is empty or refused. Refused with an error, keeping the current group, unless
// it is a 512-bit safe prime with generator 2; 1 when it was taken.
int cryptDhSetGroup(const char* groupDerHex);

void cryptMD5Init();
void cryptMD5Update(const void* bytes, size_t length);
// The digest in its standard byte order; the thread's object is reset for the next message.
void cryptMD5Final(uint8_t out[kCryptMD5Bytes]);

void cryptAdler32Init();
void cryptAdler32Update(const void* bytes, size_t length);
// The standard Adler-32 with its four bytes reversed: stored little-endian it lies on the
// wire in big-endian order, as the datagram header carries it.
uint32_t cryptAdler32Final();
uint32_t cryptAdler32(const void* bytes, size_t length);
// A length of 0 takes the text up to its terminating zero.
uint32_t cryptAdler32Str(const char* text, size_t length);

void cryptSHA512Init();
void cryptSHA512Update(const void* bytes, size_t length);
// The eight hash words as little-endian 64-bit integers (each 8-byte group of the standard
// digest reversed), the form the account login expects.
void cryptSHA512Final(uint8_t out[kCryptSHA512Bytes]);

void cryptDhGenerateKeyPair(uint8_t privateOut[kCryptDhValueBytes],
                            uint8_t publicOut[kCryptDhValueBytes]);
// 1 with the agreed value, 0 when the peer's public value is refused (0, 1, p - 1, p or more,
// or otherwise invalid for the group).
int cryptDhAgree(uint8_t agreedOut[kCryptDhValueBytes],
                 const uint8_t ownPrivate[kCryptDhValueBytes],
                 const uint8_t peerPublic[kCryptDhValueBytes]);

// AES-128 in CFB mode with 128-bit feedback under the thread's random key and the process-wide
// vector; every call starts a fresh stream. Output and input may be the same buffer. Text
// enciphered this way can be read back only on the same thread in the same run.
void cryptAesEncrypt(void* out, const void* in, size_t length);
void cryptAesDecrypt(void* out, const void* in, size_t length);
// Replaces the thread's AES key and the process-wide vector; lets checks against published
// vectors fix what is otherwise random.
void cryptAesSetKey(const uint8_t key[kCryptAesKeyBytes], const uint8_t iv[kCryptAesIvBytes]);

// RSAES-OAEP with SHA-1 and MGF1-SHA-1 under the public key (n, e), given as unsigned
// big-endian bytes. The 94 plaintext bytes go in pieces of the largest size the key takes;
// the ciphertext pieces, each as long as the modulus, are written one after the other.
// 1 with *outLength set; 0, with an error and nothing written, for a key that is invalid or
// too short for one piece, or when the ciphertext would not fit in outCapacity bytes.
int cryptRsaOaepEncrypt(const uint8_t* modulus, size_t modulusLength, const uint8_t* exponent,
                        size_t exponentLength, const uint8_t plaintext[kCryptRsaOaepPlaintextBytes],
                        uint8_t* ciphertext, size_t outCapacity, size_t* outLength);

// HMAC-SHA1 objects belong to their caller.
struct CryptHmac;
CryptHmac* cryptHmacCreate(const void* key, size_t keyLength);
void cryptHmacUpdate(CryptHmac* hmac, const void* bytes, size_t length);
// Writes the 20-byte code and resets the object for the next message.
void cryptHmacFinal(CryptHmac* hmac, uint8_t out[kCryptHmacBytes]);
void cryptHmacDestroy(CryptHmac* hmac);
