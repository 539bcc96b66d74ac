// RSA over the big integers with fixed test keys: PKCS #1 v1.5 limits and block layout,
// round trips under both schemes, colon-hex keys, base64 output and the account-status request
// body. Deciphering with a 1024-bit private exponent takes the schoolbook big integers seconds
// under the sanitizers, so 1024-bit ciphertexts are checked with Crypto++ and the layer's own
// deciphering runs on a 256-bit key.
#include "net/rsa.h"

#include "core/estring.h"
#include "support/child.h"
#include "support/errorcapture.h"
#include "support/settingsfolder.h"
#include "system/registry.h"
#include "system/textutil.h"

#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keys made for these tests only, exponent 65537: "openssl genrsa 1024", and a 256-bit key
// from two random 128-bit primes.
constexpr char kTestModulus[] =
    "00:b1:e5:a1:59:ba:83:69:25:e5:7e:66:61:3a:70:98:"
    "f3:6f:ae:80:91:4a:6d:ed:2b:8e:05:e2:e7:83:82:c1:"
    "99:21:83:f0:20:d1:6a:ef:bf:40:ac:96:4b:7b:3a:13:"
    "a9:16:d4:35:5c:68:4a:11:da:31:a6:e7:97:03:4a:94:"
    "4a:93:fa:1b:f3:03:8b:3a:3e:0b:49:08:e8:ea:48:97:"
    "a3:2d:ff:98:06:6c:e6:eb:42:60:e6:63:0b:40:d3:5e:"
    "35:f5:3c:01:da:08:f5:87:d7:ad:56:d8:25:7a:e0:58:"
    "19:0f:0b:53:6d:94:d7:7a:8c:f7:12:ed:87:ee:bb:ec:"
    "33";
constexpr char kTestPrivateExponent[] =
    "00:8a:c5:59:37:38:82:58:1c:a2:c8:16:2f:14:3a:4f:"
    "65:de:a1:de:52:f8:1f:86:1a:2a:c0:b6:be:e8:5c:b0:"
    "8e:b6:91:48:59:21:63:6c:bf:e1:40:80:41:43:50:0b:"
    "94:24:65:c7:76:5d:38:22:72:f5:b6:80:03:d2:22:74:"
    "47:e6:d7:d4:fd:a0:f5:1d:68:5c:d7:90:33:79:66:fa:"
    "93:ef:4f:2a:bc:3e:d1:be:d9:93:1c:3b:61:5f:ba:d2:"
    "60:89:98:47:00:d3:07:c2:5b:00:36:8a:a3:e8:2a:be:"
    "ff:0d:8f:f0:55:f4:06:2f:4d:23:5a:43:c4:2a:2a:ef:"
    "61";

constexpr char kSmallModulus[] =
    "00:af:9d:2f:8e:b1:e3:b3:9f:3a:13:46:f9:2b:c3:d2:03:e3:ef:b2:9d:5d:22:8a:88:9d:3a:89:e5:5a:08:08:05";
constexpr char kSmallPrivateExponent[] =
    "00:25:23:b4:ff:14:97:f7:50:e1:53:5a:5b:2f:ea:45:eb:bb:05:ce:f5:e6:4b:72:b1:bd:a2:ed:d6:5e:ce:f9:31";

