// RSA over the big integers: PKCS #1 v1.5 (block type 2) or unpadded encipherment of short
// texts, keys as bytes or as colon-separated hexadecimal text, and the account-status request
// body built from the enciphered account name and password.
#include "net/rsa.h"

#include "core/estring.h"
#include "core/typedarray.h"
#include "net/bigint.h"
#include "system/error.h"
#include "system/registry.h"
#include "system/strprintf.h"
#include "system/textutil.h"

#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Turns short texts into RSA ciphertext and back, and builds the account-status form body on top
// of that. The text-key functions parse their keys with rsaOpenSSLToBytes and pass the bytes to
// rsaEncrypt or rsaDecrypt, which do the padding around the big-number calls. The body builder
// copies its modulus out under a lock, joins name and password, then enciphers, base64-encodes and
// form-encodes them. The padding scheme and log hook are process-wide atomics, so both ends of an
// exchange must run under the same scheme. Buffers holding plain text sit in holders that wipe
// them on each return path.
constexpr uint8_t kDefaultExponent[] = {0x01, 0x00, 0x01};
// 0x00, 0x02, padding, 0x00: the bytes around the message beyond the padding itself, counting
// the modulus's leading zero byte.
constexpr int kPkcsOverhead = 4;
constexpr int kLogTextSize = 1024;

std::atomic<int> g_paddingScheme{kRsaPaddingPkcs};
std::atomic<void (*)(const char*)> g_logHook{nullptr};

// The format must take exactly one string, the detail. The hook is loaded once, so clearing it
// from another thread cannot turn it null between the test and the call.
void logFailure(const char* format, const char* detail) {
    char text[kLogTextSize];
    bufPrintf(text, sizeof text, format, detail);
    if (auto* hook = g_logHook.load(std::memory_order_acquire)) hook(text);
    else printfStderr("%s\n", text);
}

// A number that frees itself.
struct Num {
    BigNum* n = nullptr;
    Num() = default;
    // The pointer is null before the conversion fills it, and a default-made Num stays null until
    // an RSA call stores its result there.
    Num(const uint8_t* bytes, int length) { BigNum_FromBytesBE(&n, bytes, length); }
    ~Num() { BigNum_Destroy(&n); }
    // Copying is ruled out because two holders of one pointer would both destroy the same number.
    Num(const Num&) = delete;
    Num& operator=(const Num&) = delete;
};

// The padding bytes: random, never zero, from the calling thread's secure generator.
void randomNonZero(uint8_t* out, size_t n) {
    // One generator per thread, made on first use, needs no lock.
    thread_local std::unique_ptr<CryptoPP::AutoSeededRandomPool> rng;
    if (!rng) rng = std::make_unique<CryptoPP::AutoSeededRandomPool>();
    for (size_t i = 0; i < n; ++i) {
        uint8_t b;
        // A zero is drawn again rather than replaced, so the 255 other values stay equally likely.
        // A zero inside the padding would be taken for the end marker by rsaDecrypt, which would
        // then return padding as part of the message.
        do rng->GenerateBlock(&b, 1);
        while (b == 0);
        out[i] = b;
    }
}

