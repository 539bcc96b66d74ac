// Crypt functions: published known answers in this system's output forms, AES-CFB, RSA-OAEP
// against a private key made here, and the Diffie-Hellman group and peer checks.
#include "net/crypt.h"

#include "support/child.h"
#include "support/errorcapture.h"
#include "support/hexbytes.h"
#include "support/settingsfolder.h"
#include "system/error.h"
#include "system/registry.h"

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::hex;
using vtrtest::unhex;

// Keeps zero and high bytes as they are, because the string is built from a range and not from a
// terminated text.
std::string bytesOf(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// The table holds the usual Adler-32 values and the swap gives the expected form: "abc" sums to
// 0x024D0127, so the functions must return 0x27014D02.
TEST(CryptAdler32, ReturnsTheChecksumWithItsBytesReversed) {
    struct Case {
        const char* text;
        uint32_t standard;
    };
    const Case cases[] = {{"", 0x00000001}, {"abc", 0x024D0127}, {"Wikipedia", 0x11E60398}};
    for (const Case& c : cases) {
        uint32_t want = __builtin_bswap32(c.standard);
        EXPECT_EQ(cryptAdler32(c.text, std::strlen(c.text)), want) << c.text;
        // A length of 0 makes the string form take the whole text, while the 3 passed for "abcdef"
        // below limits it to "abc".
        EXPECT_EQ(cryptAdler32Str(c.text, 0), want) << c.text;
    }
    // A null pointer is accepted with length 0 and gives the empty sum, 1, with its bytes
    // reversed.
    EXPECT_EQ(cryptAdler32(nullptr, 0), 0x01000000u);
    EXPECT_EQ(cryptAdler32Str("abcdef", 3), __builtin_bswap32(0x024D0127));

    // Fed in pieces, with Init discarding anything fed before it.
    cryptAdler32Update("junk", 4);
    cryptAdler32Init();
    cryptAdler32Update("Wiki", 4);
    cryptAdler32Update("pedia", 5);
    EXPECT_EQ(cryptAdler32Final(), __builtin_bswap32(0x11E60398));
}

// The one-shot sum and the running one agree on any bytes and length (the sums wrap their
// modulus from 5,552 bytes on), and a one-shot sum in the middle of a running one leaves it.
TEST(CryptAdler32, OneShotAgreesWithTheRunningSumAndLeavesIt) {
    std::vector<uint8_t> bytes(70000);
    uint32_t seed = 12345;
    // A linear congruential sequence with a fixed seed, so the bytes are the same on every run.
    // The top byte of each state is used because the low bits of such a sequence repeat quickly.
    for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    // A run of the largest byte value makes both sums grow as fast as they can. Only the lengths
    // 25000 and 70000 reach it.
    std::fill(bytes.begin() + 20000, bytes.begin() + 30000, uint8_t(0xFF));
    for (size_t length : {size_t(1), size_t(7), size_t(96), size_t(1464), size_t(5552), size_t(5553),
                          size_t(25000), bytes.size()}) {
        cryptAdler32Init();
        cryptAdler32Update(bytes.data(), length / 2);
        // Sits between the two updates on purpose: if the one-shot call shared state with the
        // running sum, the final value below would differ. For length 1 the first update gets 0
        // bytes and the second gets 1, so an empty update is covered too.
        const uint32_t oneShot = cryptAdler32(bytes.data(), length);
        cryptAdler32Update(bytes.data() + length / 2, length - length / 2);
        EXPECT_EQ(cryptAdler32Final(), oneShot) << length;
    }
}

TEST(CryptMD5, Rfc1321Suite) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    uint8_t digest[kCryptMD5Bytes];
    for (const Case& c : cases) {
        // Init has to come before each message. For "a" the cut gives pieces of 0 and 1 bytes, and
        // for the 80-digit text two pieces of 40, both shorter than MD5's 64-byte block, so the
        // block is completed across calls.
        cryptMD5Init();
        // In two pieces: the digest does not depend on how the message is cut.
        size_t n = std::strlen(c.text), half = n / 2;
        cryptMD5Update(c.text, half);
        cryptMD5Update(c.text + half, n - half);
        cryptMD5Final(digest);
        EXPECT_EQ(hex(digest, sizeof(digest)), c.digest) << c.text;
    }
    cryptMD5Init();
    cryptMD5Final(digest);  // nothing fed: the empty message
    EXPECT_EQ(hex(digest, sizeof(digest)), cases[0].digest);

    // A message left unfinished is dropped by the next start.
    cryptMD5Init();
    cryptMD5Update("abandoned", 9);
    cryptMD5Init();
    cryptMD5Update("abc", 3);
    cryptMD5Final(digest);
    EXPECT_EQ(hex(digest, sizeof(digest)), cases[2].digest);
}

