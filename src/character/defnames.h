// Names of a definition set's binary cache and shared-memory block, made from its definition
// path.
#pragma once

#include <cstddef>

struct ParseTableRow;

inline constexpr int kDefBinNameSize = 1024;
inline constexpr int kDefSharedNameSize = 1023;

// The part after the last "/" (or, without one, after the last "\"), cut at its last ".",
// followed by ".bin": "defs/visionPhases.def" gives "visionPhases.bin". One static buffer,
// overwritten by the next call.
const char* makeBinName(const char* path);
// "DEFS_" followed by a binary-cache name, in one static buffer overwritten by the next call.
const char* makeSharedName(const char* binName);

// Loads one definition file into root through its binary cache and the shared block named
// after it, with no defines and no callbacks. A failed load has reported and leaves root empty.
bool loadDefsShared(const char* path, const ParseTableRow* table, void* root, size_t rootSize);