std::vector<uint8_t> bytesOf(const char* text) {
    uint8_t* bytes = nullptr;
    int length = 0;
    EXPECT_NE(rsaOpenSSLToBytes(text, &bytes, &length), nullptr) << text;
    std::vector<uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

std::vector<std::string> g_logged;
void keepLog(const char* text) { g_logged.emplace_back(text); }

CryptoPP::Integer integerOf(const std::vector<uint8_t>& bytes) {
    return CryptoPP::Integer(bytes.data(), bytes.size());
}

// Restores the padding scheme, the log hook and the account-status keys after each test.
class Rsa : public ::testing::Test {
protected:
    void SetUp() override {
        g_logged.clear();
        rsaSetLogHook(keepLog);
        largeModulus_ = bytesOf(kTestModulus);
        largeExponent_ = bytesOf(kTestPrivateExponent);
        modulus_ = bytesOf(kSmallModulus);
        exponent_ = bytesOf(kSmallPrivateExponent);
        ASSERT_EQ(largeModulus_.size(), size_t(kRsaModulusBytesWithZero));
        ASSERT_EQ(modulus_.size(), 33u);
    }
    void TearDown() override {
        rsaSetPaddingScheme(kRsaPaddingPkcs);
        rsaSetLogHook(nullptr);
        for (int i = 0; i < kRsaAccountStatusKeyCount; ++i) rsaSetAccountStatusKey(i, nullptr);
    }
    // Enciphers under a modulus (the small test key by default); empty when refused.
    std::vector<uint8_t> encrypt(const std::string& message, const std::vector<uint8_t>* modulus = nullptr) {
        if (!modulus) modulus = &modulus_;
        uint8_t* out = nullptr;
        int length = 0;
        std::vector<uint8_t> cipher;
        if (rsaEncrypt(&out, &length, message.c_str(), nullptr, 0, modulus->data(), int(modulus->size()))) {
            EXPECT_EQ(out[length], 0);
            EXPECT_NE(out[0], 0);   // minimal form
            cipher.assign(out, out + length);
        }
        std::free(out);
        return cipher;
    }
    // Deciphers with the small test key; "(null)" when refused.
    std::string decrypt(const std::vector<uint8_t>& cipher) {
        uint8_t* out = nullptr;
        int length = -1;
        std::string message = "(null)";
        if (rsaDecrypt(&out, &length, cipher.data(), int(cipher.size()), exponent_.data(), int(exponent_.size()),
                       modulus_.data(), int(modulus_.size()))) {
            EXPECT_EQ(out[length], 0);
            message.assign(reinterpret_cast<char*>(out), size_t(length));
        }
        std::free(out);
        return message;
    }
    // The 1024-bit block behind a ciphertext, deciphered by Crypto++: 128 bytes, leading zero
    // included.
    std::vector<uint8_t> largeBlock(const std::vector<uint8_t>& cipher) {
        CryptoPP::Integer m =
            a_exp_b_mod_c(integerOf(cipher), integerOf(largeExponent_), integerOf(largeModulus_));
        std::vector<uint8_t> block(128);
        m.Encode(block.data(), block.size());
        return block;
    }
    // The message of a PKCS #1 v1.5 type 2 block, after checking its layout.
    static std::string pkcsMessage(const std::vector<uint8_t>& block) {
        EXPECT_EQ(block[0], 0x00);
        EXPECT_EQ(block[1], 0x02);
        size_t zero = 2;
        while (zero < block.size() && block[zero] != 0) ++zero;
        EXPECT_GE(zero - 2, size_t(kRsaPkcsMinPadding));
        if (zero >= block.size()) return "(no separator)";
        return std::string(block.begin() + long(zero) + 1, block.end());
    }
    std::vector<uint8_t> largeModulus_, largeExponent_, modulus_, exponent_;
};

TEST_F(Rsa, PkcsLimitAndBlockLayout) {
    // A 129-byte modulus takes 117 bytes (8 padding bytes) and refuses 118.
    std::string longest(117, 'm');
    std::vector<uint8_t> cipher = encrypt(longest, &largeModulus_);
    ASSERT_FALSE(cipher.empty());
    EXPECT_LE(cipher.size(), 128u);
    std::vector<uint8_t> block = largeBlock(cipher);
    EXPECT_EQ(pkcsMessage(block), longest);
    EXPECT_EQ(block[10], 0x00);   // exactly eight padding bytes
    EXPECT_TRUE(encrypt(longest + "m", &largeModulus_).empty());
    EXPECT_EQ(pkcsMessage(largeBlock(encrypt("", &largeModulus_))), "");

    // The small key: 33 bytes with the leading zero leave 21 for the message.
    EXPECT_FALSE(encrypt(std::string(21, 'x')).empty());
    EXPECT_TRUE(encrypt(std::string(22, 'x')).empty());

    // The padding is random: the same text enciphers differently each time.
    EXPECT_NE(encrypt("same", &largeModulus_), encrypt("same", &largeModulus_));
}

TEST_F(Rsa, RoundTripsUnderBothSchemes) {
    for (int scheme : {kRsaPaddingPkcs, kRsaPaddingNone}) {
        rsaSetPaddingScheme(scheme);
        for (const char* message : {"a", "account\tpassword", "with \xc3\xa9 bytes", "\x7f\x01"}) {
            EXPECT_EQ(decrypt(encrypt(message)), message) << rsaPaddingSchemeName(scheme);
        }
    }
    rsaSetPaddingScheme(kRsaPaddingPkcs);
    EXPECT_EQ(decrypt(encrypt("")), "");

    uint8_t* out = nullptr;
    int length = 0;
    ASSERT_NE(rsaEncryptOpenSSL(&out, &length, "via text keys", kSmallModulus), nullptr);
    uint8_t* plain = nullptr;
    int plainLength = 0;
    ASSERT_NE(rsaDecryptOpenSSL(out, length, kSmallPrivateExponent, kSmallModulus, &plain, &plainLength), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), size_t(plainLength)), "via text keys");
    std::free(out);
    std::free(plain);
}

