// Per-user protection of stored secrets.
#include "net/userprotect.h"

#include "platform/userdata.h"

#include <cryptopp/aes.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>

#include <cstring>
#include <vector>

namespace {

// The key scrubbed however the call ends.
struct UserKey {
    uint8_t bytes[kUserSecretKeyBytes];
    bool ok;
    // Members are initialised in declaration order: bytes is zeroed, then userSecretKey fills it.
    // Moving ok above bytes would let the zeroing wipe the key.
    UserKey() : bytes{}, ok(userSecretKey(bytes)) {}
    // explicit_bzero is not dropped by the optimiser, as a plain memset of a dying object may be.
    ~UserKey() { explicit_bzero(bytes, sizeof bytes); }
    UserKey(const UserKey&) = delete;
    UserKey& operator=(const UserKey&) = delete;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An empty text decodes to an empty block, so callers test the size before reading block[0]. On a
// bad digit, out is already resized and perhaps partly filled. Example: "1f" gives 1 << 4 | 15 =
// 31.
bool decodeHex(const char* hex, std::vector<uint8_t>* out) {
    const size_t length = std::strlen(hex);
    if (length % 2) return false;
    out->resize(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        (*out)[i / 2] = uint8_t(high << 4 | low);
    }
    return true;
}

const uint8_t* purposeBytes(const char* purpose) {
    return reinterpret_cast<const uint8_t*>(purpose ? purpose : "");
}

size_t purposeLength(const char* purpose) {
    return purpose ? std::strlen(purpose) : 0;
}

}  // namespace

bool userProtectHex(const void* bytes, size_t size, const char* purpose, std::string* hexOut) {
    UserKey key;
    if (!key.ok) return false;
    // Laid out as version, nonce, ciphertext, tag. A 5-byte secret makes 29 + 5 = 34 bytes, which
    // become 68 digits.
    std::vector<uint8_t> block(kUserProtectOverheadBytes + size);
    block[0] = kUserProtectVersion;
    uint8_t* nonce = block.data() + 1;
    CryptoPP::AutoSeededRandomPool rng;
    // GCM must not see a nonce twice under one key, and the same user key serves many calls, so
    // each call draws a fresh random one. Protecting the same secret again therefore gives a
    // different text.
    rng.GenerateBlock(nonce, kUserProtectNonceBytes);
    CryptoPP::GCM<CryptoPP::AES>::Encryption gcm;
    gcm.SetKeyWithIV(key.bytes, sizeof key.bytes, nonce, kUserProtectNonceBytes);
    uint8_t* cipher = nonce + kUserProtectNonceBytes;
    gcm.EncryptAndAuthenticate(cipher, cipher + size, kUserProtectTagBytes, nonce, int(kUserProtectNonceBytes),
                               purposeBytes(purpose), purposeLength(purpose), static_cast<const uint8_t*>(bytes),
                               size);
    static const char kDigits[] = "0123456789abcdef";
    hexOut->clear();
    hexOut->reserve(block.size() * 2);
    for (uint8_t b : block) {
        hexOut->push_back(kDigits[b >> 4]);
        hexOut->push_back(kDigits[b & 0xF]);
    }
    return true;
}

bool userProtectedForm(const char* hex) {
    std::vector<uint8_t> block;
    return hex && decodeHex(hex, &block) && block.size() >= kUserProtectOverheadBytes && block[0] == kUserProtectVersion;
}

int userUnprotectHex(const char* hex, const char* purpose, void* out, size_t outSize) {
    std::vector<uint8_t> block;
    if (!hex || !decodeHex(hex, &block) || block.size() < kUserProtectOverheadBytes ||
        block[0] != kUserProtectVersion)
        return -1;
    // The length test above keeps this unsigned subtraction from wrapping.
    const size_t size = block.size() - kUserProtectOverheadBytes;
    if (size > outSize) return -1;
    UserKey key;
    if (!key.ok) return -1;
    const uint8_t* nonce = block.data() + 1;
    const uint8_t* cipher = nonce + kUserProtectNonceBytes;
    CryptoPP::GCM<CryptoPP::AES>::Decryption gcm;
    gcm.SetKeyWithIV(key.bytes, sizeof key.bytes, nonce, kUserProtectNonceBytes);
    // Decrypted aside, so that out is written only once the tag has verified; on failure the
    // caller's buffer is untouched.
    std::vector<uint8_t> plain(size);
    const bool ok = gcm.DecryptAndVerify(plain.data(), cipher + size, kUserProtectTagBytes, nonce,
                                         int(kUserProtectNonceBytes), purposeBytes(purpose), purposeLength(purpose),
                                         cipher, size);
    // An empty secret is a valid block: it returns 0, not -1, and skips the copy because
    // plain.data() may be null.
    if (ok && size) std::memcpy(out, plain.data(), size);
    if (!plain.empty()) explicit_bzero(plain.data(), plain.size());
    return ok ? int(size) : -1;
}