// The block holds the message: wiped before it is released.
struct SecretBytes {
    std::vector<uint8_t> bytes;
    // The wipe runs before the vector releases its memory and covers only the current buffer. Size
    // the vector before filling it, since growing it later would leave an earlier copy behind.
    ~SecretBytes() {
        if (!bytes.empty()) CryptoPP::SecureWipeBuffer(bytes.data(), bytes.size());
    }
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Wider than the hexadecimal digits on purpose of the key reader: a letter such as 'g' is not
// skipped like a colon but reaches hexDigit and can fail the parse.
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ---- Account-status keys ----

// Made for this client with "openssl genrsa 1024" (the private halves stay with the service).
// They are defaults only: the settings "AccountStatusKey0" and "AccountStatusKey1" replace
// them, and a deployment may also set its own through rsaSetAccountStatusKey.
constexpr char kAccountStatusKey0[] =
    "00:b0:f9:c6:5c:28:22:c2:bb:e1:c7:02:b1:d7:b0:5b:"
    "8a:c4:83:15:95:d3:e9:66:c8:d8:53:5a:6f:b0:47:f3:"
    "ed:46:7d:05:49:c5:cd:29:6d:13:b9:f0:6c:ba:e3:60:"
    "a7:b1:7f:fe:fd:ad:91:4f:a5:bb:9a:c0:0b:98:a8:21:"
    "c4:fb:c1:e0:de:ac:c8:16:a6:a9:01:35:ea:8e:29:f4:"
    "a5:26:ec:48:a0:97:49:f1:1d:34:54:09:f6:e2:e1:57:"
    "8b:67:0e:1f:26:3b:ef:aa:d6:83:5b:39:e8:b6:79:bc:"
    "5e:68:8d:0b:a9:cc:41:ba:b5:22:3f:b9:11:e4:f4:54:"
    "cd";
constexpr char kAccountStatusKey1[] =
    "00:db:40:c0:41:1a:c3:17:4a:ec:d1:f5:5b:8e:b6:39:"
    "9d:44:51:ff:ed:7c:fb:99:eb:44:01:c6:78:c4:06:a7:"
    "4c:b1:34:6e:91:3e:39:f6:13:84:bf:0d:ed:a9:7f:48:"
    "bf:f6:d4:4e:49:ad:f4:ba:62:fe:26:82:0e:fd:18:4d:"
    "77:72:b6:c4:be:f4:90:42:d7:9e:86:fa:dd:c8:b3:da:"
    "1b:ed:72:e7:28:b2:7b:66:6a:f0:a0:66:96:92:f0:dc:"
    "c6:f5:42:ea:ce:56:83:6d:a7:cd:f1:9a:e9:8b:3d:96:"
    "f3:78:de:c4:87:88:63:6c:b2:d2:2f:63:1e:85:ea:9a:"
    "b7";

// Parses a key text into exactly kRsaModulusBytesWithZero bytes.
bool parseAccountStatusKey(const char* text, std::vector<uint8_t>* modulus) {
    uint8_t* bytes = nullptr;
    int length = 0;
    // The length test counts the leading zero byte, so the same modulus written as 128 bytes
    // without its "00:" is refused. It also refuses a text with no digits, which parses
    // successfully to length 0.
    bool ok = rsaOpenSSLToBytes(text, &bytes, &length) && length == kRsaModulusBytesWithZero;
    if (ok) modulus->assign(bytes, bytes + length);
    // Needed on both paths: a failed parse leaves bytes null, which free accepts, while a key of
    // the wrong size still owns its buffer.
    std::free(bytes);
    return ok;
}

struct AccountStatusKeys {
    // Guards text, which rsaSetAccountStatusKey may replace while another thread reads it.
    std::mutex lock;
    std::string text[kRsaAccountStatusKeyCount] = {kAccountStatusKey0, kAccountStatusKey1};

    // A setting that is not a key of the right size is ignored, keeping the default.
    AccountStatusKeys() {
        for (int i = 0; i < kRsaAccountStatusKeyCount; ++i) {
            char name[32];
            char value[kRegAppStringSize];
            bufPrintf(name, sizeof name, "AccountStatusKey%d", i);
            std::vector<uint8_t> modulus;
            // An empty setting is passed over before parsing, so no parse failure is logged for a
            // key that was simply not set.
            if (regGetAppString(value, name)[0] && parseAccountStatusKey(value, &modulus)) text[i] = value;
        }
    }
};

AccountStatusKeys& accountStatusKeys() {
    // Built on first use, when the settings are read. Later changes to the settings have no effect
    // in this process; only rsaSetAccountStatusKey changes a key after that.
    static AccountStatusKeys keys;
    return keys;
}

}  // namespace

const char* const kRsaAccountStatusDefaultKeys[kRsaAccountStatusKeyCount] = {kAccountStatusKey0,
                                                                            kAccountStatusKey1};

// The exchange hands back the old scheme so that a caller can restore it. The value is not checked
// here; rsaEncrypt refuses one it does not know.
int rsaSetPaddingScheme(int scheme) { return g_paddingScheme.exchange(scheme); }

