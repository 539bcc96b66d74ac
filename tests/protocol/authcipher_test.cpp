// The account link's ciphers and the settings that replace their shared values.
#include "protocol/authcipher.h"

#include "support/errorcapture.h"
#include "support/hexbytes.h"
#include "support/settingsfolder.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Enciphering XORs a plain byte with the cipher byte before it (0 at the start) and with key byte
// i % 8, counted from the key's low end. For "ABC" that is 41^00^01 = 40, 42^40^02 = 00 and
// 43^00^03 = 40.
TEST(AuthStreamCipher, ChainsEachByteWithThePreviousCipherByteAndTheKeyBytes) {
    struct Case {
        const char* plain;
        // The length is given apart from the text because the second case is made of zero bytes,
        // where a string length would come out as 0.
        size_t length;
        const char* cipher;
    };
    // Key bytes 01 02 ... 08; the ninth byte takes key byte 0 again.
    const Case cases[] = {
        {"ABC", 3, "400040"},
        {"\0\0\0\0\0\0\0\0\0", 9, "010300040107000809"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cipher);
        uint64_t key = 0x0807060504030201ull;
        Bytes bytes(c.plain, c.plain + c.length);
        authStreamEncipher(bytes.data(), int(bytes.size()), &key);
        EXPECT_EQ(vtrtest::hex(bytes.data(), bytes.size()), c.cipher);
        EXPECT_EQ(key, 0x0807060504030201ull + c.length);
        // Enciphering has moved the key on by the packet's length, so it goes back to its starting
        // value here. Deciphering has to begin from the same key as the sender did, or the bytes
        // come out wrong.
        key = 0x0807060504030201ull;
        authStreamDecipher(bytes.data(), int(bytes.size()), &key);
        EXPECT_EQ(Bytes(bytes), Bytes(c.plain, c.plain + c.length));
    }
}

TEST(AuthStreamCipher, TheKeyGrowsByEachPacketsLengthWithCarry) {
    struct Case {
        uint64_t before;
        int length;
        uint64_t after;
    };
    // The key counts as one 64-bit number: FFFFFFF8 + 10 overflows the low word and carries 1 into
    // the high word, leaving 2 below. At the top of the range it wraps to 0, and an empty packet
    // leaves it alone.
    const Case cases[] = {
        {0x00000001FFFFFFF8ull, 10, 0x0000000200000002ull},
        {0xFFFFFFFFFFFFFFFFull, 1, 0},
        {0x5A3C96E100000001ull, 0, 0x5A3C96E100000001ull},
    };
    for (const Case& c : cases) {
        uint64_t key = c.before;
        Bytes bytes(size_t(c.length), 0x33);
        authStreamEncipher(bytes.data(), c.length, &key);
        EXPECT_EQ(key, c.after);
    }
    // Connection id 0 gives key 0 without the high word mixed in; the test account server takes a
    // zero key to mean that the stream cipher is off.
    EXPECT_EQ(authStreamKeyFor(0), 0u);
    EXPECT_EQ(authStreamKeyFor(0x1234),
              uint64_t(authProtocolConfig()->streamKeyHigh) << 32 | 0x1234);
}

TEST(AuthBlockCipher, SealsWholeBlocksAndAChecksumBlock) {
    BlowfishKey key;
    authBlockKeyInit(&key);
    // The lengths sit on both sides of the 8-byte boundaries. Length 0 seals to the checksum block
    // alone (8 bytes), 8 to 16 bytes, and 9 is filled up to 16 and seals to 24.
    for (int length : {0, 1, 7, 8, 9, 16, 100}) {
        SCOPED_TRACE(length);
        // The buffer starts as CC rather than zero, so the later check of the fill bytes shows
        // that sealing writes the zeros itself. Its 128 bytes leave room for the longest case, 104
        // + 8 = 112.
        Bytes payload(128, 0xCC);
        for (int i = 0; i < length; ++i)
            payload[size_t(i)] = uint8_t(i * 13 + 1);
        const Bytes original(payload.begin(), payload.begin() + length);
        const int sealed = authBlockSeal(payload.data(), length, int(payload.size()), &key);
        const int filled = (length + 7) / 8 * 8;
        ASSERT_EQ(sealed, filled + 8);

        Bytes plain(payload.begin(), payload.begin() + sealed);
        ASSERT_TRUE(blowfishDecrypt(plain.size(), plain.data(), &key));
        uint32_t sum = 0;
        for (int at = 0; at < filled; at += 4) {
            uint32_t w;
            std::memcpy(&w, plain.data() + at, 4);
            sum ^= w;
        }
        // The last block holds the XOR of the payload's 32-bit words, fill included, followed by a
        // zero word.
        uint32_t stored[2];
        std::memcpy(stored, plain.data() + filled, 8);
        EXPECT_EQ(stored[0], sum);
        EXPECT_EQ(stored[1], 0u);
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + length), original);
        EXPECT_EQ(Bytes(plain.begin() + length, plain.begin() + filled),
                  Bytes(size_t(filled - length), 0));

        Bytes opened(payload.begin(), payload.begin() + sealed);
        EXPECT_TRUE(authBlockOpen(opened.data(), sealed, &key));
        // Opening deciphers in place and leaves the fill and the checksum block in the buffer, so
        // a caller has to allow for both.
        EXPECT_EQ(opened, plain);
        Bytes damaged(payload.begin(), payload.begin() + sealed);
        // One changed bit garbles the whole 8-byte block once deciphered, so the words no longer
        // agree with the checksum. At length 0 the damaged block is the checksum block itself.
        damaged[0] ^= 0x80;
        EXPECT_FALSE(authBlockOpen(damaged.data(), sealed, &key));
    }
}

