// Names of system objects (lock files, shared memory) made from any text, so that no text can
// reach outside the objects' folder or collide with another after case or separator changes.
#pragma once

#include <cstddef>
#include <string>

// Letters, digits, '_' and '-' stay as they are; every other byte is written as %XX. A result
// longer than kSafeNameMax keeps its first kSafeNameKeep characters and ends with '~' and a
// 64-bit hash of the whole text in hexadecimal.
inline constexpr std::size_t kSafeNameMax = 200;
inline constexpr std::size_t kSafeNameKeep = 150;
std::string safeNameFor(const char* text);