const char* rsaPaddingSchemeName(int scheme) {
    switch (scheme) {
    case kRsaPaddingNone: return "None";
    case kRsaPaddingPkcs: return "PKCS";
    case kRsaPaddingCount: return "Count";
    default: return "invalid enum";
    }
}

void rsaSetLogHook(void (*write)(const char* text)) { g_logHook.store(write, std::memory_order_release); }

uint8_t* rsaEncrypt(uint8_t** out, int* outLength, const char* message, const uint8_t* exponent,
                    int exponentLength, const uint8_t* modulus, int modulusLength) {
    if (!message || !out || !outLength || !modulus || modulusLength < 0) return nullptr;
    size_t length = std::strlen(message);
    SecretBytes block;
    // Read once, so a change from another thread cannot mix two schemes within one message.
    int scheme = g_paddingScheme.load();
    if (scheme == kRsaPaddingPkcs) {
        // For a 129-byte modulus and a 20-byte text this gives 105 padding bytes, and 2 + 105 + 1
        // + 20 fills the 128-byte block. A text of 117 bytes leaves exactly the minimum of 8. The
        // signed 64-bit arithmetic lets an overlong text come out negative instead of wrapping.
        int64_t padding = int64_t(modulusLength) - int64_t(length) - kPkcsOverhead;
        if (padding < kRsaPkcsMinPadding) return nullptr;
        // The block leaves out the modulus's leading zero byte. Its own first byte is zero, which
        // keeps the number below a modulus of full size.
        block.bytes.resize(size_t(modulusLength) - 1);
        block.bytes[0] = 0x00;
        block.bytes[1] = 0x02;
        randomNonZero(&block.bytes[2], size_t(padding));
        block.bytes[2 + size_t(padding)] = 0x00;
        std::memcpy(&block.bytes[3 + size_t(padding)], message, length);
    } else if (scheme == kRsaPaddingNone) {
        // Without padding the text itself is the number. One that is not smaller than the modulus
        // could not be recovered from the ciphertext.
        block.bytes.assign(message, message + length);
    } else {
        Errorf("unknown padding scheme %i, exiting", scheme);
        return nullptr;
    }
    // Either a null or an empty exponent selects the default, whose bytes 01 00 01 make 65536 + 1
    // = 65537.
    if (!exponent || exponentLength <= 0) {
        exponent = kDefaultExponent;
        exponentLength = int(sizeof kDefaultExponent);
    }
    Num m(block.bytes.data(), int(block.bytes.size())), e(exponent, exponentLength),
        n(modulus, modulusLength), c;
    // The caller's buffer and length are still untouched when this fails.
    if (!RsaEncrypt(n.n, e.n, &c.n, m.n)) return nullptr;
    BigNum_ToBytesBE(c.n, outLength, out);
    return *out;
}

