// Per-thread checksums, digests, Diffie-Hellman key agreement and ciphers over Crypto++, in
// the exact input and output forms that the wire formats and the login depend on.
#include "net/crypt.h"

#include "system/error.h"
#include "system/registry.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/adler32.h>
#include <cryptopp/aes.h>
#include <cryptopp/dh.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/oaep.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr unsigned kDhGroupBits = 512;
constexpr unsigned kDhGenerator = 2;
constexpr size_t kAdlerBytes = 4;
constexpr size_t kShaWordBytes = 8;

// One set of objects per thread, so that no operation takes a lock. Created on first use
// (the hashes) or by cryptThreadInit (the rest).
struct CryptThreadState {
    std::unique_ptr<CryptoPP::Adler32> adler32;
    std::unique_ptr<CryptoPP::Weak::MD5> md5;
    std::unique_ptr<CryptoPP::SHA512> sha512;
    std::unique_ptr<CryptoPP::AutoSeededRandomPool> rng;
    std::unique_ptr<CryptoPP::DH> dh;
    std::unique_ptr<CryptoPP::AES::Encryption> aes;
};

thread_local CryptThreadState t_crypt;

// The AES vector is shared by every thread. It is drawn once, by the first thread that sets
// up, so that a thread starting later cannot make text enciphered earlier unreadable.
std::mutex g_ivLock;
std::array<CryptoPP::byte, kCryptAesIvBytes> g_aesIv{};
std::once_flag g_ivDrawn;

// The group threads set up from: the built-in one until the setting or cryptDhSetGroup
// replaces it.
std::mutex g_groupLock;
std::string g_groupHex = kCryptDhBuiltinGroup;
std::once_flag g_groupSettingRead;
constexpr const char kDhGroupSetting[] = "DhGroup";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool hexDecode(const std::string& text, std::vector<CryptoPP::byte>* out) {
    if (text.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(CryptoPP::byte(hi << 4 | lo));
    }
    return true;
}

// Reads the DER text into the domain. Answers why it failed, or null.
const char* decodeGroup(const std::string& hex, CryptoPP::DH* dh) {
    std::vector<CryptoPP::byte> der;
    if (!hexDecode(hex, &der)) return "not hexadecimal";
    try {
        CryptoPP::ByteQueue queue;
        queue.Put(der.data(), der.size());
        dh->AccessGroupParameters().BERDecode(queue);
        if (queue.AnyRetrievable()) return "bytes after the DER sequence";
    } catch (const CryptoPP::Exception&) {
        return "not a DER sequence of two integers";
    }
    const CryptoPP::Integer& p = dh->GetGroupParameters().GetModulus();
    if (!p.IsPositive() || p.BitCount() != kDhGroupBits) return "the prime is not 512 bits";
    if (dh->GetGroupParameters().GetGenerator() != CryptoPP::Integer(kDhGenerator))
        return "the generator is not 2";
    return nullptr;
}

// Setup is implied by every operation that needs the thread's generator or domain.
CryptThreadState& initialized() {
    if (!t_crypt.rng) cryptThreadInit();
    return t_crypt;
}

template <class T>
T& lazy(std::unique_ptr<T>& object) {
    if (!object) object = std::make_unique<T>();
    return *object;
}

void feed(CryptoPP::HashTransformation& hash, const void* bytes, size_t length) {
    if (bytes && length) hash.Update(static_cast<const CryptoPP::byte*>(bytes), length);
}

std::array<CryptoPP::byte, kCryptAesIvBytes> currentIv() {
    std::lock_guard<std::mutex> lock(g_ivLock);
    return g_aesIv;
}

template <class Mode>
void aesCfb(void* out, const void* in, size_t length) {
    if (!length) return;
    if (!out || !in) {
        Errorf("cryptAes: no buffer for %zu bytes", length);
        return;
    }
    CryptThreadState& state = initialized();
    auto iv = currentIv();
    Mode mode(*state.aes, iv.data());
    mode.ProcessData(static_cast<CryptoPP::byte*>(out), static_cast<const CryptoPP::byte*>(in),
                     length);
}

}  // namespace

struct CryptHmac {
    CryptoPP::HMAC<CryptoPP::SHA1> mac;
};