TEST(AuthBlockCipher, RefusesWhatDoesNotFitOrIsNotWholeBlocks) {
    BlowfishKey key;
    authBlockKeyInit(&key);
    Bytes payload(24, 7);
    // Nine bytes need 16 for the data and 8 for the checksum. A capacity of 23 is refused before
    // the buffer is touched, and 24 fits exactly.
    EXPECT_EQ(authBlockSeal(payload.data(), 9, 23, &key), -1);
    EXPECT_EQ(payload, Bytes(24, 7));
    EXPECT_EQ(authBlockSeal(payload.data(), 9, 24, &key), 24);
    // Length 0 is refused although it is a multiple of 8, since even an empty payload seals to one
    // block.
    for (int length : {0, 4, 12})
        EXPECT_FALSE(authBlockOpen(payload.data(), length, &key));
}

// Restores the built-in values however a test ends.
struct ConfigScope {
    ~ConfigScope() { authSetProtocolConfig(nullptr); }
};

// The first multiplier is set apart from the rest so that a case can key the password's first four
// bytes alone. The fill 0x66 is easy to spot in the expected output.
AuthProtocolConfig configWith(uint32_t m0, uint32_t m, uint32_t a) {
    AuthProtocolConfig c = *authProtocolDefaults();
    c.scrambleMultipliers[0] = m0;
    for (int i = 1; i < kAuthScrambleWords; ++i)
        c.scrambleMultipliers[i] = m;
    for (uint32_t& add : c.scrambleAddends)
        add = a;
    c.scrambleFill = 0x66;
    return c;
}