uint8_t* rsaDecrypt(uint8_t** out, int* outLength, const uint8_t* ciphertext, int ciphertextLength,
                    const uint8_t* privateExponent, int privateExponentLength, const uint8_t* modulus,
                    int modulusLength) {
    if (!out || !outLength || !ciphertext || !privateExponent || !modulus || ciphertextLength <= 0 ||
        privateExponentLength <= 0 || modulusLength < 0)
        return nullptr;
    Num c(ciphertext, ciphertextLength), d(privateExponent, privateExponentLength), n(modulus, modulusLength), m;
    if (!RsaDecrypt(n.n, c.n, &m.n, d.n)) return nullptr;
    SecretBytes plain;
    {
        uint8_t* bytes = nullptr;
        int length = 0;
        BigNum_ToBytesBE(m.n, &length, &bytes);
        plain.bytes.assign(bytes, bytes + length);
        // The raw bytes are wiped as soon as plain has its copy, so the early returns below need
        // no wiping of their own.
        CryptoPP::SecureWipeBuffer(bytes, size_t(length));
        std::free(bytes);
    }
    size_t start = 0;
    size_t count = plain.bytes.size();
    int scheme = g_paddingScheme.load();
    if (scheme != kRsaPaddingPkcs && scheme != kRsaPaddingNone) Errorf("Unknown padding scheme %i", scheme);
    if (scheme == kRsaPaddingPkcs) {
        if (count <= 2) {
            logFailure("RSA failed: %s", "RsaDecrypt: resulting message not big enough");
            return nullptr;
        }
        // A number keeps no leading zeros, so the block's first 0x00 is normally gone and 0x02
        // stands at index 0. A block that still has the zero is accepted with 0x02 at index 1.
        size_t type = plain.bytes[0] == 0x00 ? 1 : 0;
        if (plain.bytes[type] != 0x02) {
            logFailure("RSA failed: %s", "RsaDecrypt: second byte not 0x02");
            return nullptr;
        }
        // The first zero after the type byte ends the padding. For 02, eight padding bytes, 00,
        // 'h', 'i', the count is 12, zero stops at 9, start becomes 10 and the message is 2 bytes
        // long.
        size_t zero = type + 1;
        while (zero < count && plain.bytes[zero] != 0x00) ++zero;
        if (zero >= count) {
            logFailure("RSA failed: %s", "RsaDecrypt: couldn't find NULL terminator (?]");
            return nullptr;
        }
        start = zero + 1;
    }
    size_t length = count - start;
    // *out must be null or a heap block, since it is reallocated. The extra byte holds the
    // terminator and keeps the size above zero for an empty message.
    auto* message = static_cast<uint8_t*>(std::realloc(*out, length + 1));
    if (!message) FatalErrorf("Out of memory: could not hold a message of %zu bytes", length);
    std::memcpy(message, plain.bytes.data() + start, length);
    message[length] = 0;
    *out = message;
    *outLength = int(length);
    return message;
}

uint8_t* rsaOpenSSLToBytes(const char* text, uint8_t** bytes, int* length) {
    if (!text || !bytes) return nullptr;
    size_t textLength = std::strlen(text);
    // One byte per two characters: a text without separators needs more than the third of
    // its length that "xx:" groups take.
    size_t room = textLength / 2 + 1;
    auto* out = static_cast<uint8_t*>(std::realloc(*bytes, room ? room : 1));
    if (!out) FatalErrorf("Out of memory: could not hold a key of %zu bytes", room);
    *bytes = out;
    size_t n = 0;
    const char* p = text;
    for (;;) {
        while (*p && !isAlnum(*p)) ++p;
        // Both characters must exist before a pair is read, so stepping by two can reach the
        // terminator but not pass it. This is also where a lone last digit is dropped.
        if (!p[0] || !p[1]) break;
        // Read as "%2x" reads: one or two hexadecimal digits, the first required.
        int high = hexDigit(p[0]);
        int low = hexDigit(p[1]);
        // The buffer is released and *bytes cleared, so callers can free their pointer without
        // asking whether parsing worked.
        if (high < 0) {
            logFailure("RSA couldn't scan hex number from %s", p);
            std::free(out);
            *bytes = nullptr;
            return nullptr;
        }
        // "b5" gives 11 * 16 + 5 = 181. In "b:c1" the colon is no digit, so 'b' alone gives 11,
        // and the step of two also passes the colon.
        out[n++] = uint8_t(low < 0 ? high : high * 16 + low);
        p += 2;
    }
    if (length) *length = int(n);
    return out;
}

uint8_t* rsaEncryptOpenSSL(uint8_t** out, int* outLength, const char* message, const char* modulusText) {
    uint8_t* modulus = nullptr;
    int modulusLength = 0;
    uint8_t* result = nullptr;
    if (rsaOpenSSLToBytes(modulusText, &modulus, &modulusLength))
        result = rsaEncrypt(out, outLength, message, nullptr, 0, modulus, modulusLength);
    std::free(modulus);
    return result;
}