namespace {

int setGroup(const char* groupDerHex) {
    if (!groupDerHex) {
        Errorf("cryptDhSetGroup: no group given");
        return 0;
    }
    std::string hex = groupDerHex;
    CryptoPP::DH dh;
    const char* why = decodeGroup(hex, &dh);
    if (!why) {
        // A safe prime: p and (p - 1) / 2 both prime, so that the only small subgroups are
        // {1} and {1, p - 1}, which the agreement refuses.
        CryptoPP::AutoSeededRandomPool rng;
        const CryptoPP::Integer& p = dh.GetGroupParameters().GetModulus();
        if (!CryptoPP::VerifyPrime(rng, p, 2) || !CryptoPP::VerifyPrime(rng, (p - 1) >> 1, 2))
            why = "the prime is not a safe prime";
        else if (!dh.GetGroupParameters().Validate(rng, 2))
            why = "the group does not validate";
    }
    if (why) {
        Errorf("cryptDhSetGroup: group refused: %s", why);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_groupLock);
    g_groupHex = hex;
    return 1;
}


// The setting is read once, before the first thread sets up and before a group given through
// cryptDhSetGroup, which then wins over it.
void readGroupSetting() {
    std::call_once(g_groupSettingRead, [] {
        char text[kRegAppStringSize];
        if (regGetAppString(text, kDhGroupSetting)[0]) setGroup(text);
    });
}

}  // namespace

void cryptThreadInit() {
    CryptThreadState& state = t_crypt;
    if (state.rng) return;
    readGroupSetting();
    state.rng = std::make_unique<CryptoPP::AutoSeededRandomPool>();
    lazy(state.md5);
    lazy(state.adler32);
    lazy(state.sha512);

    std::string group;
    {
        std::lock_guard<std::mutex> lock(g_groupLock);
        group = g_groupHex;
    }
    state.dh = std::make_unique<CryptoPP::DH>();
    // Only checked groups are stored, so decoding one cannot fail.
    if (const char* why = decodeGroup(group, state.dh.get()))
        FatalErrorf("cryptThreadInit: Diffie-Hellman group refused: %s", why);
    // Powers of the generator, derived from the group, speed up every key-pair generation.
    state.dh->AccessGroupParameters().Precompute();

    CryptoPP::SecByteBlock key(kCryptAesKeyBytes);  // wiped when it goes
    state.rng->GenerateBlock(key, key.size());
    std::call_once(g_ivDrawn, [&] {
        std::lock_guard<std::mutex> lock(g_ivLock);
        state.rng->GenerateBlock(g_aesIv.data(), g_aesIv.size());
    });
    state.aes = std::make_unique<CryptoPP::AES::Encryption>(key, key.size());
}

int cryptDhSetGroup(const char* groupDerHex) {
    readGroupSetting();
    return setGroup(groupDerHex);
}

void cryptMD5Init() {
    // A message abandoned half way (a cancelled check) must not leak into the next digest.
    lazy(t_crypt.md5).Restart();
}

void cryptMD5Update(const void* bytes, size_t length) {
    feed(lazy(t_crypt.md5), bytes, length);
}

void cryptMD5Final(uint8_t out[kCryptMD5Bytes]) {
    lazy(t_crypt.md5).Final(out);
}

void cryptAdler32Init() {
    lazy(t_crypt.adler32).Restart();
}

void cryptAdler32Update(const void* bytes, size_t length) {
    feed(lazy(t_crypt.adler32), bytes, length);
}

uint32_t cryptAdler32Final() {
    CryptoPP::byte digest[kAdlerBytes];
    lazy(t_crypt.adler32).Final(digest);
    // The library's big-endian bytes read as a little-endian word.
    return uint32_t(digest[0]) | uint32_t(digest[1]) << 8 | uint32_t(digest[2]) << 16 |
           uint32_t(digest[3]) << 24;
}

