// RSA over the big integers: PKCS #1 v1.5 (block type 2) or unpadded encipherment of short
// texts, keys as bytes or as colon-separated hexadecimal text, and the account-status request
// body built from the enciphered account name and password.
#pragma once

#include <cstdint>

enum RsaPaddingScheme : int {
    kRsaPaddingNone = 0,
    kRsaPaddingPkcs = 1,   // the scheme at start
    kRsaPaddingCount = 2,
};

// PKCS #1 v1.5 needs at least this many random padding bytes.
inline constexpr int kRsaPkcsMinPadding = 8;
// 1024-bit moduli written with their leading zero byte, as the OpenSSL tools print them.
inline constexpr int kRsaModulusBytesWithZero = 129;

// Sets the process-wide scheme and answers the previous one.
int rsaSetPaddingScheme(int scheme);
// "None", "PKCS", "Count"; "invalid enum" for anything else.
const char* rsaPaddingSchemeName(int scheme);

// Keys and messages are big-endian byte strings; a modulus may carry a leading zero byte,
// which the padding counts. Outputs are heap buffers of the caller's (free), reallocated.

// Enciphers the text (up to its zero byte) under (exponent, modulus); a null exponent is
// 65537. With PKCS padding the text may be at most modulusLength - 12 bytes. The ciphertext is
// minimal (no leading zero bytes) and followed by a zero byte. Null on failure.
uint8_t* rsaEncrypt(uint8_t** out, int* outLength, const char* message, const uint8_t* exponent,
                    int exponentLength, const uint8_t* modulus, int modulusLength);
// The message followed by a zero byte, or null (the reason is logged).
uint8_t* rsaDecrypt(uint8_t** out, int* outLength, const uint8_t* ciphertext, int ciphertextLength,
                    const uint8_t* privateExponent, int privateExponentLength, const uint8_t* modulus,
                    int modulusLength);
// Reads hexadecimal pairs, skipping every character that is neither a digit nor an ASCII
// letter ("00:b1:e5:..."); a lone last digit is ignored. Null (and *bytes null) when a pair is
// not hexadecimal.
uint8_t* rsaOpenSSLToBytes(const char* text, uint8_t** bytes, int* length);
uint8_t* rsaEncryptOpenSSL(uint8_t** out, int* outLength, const char* message, const char* modulusText);
uint8_t* rsaDecryptOpenSSL(const uint8_t* ciphertext, int ciphertextLength, const char* privateExponentText,
                           const char* modulusText, uint8_t** out, int* outLength);
// The ciphertext under the default exponent and a kRsaModulusBytesWithZero-byte modulus, in
// standard base64 ('+', '/', '=' included), in a buffer of the calling thread that the next
// call overwrites; null when the encipherment failed.
const char* rsaEncryptToBase64(const uint8_t* modulus, const char* message);

// Where the reasons of failed deciphering and key parsing are logged (null: standard error).
void rsaSetLogHook(void (*write)(const char* text));

// ---- Account-status request ----

inline constexpr int kRsaAccountStatusKeyCount = 2;
// The account-status service's built-in public keys (1024-bit moduli with exponent 65537).
extern const char* const kRsaAccountStatusDefaultKeys[kRsaAccountStatusKeyCount];

// The modulus text of key which: the setting "AccountStatusKey<which>" when it holds a key of
// the right size, else the built-in one, until rsaSetAccountStatusKey replaces it (valid until
// then); null for an index outside 0..kRsaAccountStatusKeyCount - 1.
const char* rsaAccountStatusKey(int which);
// Replaces key which with the colon-hexadecimal text of a kRsaModulusBytesWithZero-byte
// modulus (null restores the built-in key). False, changing nothing, for another text.
bool rsaSetAccountStatusKey(int which, const char* modulusText);
// The form body "data=<ciphertext>" of the account-status request: the account name, a tab
// and the password, enciphered under key which, in base64 with '+', '/' and '=' percent-
// encoded. The credentials travel only in the body, never in the request's address. False
// (and *body empty) when the key or the credentials do not fit. body is a growable string.
bool rsaAccountStatusBody(int which, const char* accountName, const char* password, char** body);