// The output is eight 64-bit words, each stored low byte first. The standard digest of "abc"
// starts dd af 35 a1 93 61 7a ba, so the first eight bytes here are ba 7a 61 93 a1 35 af dd, which
// a little-endian host loads as 0xddaf35a193617aba.
TEST(CryptSHA512, WordsComeOutLittleEndian) {
    struct Case {
        const char* text;
        uint64_t firstWord, lastWord;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", 0xddaf35a193617abaull, 0x2a9ac94fa54ca49full,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"", 0xcf83e1357eefb8bdull, 0xa538327af927da3eull,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         0x8e959b75dae313daull, 0x5e96e55b874be909ull,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    };
    for (const Case& c : cases) {
        uint8_t out[kCryptSHA512Bytes];
        cryptSHA512Init();
        cryptSHA512Update(c.text, std::strlen(c.text));
        cryptSHA512Final(out);
        uint64_t first, last;
        std::memcpy(&first, out, 8);  // this host is little-endian
        std::memcpy(&last, out + 56, 8);
        EXPECT_EQ(first, c.firstWord) << c.text;
        EXPECT_EQ(last, c.lastWord) << c.text;
        // Every group is the standard group reversed.
        std::vector<uint8_t> standard = unhex(c.digest);
        // Bytes are reversed inside a group but the groups keep their order: for g = 1 and b = 0,
        // out[8] is compared with standard[15].
        for (size_t g = 0; g < 8; g++) {
            for (size_t b = 0; b < 8; b++)
                EXPECT_EQ(out[8 * g + b], standard[8 * g + 7 - b]);
        }
    }
}

// The MACs are compared in the byte order the RFC prints, without the reversal seen in the
// Adler-32 and SHA-512 tests.
TEST(CryptHmac, Rfc2202Sha1) {
    struct Case {
        std::string key, data;
        const char* mac;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {bytesOf(unhex("0102030405060708090a0b0c0d0e0f10111213141516171819")),
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        // Keys longer than a block are hashed first.
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) {
        CryptHmac* mac = cryptHmacCreate(c.key.data(), c.key.size());
        uint8_t out[kCryptHmacBytes];
        for (int round = 0; round < 2; round++) {  // Final resets for the next message
            cryptHmacUpdate(mac, c.data.data(), c.data.size());
            cryptHmacFinal(mac, out);
            EXPECT_EQ(hex(out, sizeof(out)), c.mac) << c.data << " round " << round;
        }
        cryptHmacDestroy(mac);
    }
    // Destroying null must be harmless, so callers need no check of their own.
    cryptHmacDestroy(nullptr);
}

// NIST SP 800-38A, F.3.13: CFB128-AES128.Encrypt.
const char kNistKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kNistCipher[] =
    "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
    "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6";

// The lengths go on either side of the 16-byte AES block, where a partial last block needs its own
// handling. The longest comes first, so feedback left over from one call would spoil the shorter
// ones after it.
TEST(CryptAes, NistCfb128AtEveryLength) {
    cryptThreadInit();
    std::vector<uint8_t> key = unhex(kNistKey), iv = unhex(kNistIv);
    std::vector<uint8_t> plain = unhex(kNistPlain), cipher = unhex(kNistCipher);
    cryptAesSetKey(key.data(), iv.data());
    // Every call starts over at the vector, so any prefix enciphers to the same prefix.
    for (size_t n : {64, 1, 15, 16, 17, 33, 63}) {
        std::vector<uint8_t> out(n);
        cryptAesEncrypt(out.data(), plain.data(), n);
        EXPECT_EQ(out, std::vector<uint8_t>(cipher.begin(), cipher.begin() + n)) << n;
        // Source and destination are the same buffer. CFB decryption feeds the ciphertext back
        // into the cipher, so the implementation must not lose a ciphertext block by overwriting
        // it before it is used.
        cryptAesDecrypt(out.data(), out.data(), n);  // in place
        EXPECT_EQ(out, std::vector<uint8_t>(plain.begin(), plain.begin() + n)) << n;
    }
}

// No key is set in this test, so it depends on the one the thread holds after cryptThreadInit, and
// it checks only the round trip, not particular ciphertext bytes.
TEST(CryptAes, RoundTripUnderTheThreadKey) {
    cryptThreadInit();
    const std::string text = "a password typed at the login screen, kept enciphered in memory";
    // The text is exactly 63 characters long, so 63 uses all of it and a larger length would read
    // past its end.
    for (size_t n : {0, 1, 15, 16, 17, 63}) {
        std::vector<uint8_t> buf(text.begin(), text.begin() + n);
        cryptAesEncrypt(buf.data(), buf.data(), n);
        // An empty buffer always equals its text, and a single byte can encipher to itself by
        // chance, so the difference is tested only from 15 bytes up.
        if (n > 4) {
            EXPECT_NE(std::string(buf.begin(), buf.end()), text.substr(0, n));
        }
        cryptThreadInit();  // a second call keeps the key
        cryptAesDecrypt(buf.data(), buf.data(), n);
        EXPECT_EQ(std::string(buf.begin(), buf.end()), text.substr(0, n));
    }
}

// A private key together with its modulus n and public exponent e as big-endian bytes, the form in
// which cryptRsaOaepEncrypt takes them.
struct RsaKey {
    CryptoPP::InvertibleRSAFunction priv;
    std::vector<uint8_t> n, e;
};

RsaKey makeRsaKey(unsigned bits) {
    CryptoPP::AutoSeededRandomPool rng;
    RsaKey key;
    key.priv.GenerateRandomWithKeySize(rng, bits);
    // The smallest encoding has no leading zero byte; the test that wants one inserts it itself.
    key.n.resize(key.priv.GetModulus().MinEncodedSize());
    key.priv.GetModulus().Encode(key.n.data(), key.n.size());
    key.e.resize(key.priv.GetPublicExponent().MinEncodedSize());
    key.priv.GetPublicExponent().Encode(key.e.data(), key.e.size());
    return key;
}

// Reverses the piecewise encryption: each block of modulus size is deciphered on its own and the
// plaintexts are joined. The length must be a multiple of that size, or the last Decrypt would
// read beyond the ciphertext.
std::vector<uint8_t> rsaDecryptPieces(const RsaKey& key, const uint8_t* cipher, size_t length) {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(key.priv);
    size_t piece = decryptor.FixedCiphertextLength();
    std::vector<uint8_t> out;
    for (size_t at = 0; at < length; at += piece) {
        std::vector<uint8_t> plain(decryptor.FixedMaxPlaintextLength());
        CryptoPP::DecodingResult r = decryptor.Decrypt(rng, cipher + at, piece, plain.data());
        EXPECT_TRUE(r.isValidCoding);
        // A piece can hold less than the maximum, so only messageLength bytes are kept. With a
        // 1024-bit key the second piece gives 8 bytes out of a possible 86.
        out.insert(out.end(), plain.begin(), plain.begin() + r.messageLength);
    }
    return out;
}

TEST(CryptRsaOaep, PiecesDecipherWithThePrivateKey) {
    uint8_t plain[kCryptRsaOaepPlaintextBytes];
    // Since 37 is odd, no value repeats within 256 positions, so swapped, repeated or shifted
    // pieces cannot compare equal.
    for (size_t i = 0; i < sizeof(plain); i++)
        plain[i] = uint8_t(i * 37 + 1);
    struct Case {
        unsigned bits;
        bool leadingZero;
        size_t total;
    };
    // 1024 bits: pieces of 86 and 8 bytes; 2048 bits: one piece. The modulus may arrive with
    // a leading zero byte, as key texts print it.
    const Case cases[] = {{1024, false, 256}, {1024, true, 256}, {2048, false, 256}};
    for (const Case& c : cases) {
        RsaKey key = makeRsaKey(c.bits);
        std::vector<uint8_t> n = key.n;
        if (c.leadingZero) n.insert(n.begin(), 0);
        uint8_t cipher[512];
        size_t length = 0;
        // A failed encryption must end the test here, since the steps below decipher what it
        // wrote.
        ASSERT_EQ(cryptRsaOaepEncrypt(n.data(), n.size(), key.e.data(), key.e.size(), plain, cipher,
                                      sizeof(cipher), &length),
                  1);
        EXPECT_EQ(length, c.total) << c.bits;
        EXPECT_EQ(rsaDecryptPieces(key, cipher, length),
                  std::vector<uint8_t>(plain, plain + sizeof(plain)));
    }
}

TEST(CryptRsaOaep, UnusableKeysAndSmallBuffersAreRefused) {
    RsaKey key = makeRsaKey(1024);
    // 336 bits are 42 bytes, all of which the OAEP overhead uses up.
    RsaKey tiny = makeRsaKey(336);  // one bit short of room for a single plaintext byte
    std::vector<uint8_t> even = key.n;
    // An RSA modulus is a product of odd primes, so clearing its lowest bit gives a value that
    // cannot be one.
    even.back() &= 0xFE;
    const uint8_t zero = 0;
    uint8_t plain[kCryptRsaOaepPlaintextBytes] = {};
    uint8_t cipher[512];
    struct Case {
        const char* what;
        const std::vector<uint8_t>* n;
        const uint8_t* e;
        size_t eLength;
        size_t capacity;
    };
    const Case cases[] = {
        {"no room for a piece", &tiny.n, tiny.e.data(), tiny.e.size(), sizeof(cipher)},
        {"even modulus", &even, key.e.data(), key.e.size(), sizeof(cipher)},
        {"zero exponent", &key.n, &zero, 1, sizeof(cipher)},
        {"output does not fit", &key.n, key.e.data(), key.e.size(), 255},
    };
    for (const Case& c : cases) {
        vtrtest::ErrorCapture errors;
        // The odd starting length and the 0x77 fill are markers: a refusal must leave the caller's
        // length and the start of its buffer as they were.
        size_t length = 12345;
        std::memset(cipher, 0x77, sizeof(cipher));
        EXPECT_EQ(cryptRsaOaepEncrypt(c.n->data(), c.n->size(), c.e, c.eLength, plain, cipher,
                                      c.capacity, &length),
                  0)
            << c.what;
        EXPECT_EQ(length, 12345u) << c.what;
        EXPECT_EQ(cipher[0], 0x77) << c.what;
        EXPECT_TRUE(errors.saw("cryptRsaOaepEncrypt")) << c.what;
    }
}

// The built-in group's prime, from its DER text: after SEQUENCE, INTEGER and the zero byte.
std::vector<uint8_t> builtinPrime() {
    // The header bytes 30 46 02 41 00 take ten hex digits, and the 64-byte prime takes the next
    // 128.
    return unhex(std::string(kCryptDhBuiltinGroup).substr(10, 128));
}

// p + delta as 64 big-endian bytes, for small delta.
std::vector<uint8_t> primePlus(int delta) {
    // Adds from the last byte towards the first and stops once nothing is left to carry.
    std::vector<uint8_t> v = builtinPrime();
    int carry = delta;
    for (size_t i = v.size(); i-- > 0 && carry;) {
        int x = v[i] + carry;
        // A negative x borrows 1 from the next higher byte: 0x00 - 1 stores 0xFF and carries -1.
        // Otherwise the high part moves up: 0xFF + 1 stores 0x00 and carries 1. A single borrow is
        // enough only while delta stays small.
        carry = x < 0 ? -1 : x >> 8;
        v[i] = uint8_t(x & 0xFF);
    }
    return v;
}

// Each side combines its own private value with the other's public value, and both must reach the
// same 64 bytes. The agree calls are asserted because the output arrays are not initialized and
// must not be compared after a failure.
TEST(CryptDh, TwoPartiesAgree) {
    uint8_t privA[64], pubA[64], privB[64], pubB[64], agreedA[64], agreedB[64];
    cryptDhGenerateKeyPair(privA, pubA);
    cryptDhGenerateKeyPair(privB, pubB);
    EXPECT_NE(std::memcmp(pubA, pubB, 64), 0);
    ASSERT_EQ(cryptDhAgree(agreedA, privA, pubB), 1);
    ASSERT_EQ(cryptDhAgree(agreedB, privB, pubA), 1);
    EXPECT_EQ(std::memcmp(agreedA, agreedB, 64), 0);
    // The public value lies below the prime.
    std::vector<uint8_t> p = builtinPrime();
    // For big-endian values of equal length, memcmp order is numeric order.
    EXPECT_LT(std::memcmp(pubA, p.data(), 64), 0);
}

// The values 0, 1 and p - 1 would pin the agreed secret to 0, 1 or p - 1 whatever the private
// value is. p and p + 1 are the same as 0 and 1 modulo p, and 2^512 - 1 is the largest value 64
// bytes can hold. For a safe prime this large, -1 is not a square, so p - 2, which is -2, falls
// outside the subgroup of squares that 2 generates.
TEST(CryptDh, InvalidPeerValuesAreRefused) {
    uint8_t priv[64], pub[64], agreed[64];
    cryptDhGenerateKeyPair(priv, pub);
    std::vector<uint8_t> zero(64, 0), one(64, 0), two(64, 0), ones(64, 0xFF);
    one[63] = 1;
    two[63] = 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> value;
    };
    const Case cases[] = {
        {"0", zero},
        {"1", one},
        {"p - 1", primePlus(-1)},
        {"p", primePlus(0)},
        {"p + 1", primePlus(1)},
        {"2^512 - 1", ones},
        {"p - 2, outside the subgroup that 2 generates", primePlus(-2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cryptDhAgree(agreed, priv, c.value.data()), 0) << c.what;
    EXPECT_EQ(cryptDhAgree(agreed, priv, two.data()), 1);  // the generator itself is fine
}

TEST(CryptDh, GroupsAreCheckedBeforeTheyAreTaken) {
    const std::string notSafe =
        "3046024100F3D0A6B2A947F239E3787B0698E6F339A3D1BE238D9809BD6FFA3B32CE5F4CFDE459CC336674"
        "1CA68C79A93ED52249C8E08C4EDE11D4B0310E20741F6691726F020102";
    std::string composite = kCryptDhBuiltinGroup;
    // The prime's digits occupy positions 10 to 137. Changing just the last one keeps the DER
    // structure and the size intact, so only the primality check can refuse this text.
    composite[137] = '8';  // the last digit of p: now even
    struct Case {
        const char* what;
        std::string text;
    };
    // Most entries break one property and keep the others. The "zz" replaces two digits without
    // changing the length, an extra "0" leaves half a byte, and "00" adds a whole byte after a
    // complete structure. The generator is the last byte, 05 where 02 is required, and the
    // 1024-bit group is well-formed DER whose prime is too long for 64-byte values.
    const Case cases[] = {
        // The text this one replaced: the right length, but not DER at all.
        {"not DER",
         "9190589819363D6820F4D95F60B0AB79BC573DC03FD07B9CA581663E97A0315C538676D62275ADD9FEA4A0"
         "21BF608341F1631B7E8A4E9E4C04866F1BCE6CE2ED393AC6A89A661896"},
        {"not hexadecimal", std::string(kCryptDhBuiltinGroup).replace(30, 2, "zz")},
        {"odd length", std::string(kCryptDhBuiltinGroup) + "0"},
        {"trailing bytes", std::string(kCryptDhBuiltinGroup) + "00"},
        {"generator 5",
         "3046024100E2B864AA0511F997C56F1793D70C01CD055AA8AAF2E0F06B90D921073AF40EB610910E32DCFA"
         "88DD63AB9457A2F6B98FFA4F8CCD1F7E4DCEDD4B167C29D680DB020105"},
        {"1024 bits",
         "30818702818100B81A62568F7EF0D39DA63C4999BD261D3B8BBEB16710CD29DB524193413B78431B7645BC"
         "9F04E1ADE1AA560CAA9C474A5666F7D57F1294B298397D2C96D0462D8574927DE70A56880B28AA2E31D25D"
         "EC23A53BE92B1DD7D5F7FC32A61FC8BE49A5A210EAC7C988420D62071A0DB391A3F74B3FCECE48658FCB82"
         "FBAFBB3E2D37020102"},
        {"prime but not safe", notSafe},
        {"not prime", composite},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(cryptDhSetGroup(c.text.c_str()), 0) << c.what;
        EXPECT_TRUE(errors.saw("cryptDhSetGroup")) << c.what;
    }
    {
        // Null is tried apart from the table because a std::string cannot be made from a null
        // pointer.
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(cryptDhSetGroup(nullptr), 0);
    }
    EXPECT_EQ(cryptDhSetGroup(kCryptDhBuiltinGroup), 1);  // the built-in group passes the checks
}

}  // namespace

// The group setting is read once per process, before the first thread sets up: in a process of
// its own, since a forked child would have the group the tests before it set.
TEST(CryptDhSetting, ARefusedGroupSettingKeepsTheBuiltInGroup) {
    // Runs the test below in a new process and reads its printed result: the first 1 says the
    // refusal was reported, the second that key agreement still worked. The exit code is not
    // enough, since a skipped test also ends with 0.
    vtrtest::ProcessResult r =
        vtrtest::runTestInFreshProcess("CryptDhSettingFresh.ARefusedGroupSettingKeepsTheBuiltInGroup");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("result=1|1\n"), std::string::npos) << r.out;
}

TEST(CryptDhSettingFresh, ARefusedGroupSettingKeepsTheBuiltInGroup) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by the test above in a process of its own";
    vtrtest::ScopedSettingsFolder folder;
    // Only the DER header with no prime after it, so it must be refused. It has to be stored
    // before the first crypt call, which is the key generation below, because the setting is not
    // read again later.
    regSetAppString("3046024100", "DhGroup");
    // Static so that the callback can use it without a capture; a lambda with captures does not
    // convert to a plain function pointer.
    static std::string seen;
    errorSetCallback([](const char* text) { seen += text; });
    uint8_t privA[kCryptDhValueBytes], pubA[kCryptDhValueBytes], privB[kCryptDhValueBytes],
        pubB[kCryptDhValueBytes], agreedA[kCryptDhValueBytes], agreedB[kCryptDhValueBytes];
    cryptDhGenerateKeyPair(privA, pubA);
    cryptDhGenerateKeyPair(privB, pubB);
    // The && operators stop at the first failure, so the agreed values are compared only when both
    // have been filled in.
    int ok = cryptDhAgree(agreedA, privA, pubB) && cryptDhAgree(agreedB, privB, pubA) &&
             std::memcmp(agreedA, agreedB, sizeof agreedA) == 0;
    errorSetCallback(nullptr);
    std::printf("result=%d|%d\n", seen.find("cryptDhSetGroup: group refused") != std::string::npos, ok);
}
