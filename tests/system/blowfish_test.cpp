// Blowfish: published vectors in both word orders, buffer handling and the key schedules.
#include "system/blowfish.h"

#include "support/errorcapture.h"
#include "support/hexbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using vtrtest::unhex;

// Checks Blowfish at two levels: single blocks passed as two 32-bit words, and whole buffers whose
// 4-byte halves are little-endian. The hex vectors serve both layouts, read through wordBE for the
// word tests and through halvesReversed for the buffer tests. Keys come from keyFor, which runs
// the byte-string schedule; the last test compares that schedule with the one taking four words.
// Where a length is refused, the tests check the untouched data as well as the return value.
uint32_t wordBE(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The same block as this system lays it out: each 4-byte half reversed.
std::vector<uint8_t> halvesReversed(std::vector<uint8_t> block) {
    // Expects exactly 8 bytes: 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB 89. The block
    // is taken by value, so the caller's copy keeps its order.
    std::reverse(block.begin(), block.begin() + 4);
    std::reverse(block.begin() + 4, block.end());
    return block;
}

// Hex strings: plain and cipher hold one 8-byte block each, while the key runs from 1 to 24 bytes
// in the table.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published test vectors (key, plaintext, ciphertext), halves as big-endian words.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    // Keys of other lengths, prefixes of one 24-byte key.
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

// Returns a value, so it can't use ASSERT, which needs a void function. A failed key setup is
// reported and the test still goes on with the key as it stands.
BlowfishKey keyFor(const std::vector<uint8_t>& bytes) {
    BlowfishKey key;
    EXPECT_TRUE(blowfishInit(int(bytes.size()), &key, bytes.data()));
    return key;
}

TEST(Blowfish, PublishedVectorsOnWords) {
    for (const Vector& v : kVectors) {
        BlowfishKey key = keyFor(unhex(v.key));
        auto plain = unhex(v.plain), cipher = unhex(v.cipher);
        uint32_t l = wordBE(plain, 0), r = wordBE(plain, 4);
        blowfishEncryptBlock(&key, &l, &r, false);
        EXPECT_EQ(l, wordBE(cipher, 0)) << v.key;
        EXPECT_EQ(r, wordBE(cipher, 4)) << v.key;
        // Works in place on the ciphertext left in l and r by the encryption above, so the two
        // calls must stay in this order.
        blowfishDecryptBlock(&key, &l, &r, false);
        EXPECT_EQ(l, wordBE(plain, 0));
        EXPECT_EQ(r, wordBE(plain, 4));

        // swap takes and gives the words byte-reversed.
        uint32_t sl = __builtin_bswap32(wordBE(plain, 0)), sr = __builtin_bswap32(wordBE(plain, 4));
        blowfishEncryptBlock(&key, &sl, &sr, true);
        EXPECT_EQ(sl, __builtin_bswap32(wordBE(cipher, 0)));
        EXPECT_EQ(sr, __builtin_bswap32(wordBE(cipher, 4)));
    }
}

TEST(Blowfish, BuffersUseLittleEndianHalves) {
    for (const Vector& v : kVectors) {
        BlowfishKey key = keyFor(unhex(v.key));
        // Two blocks: each is ciphered on its own, with no chaining.
        std::vector<uint8_t> buf = halvesReversed(unhex(v.plain));
        buf.insert(buf.end(), buf.begin(), buf.end());
        std::vector<uint8_t> want = halvesReversed(unhex(v.cipher));
        ASSERT_TRUE(blowfishEncrypt(buf.size(), buf.data(), &key));
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 8), want) << v.key;
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8, buf.end()), want) << v.key;
        ASSERT_TRUE(blowfishDecrypt(buf.size(), buf.data(), &key));
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 8),
                  halvesReversed(unhex(v.plain)));
    }
}