uint8_t* rsaDecryptOpenSSL(const uint8_t* ciphertext, int ciphertextLength, const char* privateExponentText,
                           const char* modulusText, uint8_t** out, int* outLength) {
    uint8_t* exponent = nullptr;
    uint8_t* modulus = nullptr;
    int exponentLength = 0, modulusLength = 0;
    uint8_t* result = nullptr;
    // If the exponent does not parse, the modulus is not read and both pointers are null, which
    // the release below allows for.
    if (rsaOpenSSLToBytes(privateExponentText, &exponent, &exponentLength) &&
        rsaOpenSSLToBytes(modulusText, &modulus, &modulusLength))
        result = rsaDecrypt(out, outLength, ciphertext, ciphertextLength, exponent, exponentLength, modulus,
                            modulusLength);
    // Only the exponent is private; the modulus is public and is freed without a wipe.
    if (exponent) CryptoPP::SecureWipeBuffer(exponent, size_t(exponentLength));
    std::free(exponent);
    std::free(modulus);
    return result;
}

const char* rsaEncryptToBase64(const uint8_t* modulus, const char* message) {
    struct Base64Text {
        char* text = nullptr;
        ~Base64Text() { std::free(text); }
    };
    // Owns the returned text beyond this call and frees it when the thread ends.
    thread_local Base64Text base64;
    uint8_t* cipher = nullptr;
    int cipherLength = 0;
    const char* result = nullptr;
    if (rsaEncrypt(&cipher, &cipherLength, message, nullptr, 0, modulus, kRsaModulusBytesWithZero))
        result = base64Encode(cipher, &base64.text, cipherLength);
    std::free(cipher);
    return result;
}

// ---- Account-status request ----

const char* rsaAccountStatusKey(int which) {
    if (which < 0 || which >= kRsaAccountStatusKeyCount) return nullptr;
    AccountStatusKeys& keys = accountStatusKeys();
    std::lock_guard<std::mutex> hold(keys.lock);
    return keys.text[which].c_str();
}

bool rsaSetAccountStatusKey(int which, const char* modulusText) {
    if (which < 0 || which >= kRsaAccountStatusKeyCount) return false;
    // The text is parsed before the lock is taken, so a bad one changes nothing and the lock
    // covers just the assignment.
    const char* text = modulusText ? modulusText : kRsaAccountStatusDefaultKeys[which];
    std::vector<uint8_t> modulus;
    if (!parseAccountStatusKey(text, &modulus)) return false;
    AccountStatusKeys& keys = accountStatusKeys();
    std::lock_guard<std::mutex> hold(keys.lock);
    keys.text[which] = text;
    return true;
}

bool rsaAccountStatusBody(int which, const char* accountName, const char* password, char** body) {
    if (!body) return false;
    // Cleared ahead of the other checks, so each later failure leaves an empty body rather than an
    // old one.
    estrClear(body);
    if (which < 0 || which >= kRsaAccountStatusKeyCount || !accountName || !password) return false;
    std::vector<uint8_t> modulus;
    {
        AccountStatusKeys& keys = accountStatusKeys();
        std::lock_guard<std::mutex> hold(keys.lock);
        // The modulus is copied out while the lock is held, so the slow encipherment can run
        // without it.
        if (!parseAccountStatusKey(keys.text[which].c_str(), &modulus)) return false;
    }
    SecretBytes credentials;
    size_t nameLength = std::strlen(accountName), passwordLength = std::strlen(password);
    // "ann" and "pw" take 3 + 1 + 2 + 1 = 7 bytes. The final zero is needed because rsaEncrypt
    // measures its message with strlen. Under PKCS padding, 117 bytes fit before that zero, so
    // name and password together may have 116.
    credentials.bytes.resize(nameLength + 1 + passwordLength + 1);
    std::memcpy(credentials.bytes.data(), accountName, nameLength);
    credentials.bytes[nameLength] = '\t';
    std::memcpy(credentials.bytes.data() + nameLength + 1, password, passwordLength);
    credentials.bytes.back() = 0;
    const char* base64 = rsaEncryptToBase64(modulus.data(), reinterpret_cast<const char*>(credentials.bytes.data()));
    // Credentials that are too long for the modulus end up here, with the body still empty.
    if (!base64) return false;
    // Form encoding turns '+' into '%2b', '/' into '%2f' and '=' into '%3d', which a form or
    // address reader would otherwise take for a blank, a path step and a separator.
    char* encoded = nullptr;
    achrAppendUrlEncoded(base64, &encoded);
    estrPrintf(body, "data=%s", encoded);
    achrDestroy(&encoded);
    return true;
}
