// The user's private files in the settings folder: the per-user secret key that protects what
// the client stores for the user alone, and small files only the user may read (mode 0600 in a
// folder of mode 0700), replaced whole so that a crash leaves the old or the new contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kUserSecretKeyBytes = 32;
inline constexpr char kUserSecretKeyFile[] = "user.key";
inline constexpr std::size_t kUserPrivateFileMax = 1 << 20;

// The key of this user: read from the key file of the settings folder, made there from the
// system's random source on first use. A key file that others may read, that belongs to
// another user or is not a plain file is not trusted: a new key replaces it (what the old one
// protected can no longer be recovered). False when no key can be had.
bool userSecretKey(uint8_t out[kUserSecretKeyBytes]);

// The settings folder's file of that name (no folders in the name). Write: the folder is made
// when missing, the file written with mode 0600 and put in place at once; with wipeOld the
// earlier contents are overwritten with zeros where they lie before the new file replaces them.
bool userPrivateFileWrite(const char* name, const void* bytes, std::size_t size, bool wipeOld);
// Read: false when the file is missing, is not a plain file of this user, or is larger than
// kUserPrivateFileMax.
bool userPrivateFileRead(const char* name, std::string* out);
// The full path of the file (for messages and tests); "" without a settings folder.
std::string userPrivateFilePath(const char* name);
