// Jenkins lookup2 hashes over bytes and 32-bit words, with the program's seed and case folding.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kHashSeed = 0xFACEFACE;

// lookup2's byte hash with seed as the initial value.
uint32_t hashJenkinsSeeded(uint32_t seed, const void* bytes, size_t length);
// lookup2's byte hash with the initial value 0xFACEFACE over every byte OR 0x20 (ASCII letters
// of either case hash the same).
uint32_t hashJenkins(const void* bytes, size_t length);
// lookup2's word hash over count 32-bit words.
uint32_t hashJenkinsWords(uint32_t seed, const uint32_t* words, size_t count);

// Case-sensitive: hashJenkinsSeeded(0xFACEFACE, text); otherwise hashJenkins(text).
uint32_t hashString(const char* text, bool caseSensitive);
uint32_t hashStringNoCase(const char* text);
uint32_t hashBytes(size_t length, const void* bytes, uint32_t seed);
