// Process-wide name registries: the string cache (one shared copy of every name) and the
// indexed name list (names numbered from 1 in registration order, or alphabetically on request).
// Both may be used from any thread.
#pragma once

inline constexpr int kStringCacheDefaultSize = 4096;
inline constexpr int kStringIndexTableSize = 4096;

// Creates the cache with that many slots, or grows an existing one to at least that many.
void stringCacheInit(int size);
// The cache's one copy of text; texts that differ only in ASCII case share the copy made from
// the first of them. Null for null.
const char* stringCacheAdd(const char* text);
const char* stringCacheAddOrNull(const char* text);
// The cache's copy, or null when the text was never added.
const char* stringCacheFind(const char* text);

// The pointer first registered for the name (compared without regard to case). Names are not
// copied: they must outlive the list. Null for null.
const char* stringIndexAdd(const char* name);
int stringIndexFind(const char* name);  // its index, 0 when not registered
const char* stringIndexGet(int index);  // null outside 1..count
int stringIndexCount();
// Renumbers the names in case-insensitive alphabetical order, so that every client that
// registered the same names agrees on their indices.
void stringIndexSort();