TEST_F(Rsa, SchemesAndRefusals) {
    EXPECT_EQ(rsaSetPaddingScheme(kRsaPaddingNone), kRsaPaddingPkcs);
    EXPECT_EQ(rsaSetPaddingScheme(kRsaPaddingPkcs), kRsaPaddingNone);
    EXPECT_STREQ(rsaPaddingSchemeName(0), "None");
    EXPECT_STREQ(rsaPaddingSchemeName(1), "PKCS");
    EXPECT_STREQ(rsaPaddingSchemeName(2), "Count");
    EXPECT_STREQ(rsaPaddingSchemeName(3), "invalid enum");
    EXPECT_STREQ(rsaPaddingSchemeName(-1), "invalid enum");

    vtrtest::ErrorCapture errors;
    rsaSetPaddingScheme(7);
    EXPECT_TRUE(encrypt("x").empty());
    EXPECT_TRUE(errors.saw("unknown padding scheme 7, exiting"));
    rsaSetPaddingScheme(kRsaPaddingPkcs);

    uint8_t* out = nullptr;
    int length = 0;
    EXPECT_EQ(rsaEncrypt(nullptr, &length, "x", nullptr, 0, modulus_.data(), 33), nullptr);
    EXPECT_EQ(rsaEncrypt(&out, &length, nullptr, nullptr, 0, modulus_.data(), 33), nullptr);
    EXPECT_EQ(rsaEncrypt(&out, &length, "x", nullptr, 0, modulus_.data(), -1), nullptr);

    // A ciphertext not below the modulus: refused by the big integers.
    std::vector<uint8_t> tooBig(modulus_.begin() + 1, modulus_.end());
    EXPECT_EQ(decrypt(tooBig), "(null)");
    EXPECT_TRUE(errors.saw("RsaDecrypt: private mod smaller than message, impossible."));
    EXPECT_EQ(rsaDecrypt(&out, &length, tooBig.data(), 0, exponent_.data(), 33, modulus_.data(), 33), nullptr);
    EXPECT_EQ(rsaDecrypt(&out, &length, tooBig.data(), 32, exponent_.data(), 0, modulus_.data(), 33), nullptr);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Rsa, DecipheringChecksThePkcsBlock) {
    struct Case { std::string block; const char* result; const char* reason; };
    const Case cases[] = {
        {"\x02" "a", "(null)", "RSA failed: RsaDecrypt: resulting message not big enough"},
        {"\x05" "abcdefghij", "(null)", "RSA failed: RsaDecrypt: second byte not 0x02"},
        {"\x02" "abcdefghij", "(null)", "RSA failed: RsaDecrypt: couldn't find NULL terminator (?]"},
        {std::string("\x02" "pad\0", 5), "", nullptr},
        {std::string("\x02" "pad\0msg\0more", 13), std::string("msg\0more", 8).c_str(), nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(c.block.begin(), c.block.end());
        CryptoPP::Integer cipher = a_exp_b_mod_c(integerOf(block), CryptoPP::Integer(65537L), integerOf(modulus_));
        std::vector<uint8_t> bytes(cipher.MinEncodedSize());
        cipher.Encode(bytes.data(), bytes.size());
        g_logged.clear();
        std::string message = decrypt(bytes);
        EXPECT_EQ(message, c.reason ? std::string(c.result) : c.block.substr(5)) << c.reason;
        EXPECT_EQ(g_logged, c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
    }
}

TEST_F(Rsa, ColonHexKeys) {
    EXPECT_EQ(bytesOf("0a:1B:ff"), (std::vector<uint8_t>{0x0a, 0x1b, 0xff}));
    EXPECT_EQ(bytesOf("0a:1b:c"), (std::vector<uint8_t>{0x0a, 0x1b}));   // a lone last digit is ignored
    EXPECT_EQ(bytesOf("  00:01\n:02 "), (std::vector<uint8_t>{0x00, 0x01, 0x02}));
    // Without separators every pair is a byte; the buffer holds them all.
    EXPECT_EQ(bytesOf("00112233445566778899aabbccddeeff"),
              (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb,
                                    0xcc, 0xdd, 0xee, 0xff}));
    EXPECT_EQ(bytesOf(""), std::vector<uint8_t>{});

    uint8_t* bytes = nullptr;
    int length = 0;
    EXPECT_EQ(rsaOpenSSLToBytes("0a:zz:01", &bytes, &length), nullptr);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(g_logged, std::vector<std::string>{"RSA couldn't scan hex number from zz:01"});
    EXPECT_EQ(rsaOpenSSLToBytes(nullptr, &bytes, &length), nullptr);
    EXPECT_EQ(rsaOpenSSLToBytes("00", nullptr, &length), nullptr);
}

TEST_F(Rsa, Base64Output) {
    const char* text = rsaEncryptToBase64(largeModulus_.data(), "hello");
    ASSERT_NE(text, nullptr);
    uint8_t* cipher = nullptr;
    int length = 0;
    base64Decode(&cipher, &length, text);
    EXPECT_EQ(pkcsMessage(largeBlock(std::vector<uint8_t>(cipher, cipher + length))), "hello");
    std::free(cipher);
    EXPECT_EQ(rsaEncryptToBase64(largeModulus_.data(), std::string(118, 'x').c_str()), nullptr);
}

// Undoes the form encoding of the body's value.
std::string formDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

TEST_F(Rsa, AccountStatusBodyCarriesTheCredentials) {
    for (int i = 0; i < kRsaAccountStatusKeyCount; ++i) {
        EXPECT_STREQ(rsaAccountStatusKey(i), kRsaAccountStatusDefaultKeys[i]);
        EXPECT_EQ(bytesOf(kRsaAccountStatusDefaultKeys[i]).size(), size_t(kRsaModulusBytesWithZero));
    }
    EXPECT_EQ(rsaAccountStatusKey(kRsaAccountStatusKeyCount), nullptr);
    EXPECT_FALSE(rsaSetAccountStatusKey(0, "00:01:02"));   // not a 1024-bit modulus
    EXPECT_FALSE(rsaSetAccountStatusKey(-1, kTestModulus));
    ASSERT_TRUE(rsaSetAccountStatusKey(1, kTestModulus));
    EXPECT_STREQ(rsaAccountStatusKey(1), kTestModulus);

    char* body = nullptr;
    ASSERT_TRUE(rsaAccountStatusBody(1, "hero", "s3cret pass", &body));
    std::string text = body;
    ASSERT_EQ(text.rfind("data=", 0), 0u);
    std::string value = text.substr(5);
    EXPECT_EQ(value.find_first_of("+/= &"), std::string::npos) << value;
    EXPECT_EQ(text.find("hero"), std::string::npos);
    uint8_t* cipher = nullptr;
    int length = 0;
    base64Decode(&cipher, &length, formDecode(value).c_str());
    EXPECT_EQ(pkcsMessage(largeBlock(std::vector<uint8_t>(cipher, cipher + length))), "hero\ts3cret pass");
    std::free(cipher);

    // Credentials that do not fit one block, and unknown keys, give no body.
    EXPECT_FALSE(rsaAccountStatusBody(1, std::string(100, 'n').c_str(), std::string(20, 'p').c_str(), &body));
    EXPECT_STREQ(body, "");
    EXPECT_FALSE(rsaAccountStatusBody(2, "hero", "pw", &body));
    EXPECT_TRUE(rsaAccountStatusBody(0, "hero", "pw", &body));   // the built-in key
    EXPECT_TRUE(rsaSetAccountStatusKey(1, nullptr));
    EXPECT_STREQ(rsaAccountStatusKey(1), kRsaAccountStatusDefaultKeys[1]);
    estrDestroy(&body);
}

}  // namespace

// The keys are read from the settings once per process: in a process of its own, since a forked
// child would have the keys the tests before it read.
TEST(RsaSettings, AccountStatusKeysComeFromTheSettings) {
    vtrtest::ProcessResult r =
        vtrtest::runTestInFreshProcess("RsaSettingsFresh.AccountStatusKeysComeFromTheSettings");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("result=11\n"), std::string::npos) << r.out;
}

TEST(RsaSettingsFresh, AccountStatusKeysComeFromTheSettings) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by the test above in a process of its own";
    vtrtest::ScopedSettingsFolder folder;
    regSetAppString("00:01:02", "AccountStatusKey0");   // not a key: the default stays
    regSetAppString(kTestModulus, "AccountStatusKey1");
    std::printf("result=%d%d\n", std::strcmp(rsaAccountStatusKey(0), kRsaAccountStatusDefaultKeys[0]) == 0,
                std::strcmp(rsaAccountStatusKey(1), kTestModulus) == 0);
}