namespace {

constexpr uint32_t kAdlerModulus = 65521;
// The most bytes summed before the sums are reduced, as zlib's bound: s2 stays below 2^32.
constexpr size_t kAdlerBlockBytes = 5552;

// Adds whole 16-byte chunks of p to the sums, a block at a time; answers the bytes taken. Per
// chunk: s1 gains the bytes' sum, s2 gains 16 x s1 before the chunk plus each byte weighted
// by 16 down to 1, which is what adding them one by one would give.
size_t adlerChunks(const uint8_t* p, size_t length, uint32_t* s1, uint32_t* s2) {
#if defined(__SSE2__)
    constexpr size_t kChunk = 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    const auto total = [](__m128i v) {
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return uint32_t(_mm_cvtsi128_si32(v));
    };
    size_t taken = 0;
    while (length - taken >= kChunk) {
        const size_t chunks = std::min((length - taken) / kChunk, kAdlerBlockBytes / kChunk);
        *s2 += uint32_t(chunks * kChunk) * *s1;
        __m128i sums = zero, before = zero, weighted = zero;
        for (size_t c = 0; c < chunks; ++c, taken += kChunk) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + taken));
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(chunk, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(chunk, zero), firstWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(chunk, zero), lastWeights));
        }
        *s2 = (*s2 + uint32_t(kChunk) * total(before) + total(weighted)) % kAdlerModulus;
        *s1 = (*s1 + total(sums)) % kAdlerModulus;
    }
    return taken;
#else
    (void)p, (void)length, (void)s1, (void)s2;
    return 0;
#endif
}

}  // namespace

