// Data only this user can recover on this machine: authenticated encryption (AES-256 in GCM
// mode) under the per-user secret key of the settings folder, written as hexadecimal digits.
// It keeps a stored secret from other users, from a copy of the file alone and from edits; it
// does not keep it from programs running as the same user, who can read the key too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint8_t kUserProtectVersion = 1;
inline constexpr std::size_t kUserProtectNonceBytes = 12;
inline constexpr std::size_t kUserProtectTagBytes = 16;
// The version byte, the nonce and the tag around the ciphertext.
inline constexpr std::size_t kUserProtectOverheadBytes = 1 + kUserProtectNonceBytes + kUserProtectTagBytes;

// The protected form of the bytes, lower-case hexadecimal: the version byte, a random nonce,
// the ciphertext (as long as the bytes) and the tag. The purpose text is bound in: only the same
// purpose unprotects it. False when no key can be had.
bool userProtectHex(const void* bytes, std::size_t size, const char* purpose, std::string* hexOut);
// The bytes back into out (at most outSize); their count, or -1 when the text is not a
// protected block of this user for this purpose (not hexadecimal, too short or too long, another
// version, another key, changed) or does not fit.
int userUnprotectHex(const char* hex, const char* purpose, void* out, std::size_t outSize);
// Whether the text has the shape of a protected block (hexadecimal of the current version, long
// enough), whether or not this user can unprotect it.
bool userProtectedForm(const char* hex);