TEST(Blowfish, RoundTripOfRandomBuffers) {
    // The seed is fixed, so key lengths, keys and data are the same on every run and a failure can
    // be repeated.
    std::mt19937 rng(7);
    for (size_t blocks : {0, 1, 2, 5, 64}) {
        // Adding 1 after the remainder gives lengths from 1 to kBlowfishMaxKeyBytes, both ends
        // included, which are the lengths the key setup accepts.
        std::vector<uint8_t> keyBytes(1 + rng() % kBlowfishMaxKeyBytes);
        for (auto& b : keyBytes)
            b = uint8_t(rng());
        BlowfishKey key = keyFor(keyBytes);
        std::vector<uint8_t> plain(blocks * kBlowfishBlockBytes);
        for (auto& b : plain)
            b = uint8_t(rng());
        std::vector<uint8_t> buf = plain;
        ASSERT_TRUE(blowfishEncrypt(buf.size(), buf.data(), &key));
        // With zero blocks both vectors are empty and therefore equal, so the check would fail;
        // that round only shows that an empty buffer succeeds.
        if (blocks) {
            EXPECT_NE(buf, plain);
        }
        ASSERT_TRUE(blowfishDecrypt(buf.size(), buf.data(), &key));
        EXPECT_EQ(buf, plain);
    }
}

// A tail that is not a whole block used to be ciphered as one, touching bytes past the end.
TEST(Blowfish, UnpaddedLengthsAreRefused) {
    BlowfishKey key = keyFor(unhex("0123456789ABCDEF"));
    // Covers lengths short of one block (1 to 7) as well as a whole block with a tail (12 and 15).
    for (size_t length : {1, 3, 4, 7, 12, 15}) {
        std::vector<uint8_t> buf(length, 0x5A);
        vtrtest::ErrorCapture errors;
        EXPECT_FALSE(blowfishEncrypt(length, buf.data(), &key)) << length;
        EXPECT_FALSE(blowfishDecrypt(length, buf.data(), &key)) << length;
        // For 12 and 15 this also shows that the leading whole block is left alone: a refusal
        // changes nothing, not just the tail.
        EXPECT_EQ(buf, std::vector<uint8_t>(length, 0x5A)) << length;
        // One error for each of the two refused calls; the capture is made anew for each length,
        // so the count doesn't add up across rounds.
        EXPECT_EQ(errors.count(), 2u);
    }
}

TEST(Blowfish, KeyLengthsOutsideTheRangeAreRefused) {
    // One byte longer than the largest key, so the too-long length passed below still describes
    // memory that exists.
    const uint8_t bytes[kBlowfishMaxKeyBytes + 1] = {};
    BlowfishKey key;
    // Gives the key a known pattern, so that a refused setup which wrote to it would show in p[0].
    std::memset(&key, 0xAB, sizeof(key));
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(blowfishInit(0, &key, bytes));
    EXPECT_FALSE(blowfishInit(-4, &key, bytes));
    EXPECT_FALSE(blowfishInit(kBlowfishMaxKeyBytes + 1, &key, bytes));
    EXPECT_EQ(key.p[0], 0xABABABABu);  // untouched
    EXPECT_TRUE(errors.saw("blowfishInit"));
    EXPECT_TRUE(blowfishInit(kBlowfishMaxKeyBytes, &key, bytes));
}

TEST(Blowfish, Key16MatchesTheByteSchedule) {
    const uint8_t bytes[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                               0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    uint32_t words[4];
    for (int i = 0; i < 4; i++) {
        // Reads each group of four bytes as a little-endian word: 10 32 54 76 becomes 0x76543210.
        words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                   uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    }
    BlowfishKey fromWords, fromBytes = keyFor(std::vector<uint8_t>(bytes, bytes + 16));
    blowfishInitKey16(&fromWords, words);
    // Compares the whole key structure, so the two schedules must agree on every subkey and table
    // entry, not merely on one ciphertext.
    EXPECT_EQ(std::memcmp(&fromWords, &fromBytes, sizeof(BlowfishKey)), 0);
}

}  // namespace