uint32_t cryptAdler32(const void* bytes, size_t length) {
    // The same standard sum as the running one, 16 bytes a step: every datagram is summed
    // twice, and the running form's per-call set-up costs more than its bytes do. It leaves
    // the thread's running sum as it was.
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t s1 = 1;
    uint32_t s2 = 0;
    const size_t taken = length ? adlerChunks(p, length, &s1, &s2) : 0;
    for (size_t i = taken; i < length;) {
        const size_t end = std::min(length, i + kAdlerBlockBytes);
        for (; i < end; ++i) {
            s1 += p[i];
            s2 += s1;
        }
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    return __builtin_bswap32((s2 << 16) | s1);
}

uint32_t cryptAdler32Str(const char* text, size_t length) {
    if (!length && text) length = std::strlen(text);
    return cryptAdler32(text, length);
}

void cryptSHA512Init() {
    lazy(t_crypt.sha512);
}

void cryptSHA512Update(const void* bytes, size_t length) {
    feed(lazy(t_crypt.sha512), bytes, length);
}

void cryptSHA512Final(uint8_t out[kCryptSHA512Bytes]) {
    lazy(t_crypt.sha512).Final(out);
    for (size_t at = 0; at < kCryptSHA512Bytes; at += kShaWordBytes)
        std::reverse(out + at, out + at + kShaWordBytes);
}

void cryptDhGenerateKeyPair(uint8_t privateOut[kCryptDhValueBytes],
                            uint8_t publicOut[kCryptDhValueBytes]) {
    CryptThreadState& state = initialized();
    state.dh->GenerateKeyPair(*state.rng, privateOut, publicOut);
}

int cryptDhAgree(uint8_t agreedOut[kCryptDhValueBytes],
                 const uint8_t ownPrivate[kCryptDhValueBytes],
                 const uint8_t peerPublic[kCryptDhValueBytes]) {
    if (!agreedOut || !ownPrivate || !peerPublic) return 0;
    CryptThreadState& state = initialized();
    // 0, 1 and p - 1 would force the agreed value to 0, 1 or p - 1 whatever our private value,
    // and values of p or more are not group elements: refused before the library's own check.
    const CryptoPP::Integer& p = state.dh->GetGroupParameters().GetModulus();
    CryptoPP::Integer y(peerPublic, kCryptDhValueBytes);
    if (y <= CryptoPP::Integer::One() || y >= p - 1) return 0;
    try {
        return state.dh->Agree(agreedOut, ownPrivate, peerPublic, true) ? 1 : 0;
    } catch (const CryptoPP::Exception&) {
        return 0;
    }
}

void cryptAesEncrypt(void* out, const void* in, size_t length) {
    aesCfb<CryptoPP::CFB_Mode_ExternalCipher::Encryption>(out, in, length);
}

void cryptAesDecrypt(void* out, const void* in, size_t length) {
    // CFB deciphers with the block cipher's forward direction, so the one key object serves.
    aesCfb<CryptoPP::CFB_Mode_ExternalCipher::Decryption>(out, in, length);
}

void cryptAesSetKey(const uint8_t key[kCryptAesKeyBytes], const uint8_t iv[kCryptAesIvBytes]) {
    if (!key || !iv) return;
    CryptThreadState& state = initialized();
    state.aes->SetKey(key, kCryptAesKeyBytes);
    std::lock_guard<std::mutex> lock(g_ivLock);
    std::memcpy(g_aesIv.data(), iv, kCryptAesIvBytes);
}

int cryptRsaOaepEncrypt(const uint8_t* modulus, size_t modulusLength, const uint8_t* exponent,
                        size_t exponentLength, const uint8_t plaintext[kCryptRsaOaepPlaintextBytes],
                        uint8_t* ciphertext, size_t outCapacity, size_t* outLength) {
    if (!modulus || !exponent || !plaintext || !ciphertext || !outLength) {
        Errorf("cryptRsaOaepEncrypt: missing argument");
        return 0;
    }
    CryptThreadState& state = initialized();
    try {
        CryptoPP::RSA::PublicKey key;
        key.Initialize(CryptoPP::Integer(modulus, modulusLength),
                       CryptoPP::Integer(exponent, exponentLength));
        // Level 0: n and e odd, above 1, and e below n; no factoring tests.
        if (!key.Validate(*state.rng, 0)) {
            Errorf("cryptRsaOaepEncrypt: invalid public key");
            return 0;
        }
        // The library's encryptor, spelled out: OAEP pads each piece into a block one bit
        // shorter than the modulus, and the RSA function raises it. (The encryptor class
        // itself reaches its padding through a fence-based singleton that the thread
        // sanitizer cannot follow.)
        CryptoPP::OAEP<CryptoPP::SHA1> oaep;
        size_t paddedBits = key.GetModulus().BitCount() - 1;
        size_t piece = oaep.MaxUnpaddedLength(paddedBits);
        size_t pieceOut = key.GetModulus().ByteCount();
        if (!piece) {
            Errorf("cryptRsaOaepEncrypt: a %u-bit key has no room for a plaintext piece",
                   key.GetModulus().BitCount());
            return 0;
        }
        size_t pieces = (kCryptRsaOaepPlaintextBytes + piece - 1) / piece;
        if (pieces * pieceOut > outCapacity) {
            Errorf("cryptRsaOaepEncrypt: %zu ciphertext bytes do not fit in %zu", pieces * pieceOut,
                   outCapacity);
            return 0;
        }
        CryptoPP::SecByteBlock padded(CryptoPP::BitsToBytes(paddedBits));
        size_t written = 0;
        for (size_t at = 0; at < kCryptRsaOaepPlaintextBytes; at += piece) {
            size_t n = std::min(piece, kCryptRsaOaepPlaintextBytes - at);
            oaep.Pad(*state.rng, plaintext + at, n, padded, paddedBits,
                     CryptoPP::g_nullNameValuePairs);
            key.ApplyFunction(CryptoPP::Integer(padded, padded.size()))
                .Encode(ciphertext + written, pieceOut);
            written += pieceOut;
        }
        *outLength = written;
        return 1;
    } catch (const CryptoPP::Exception& e) {
        Errorf("cryptRsaOaepEncrypt: %s", e.what());
        return 0;
    }
}

CryptHmac* cryptHmacCreate(const void* key, size_t keyLength) {
    static const CryptoPP::byte kNoKey = 0;
    auto* hmac = new CryptHmac;
    hmac->mac.SetKey(key && keyLength ? static_cast<const CryptoPP::byte*>(key) : &kNoKey,
                     key ? keyLength : 0);
    return hmac;
}

void cryptHmacUpdate(CryptHmac* hmac, const void* bytes, size_t length) {
    if (hmac) feed(hmac->mac, bytes, length);
}

void cryptHmacFinal(CryptHmac* hmac, uint8_t out[kCryptHmacBytes]) {
    if (hmac && out) hmac->mac.Final(out);
}

void cryptHmacDestroy(CryptHmac* hmac) {
    delete hmac;
}
