// The account link's ciphers and the values the client shares with the account server.
#include "protocol/authcipher.h"

#include "system/error.h"
#include "system/registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Defaults of this client's own deployment. An account server of another deployment sets its
// values through the settings named in the header.
constexpr AuthProtocolConfig kDefaults = {
    0x5A3C96E1u,
    "q7Rv#2Lm9xT!pZ4dK8sW",
    {0x2F6B1C93u, 0x5D4E3A27u, 0x7A1C9E45u, 0x1B3D5F69u},
    {0x0E7D2C41u, 0x3F5A6B1Du, 0x6C2E8A07u, 0x49B1D3F5u},
    0x66,
};

constexpr const char kSettingStreamKeyHigh[] = "AuthStreamKeyHigh";
constexpr const char kSettingBlockKey[] = "AuthBlockKey";
constexpr const char kSettingMultipliers[] = "AuthScrambleMultipliers";
constexpr const char kSettingAddends[] = "AuthScrambleAddends";
constexpr const char kSettingFill[] = "AuthScrambleFill";

std::mutex g_lock;
bool g_loaded = false;
AuthProtocolConfig g_config = kDefaults;

// Up to max hexadecimal words separated by blanks, tabs or commas; the count read, or -1 when
// something else is in the text or a word passes 32 bits.
int parseHexWords(const char* text, uint32_t* out, int max) {
    int count = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (!*p) return count;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
        int digits = 0;
        uint32_t value = 0;
        for (;; ++p, ++digits) {
            int d;
            if (*p >= '0' && *p <= '9')
                d = *p - '0';
            else if (*p >= 'a' && *p <= 'f')
                d = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F')
                d = *p - 'A' + 10;
            else
                break;
            if (digits == 8) return -1;
            value = value << 4 | uint32_t(d);
        }
        if (!digits || count == max) return -1;
        if (*p && *p != ' ' && *p != '\t' && *p != ',') return -1;
        out[count++] = value;
    }
}

bool printableKey(const char* text) {
    size_t n = std::strlen(text);
    if (n < 1 || n > size_t(kAuthBlockKeyTextMax)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E) return false;
    }
    return true;
}

void refused(const char* name) {
    Errorf("The setting \"%s\" is not valid; the built-in value is used", name);
}

// Each setting stands alone: a bad one keeps its own default and leaves the others alone.
AuthProtocolConfig readSettings() {
    AuthProtocolConfig config = kDefaults;
    char text[kRegAppStringSize];
    uint32_t words[kAuthScrambleWords];
    if (regGetAppString(text, kSettingStreamKeyHigh)[0]) {
        if (parseHexWords(text, words, 1) == 1)
            config.streamKeyHigh = words[0];
        else
            refused(kSettingStreamKeyHigh);
    }
    if (regGetAppString(text, kSettingBlockKey)[0]) {
        if (printableKey(text))
            std::memcpy(config.blockKey, text, std::strlen(text) + 1);
        else
            refused(kSettingBlockKey);
    }
    if (regGetAppString(text, kSettingMultipliers)[0]) {
        if (parseHexWords(text, words, kAuthScrambleWords) == kAuthScrambleWords)
            std::memcpy(config.scrambleMultipliers, words, sizeof words);
        else
            refused(kSettingMultipliers);
    }
    if (regGetAppString(text, kSettingAddends)[0]) {
        if (parseHexWords(text, words, kAuthScrambleWords) == kAuthScrambleWords)
            std::memcpy(config.scrambleAddends, words, sizeof words);
        else
            refused(kSettingAddends);
    }
    if (regGetAppString(text, kSettingFill)[0]) {
        if (parseHexWords(text, words, 1) == 1 && words[0] && words[0] <= 0xFF)
            config.scrambleFill = uint8_t(words[0]);
        else
            refused(kSettingFill);
    }
    return config;
}

uint32_t loadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void storeLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t xorOfWords(const uint8_t* bytes, int length) {
    uint32_t sum = 0;
    for (int at = 0; at + 4 <= length; at += 4)
        sum ^= loadLe32(bytes + at);
    return sum;
}

}  // namespace

const AuthProtocolConfig* authProtocolDefaults() {
    return &kDefaults;
}

const AuthProtocolConfig* authProtocolConfig() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_loaded) {
        g_config = readSettings();
        g_loaded = true;
    }
    return &g_config;
}

void authSetProtocolConfig(const AuthProtocolConfig* config) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_loaded = config != nullptr;
    g_config = config ? *config : kDefaults;
    g_config.blockKey[kAuthBlockKeyTextMax] = '\0';
}

uint64_t authStreamKeyFor(uint32_t connectionId) {
    if (!connectionId) return 0;
    return uint64_t(authProtocolConfig()->streamKeyHigh) << 32 | connectionId;
}

void authStreamEncipher(uint8_t* bytes, int length, uint64_t* key) {
    uint8_t previous = 0;
    for (int i = 0; i < length; ++i) {
        bytes[i] ^= previous ^ uint8_t(*key >> (8 * (i % kAuthStreamKeyBytes)));
        previous = bytes[i];
    }
    *key += uint64_t(length);
}

void authStreamDecipher(uint8_t* bytes, int length, uint64_t* key) {
    uint8_t previous = 0;
    for (int i = 0; i < length; ++i) {
        uint8_t cipher = bytes[i];
        bytes[i] ^= previous ^ uint8_t(*key >> (8 * (i % kAuthStreamKeyBytes)));
        previous = cipher;
    }
    *key += uint64_t(length);
}

void authBlockKeyInit(BlowfishKey* key) {
    const char* text = authProtocolConfig()->blockKey;
    blowfishInit(int(std::strlen(text)) + 1, key, reinterpret_cast<const uint8_t*>(text));
}

int authBlockSeal(uint8_t* payload, int length, int capacity, const BlowfishKey* key) {
    if (length < 0) return -1;
    const int filled = (length + 7) / 8 * 8;
    const int sealed = filled + 8;
    if (sealed > capacity) return -1;
    std::memset(payload + length, 0, size_t(sealed - length));
    storeLe32(payload + filled, xorOfWords(payload, filled));
    blowfishEncrypt(size_t(sealed), payload, key);
    return sealed;
}

bool authBlockOpen(uint8_t* payload, int length, const BlowfishKey* key) {
    if (length < 8 || length % 8) return false;
    blowfishDecrypt(size_t(length), payload, key);
    return xorOfWords(payload, length - 8) == loadLe32(payload + length - 8);
}

void authScramblePassword(const char* password, uint8_t out[kAuthScrambleBytes]) {
    const AuthProtocolConfig* config = authProtocolConfig();
    std::memset(out, 0, kAuthScrambleBytes);
    if (password) std::memcpy(out, password, strnlen(password, kAuthScrambleBytes));
    uint8_t keyBytes[kAuthScrambleBytes];
    for (int w = 0; w < kAuthScrambleWords; ++w) {
        storeLe32(keyBytes + 4 * w, loadLe32(out + 4 * w) * config->scrambleMultipliers[w] +
                                        config->scrambleAddends[w]);
    }
    uint8_t x = 0;
    for (int i = 0; i < kAuthScrambleBytes; ++i) {
        x ^= keyBytes[i] ^ out[i];
        out[i] = x ? x : config->scrambleFill;
    }
    authWipe(keyBytes, sizeof keyBytes);
}

void authWipe(void* bytes, size_t length) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
    while (length--)
        *p++ = 0;
}
