// Fuzzes the crypt layer where outside bytes reach it: a peer's Diffie-Hellman public value,
// a replacement group text from the settings, an RSA public key, and enciphered buffers.
#include "fuzzutil.h"
#include "net/crypt.h"
#include "system/blowfish.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// RSA moduli up to 4,096 bits, the most the login's 512-byte output could hold.
constexpr size_t kMaxModulusBytes = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    switch (data[0] % 4) {
        case 0: {  // a peer's public value, padded or cut to 64 bytes
            uint8_t peer[kCryptDhValueBytes] = {}, priv[kCryptDhValueBytes],
                    pub[kCryptDhValueBytes], agreed[kCryptDhValueBytes];
            std::memcpy(peer, rest, restSize < sizeof(peer) ? restSize : sizeof(peer));
            cryptDhGenerateKeyPair(priv, pub);
            cryptDhAgree(agreed, priv, peer);
            break;
        }
        case 1: {  // a group text
            std::string text(reinterpret_cast<const char*>(rest), restSize);
            if (cryptDhSetGroup(text.c_str())) cryptDhSetGroup(kCryptDhBuiltinGroup);
            break;
        }
        case 2: {  // an RSA key: one byte for the exponent's length, then exponent and modulus
            if (restSize < 1) break;
            size_t eLength = rest[0] % 8;
            if (restSize - 1 < eLength) break;
            const uint8_t* e = rest + 1;
            const uint8_t* n = e + eLength;
            size_t nLength = restSize - 1 - eLength;
            if (nLength > kMaxModulusBytes) break;
            uint8_t plain[kCryptRsaOaepPlaintextBytes] = {};
            uint8_t cipher[512];
            size_t outLength = 0;
            if (cryptRsaOaepEncrypt(n, nLength, e, eLength, plain, cipher, sizeof(cipher),
                                    &outLength) &&
                outLength > sizeof(cipher))
                __builtin_trap();
            break;
        }
        default: {  // a buffer under a key taken from its first bytes, at its own length
            if (restSize < 1) break;
            int keyLength = 1 + rest[0] % kBlowfishMaxKeyBytes;
            if (restSize - 1 < size_t(keyLength)) break;
            BlowfishKey key;
            if (!blowfishInit(keyLength, &key, rest + 1)) __builtin_trap();
            std::vector<uint8_t> buffer(rest + 1 + keyLength, rest + restSize);
            std::vector<uint8_t> original = buffer;
            bool whole = buffer.size() % kBlowfishBlockBytes == 0;
            if (blowfishDecrypt(buffer.size(), buffer.data(), &key) != whole) __builtin_trap();
            if (blowfishEncrypt(buffer.size(), buffer.data(), &key) != whole) __builtin_trap();
            if (buffer != original) __builtin_trap();
            break;
        }
    }
    return 0;
}