// The password is zero-padded to 16 bytes and read as four little-endian words; word * multiplier
// + addend gives the key bytes. The chain then XORs in a key byte and a password byte at a time.
// For "ab" with no key bytes it runs 61, 61^62 = 03, and stays at 03 through the padding.
TEST(AuthScrambler, ChainsThePasswordWithKeyWordsMadeFromItsOwnWords) {
    ConfigScope scope;
    struct Case {
        const char* name;
        AuthProtocolConfig config;
        const char* password;
        const char* scrambled;
    };
    const Case cases[] = {
        // No key bytes: a running XOR of the password.
        {"plain chain", configWith(0, 0, 0), "ab", "61030303030303030303030303030303"},
        // Key bytes 01: the chain reaches 0 at byte 1 and every other byte after it; those
        // bytes take the fill while the chain itself goes on from 0.
        {"fill", configWith(0, 0, 0x01010101), "aa", "60660166016601660166016601660166"},
        // Word 0 "ab\0\0" times 3 gives the key bytes 23 27 01 00.
        {"multiplier", configWith(3, 1, 0), "ab", "42070606060606060606060606060606"},
        // Only 16 bytes count.
        {"long password", configWith(0, 0, 0), "abcdefghijklmnopqrstu",
         "6103600461076008610b600c610f6010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        authSetProtocolConfig(&c.config);
        uint8_t out[kAuthScrambleBytes];
        authScramblePassword(c.password, out);
        EXPECT_EQ(vtrtest::hex(out, sizeof out), c.scrambled);
    }
}

class AuthProtocolSettings : public ::testing::Test {
protected:
    // A setting that a test writes has to be listed here, or clear() leaves it behind for the
    // tests that follow.
    static constexpr const char* kNames[] = {"AuthStreamKeyHigh", "AuthBlockKey",
                                             "AuthScrambleMultipliers", "AuthScrambleAddends",
                                             "AuthScrambleFill"};
    void SetUp() override {
        (void)vtrtest::kSettingsHomeIsolated;
        clear();
    }
    void TearDown() override { clear(); }
    static void clear() {
        for (const char* name : kNames)
            regSetAppString("", name);
        // Dropping the configuration comes after the settings are cleared, so that the next
        // authProtocolConfig() works from the cleared ones.
        authSetProtocolConfig(nullptr);
    }
};

TEST_F(AuthProtocolSettings, WithoutSettingsTheBuiltInValuesHold) {
    const AuthProtocolConfig* c = authProtocolConfig();
    const AuthProtocolConfig* d = authProtocolDefaults();
    EXPECT_EQ(c->streamKeyHigh, d->streamKeyHigh);
    EXPECT_STREQ(c->blockKey, d->blockKey);
    EXPECT_EQ(std::strlen(d->blockKey), 20u);
    EXPECT_EQ(0, std::memcmp(c->scrambleMultipliers, d->scrambleMultipliers,
                             sizeof d->scrambleMultipliers));
    EXPECT_EQ(0, std::memcmp(c->scrambleAddends, d->scrambleAddends, sizeof d->scrambleAddends));
    // The fill stands in for zero bytes of the scrambled password, so a zero fill would defeat its
    // purpose.
    EXPECT_NE(d->scrambleFill, 0);
}

TEST_F(AuthProtocolSettings, EachSettingReplacesItsValue) {
    regSetAppString("0xCAFE0001", "AuthStreamKeyHigh");
    regSetAppString("Veraviri key", "AuthBlockKey");
    // Numbers are hexadecimal with or without 0x, and commas and runs of spaces both separate
    // them. The addend "10" below is therefore read as 16.
    regSetAppString("1 2,3  0x4", "AuthScrambleMultipliers");
    regSetAppString("ffffffff,0,0,10", "AuthScrambleAddends");
    regSetAppString("7f", "AuthScrambleFill");
    // The settings take effect once the current configuration is dropped; writing them is not
    // enough by itself.
    authSetProtocolConfig(nullptr);
    const AuthProtocolConfig* c = authProtocolConfig();
    EXPECT_EQ(c->streamKeyHigh, 0xCAFE0001u);
    EXPECT_STREQ(c->blockKey, "Veraviri key");
    EXPECT_EQ(c->scrambleMultipliers[0], 1u);
    EXPECT_EQ(c->scrambleMultipliers[3], 4u);
    EXPECT_EQ(c->scrambleAddends[0], 0xFFFFFFFFu);
    EXPECT_EQ(c->scrambleAddends[3], 0x10u);
    EXPECT_EQ(c->scrambleFill, 0x7F);
    // The block key's schedule follows the setting: the text and its zero byte.
    BlowfishKey fromSetting, expected;
    authBlockKeyInit(&fromSetting);
    blowfishInit(13, &expected, reinterpret_cast<const uint8_t*>("Veraviri key"));
    EXPECT_EQ(0, std::memcmp(&fromSetting, &expected, sizeof expected));
}

TEST_F(AuthProtocolSettings, ASettingThatDoesNotParseKeepsItsDefaultAndIsReported) {
    // With its zero byte this text makes 57 key bytes, one more than Blowfish's limit of 56.
    const std::string tooLong(56, 'k');
    struct Case {
        const char* name;
        std::string value;
    };
    // The refused values are too wide (nine digits, or 100 for a one-byte fill), have the wrong
    // number of entries, contain a character that does not belong, or give a zero fill.
    const Case cases[] = {
        {"AuthStreamKeyHigh", "123456789"},  // nine digits
        {"AuthStreamKeyHigh", "12 34"},
        {"AuthBlockKey", tooLong},
        {"AuthBlockKey", "tab\there"},
        {"AuthScrambleMultipliers", "1 2 3"},
        {"AuthScrambleAddends", "1 2 3 4 5"},
        {"AuthScrambleAddends", "1 2 3 x"},
        {"AuthScrambleFill", "0"},
        {"AuthScrambleFill", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" = ") + c.value);
        clear();
        regSetAppString("beef", "AuthStreamKeyHigh");  // a good neighbour is still taken
        // This write comes second on purpose: when the case is about AuthStreamKeyHigh itself, it
        // replaces the good "beef", and the default is expected instead.
        regSetAppString(c.value.c_str(), c.name);
        authSetProtocolConfig(nullptr);
        // The capture has to exist before authProtocolConfig() is called, because that call reads
        // the settings and reports the bad one.
        vtrtest::ErrorCapture errors;
        const AuthProtocolConfig* config = authProtocolConfig();
        EXPECT_TRUE(errors.saw(c.name));
        const AuthProtocolConfig* d = authProtocolDefaults();
        const bool keyHighRefused = std::string(c.name) == "AuthStreamKeyHigh";
        EXPECT_EQ(config->streamKeyHigh, keyHighRefused ? d->streamKeyHigh : 0xBEEFu);
        EXPECT_STREQ(config->blockKey, d->blockKey);
        EXPECT_EQ(0, std::memcmp(config->scrambleMultipliers, d->scrambleMultipliers,
                                 sizeof d->scrambleMultipliers));
        // One bad entry rejects the whole list: "1 2 3 x" leaves all the default addends in place,
        // not three new ones and a default.
        EXPECT_EQ(
            0, std::memcmp(config->scrambleAddends, d->scrambleAddends, sizeof d->scrambleAddends));
        EXPECT_EQ(config->scrambleFill, d->scrambleFill);
    }
}

}  // namespace
