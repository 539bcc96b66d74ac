// Text utilities: file-pattern and wildcard matching under the path rule, path rewriting,
// unescaping, readable sizes and times, string edits, base64 and hexadecimal, zipped strings,
// a stable insertion sort and a bisection search.
#pragma once

#include <cstddef>
#include <cstdint>

// Path rule of every matcher here: '/' equals '\', and ASCII letters match without case.
//
// Results said to lie in "a buffer of the calling thread" stay valid until the next call of the
// same function on that thread; callers copy what they keep.

inline constexpr int kFileSpecMatchedPartSize = 260;
inline constexpr int kStripPathBufferSize = 512;
inline constexpr int kBytesToStringBuffers = 10;
inline constexpr int kBytesToStringSize = 30;
inline constexpr int kUnescapeBufferMin = 256;
// zlib level of zipped blocks and zipped escaped strings.
inline constexpr int kZipLevel = 5;

// ---- Matching ----

// filePattern holds at most one '*' (a second one is reported once per run and taken literally
// as part of the suffix). The name must begin with the part before it and end with the part
// after it; what lies between is kept as the matched part. A pattern without '*' must equal the
// name. A name starting with '/' or '\' loses that character when the pattern does not.
bool fileSpecMatch(const char* filePattern, const char* name);
// The part of the name that the '*' of the last successful fileSpecMatch covered.
const char* fileSpecMatchedPart();
bool fileSpecEqual(const char* name, const char* filePattern);
// Every '*' matches any run of characters; the whole text must match.
bool wildcardMatch(const char* pattern, const char* text);
// A pattern without '*' matches every text that starts with it.
bool wildcardMatchPrefix(const char* pattern, const char* text);

// ASCII case ignored; false when either is null.
bool strStartsWith(const char* prefix, const char* text);
bool strEndsWith(const char* suffix, const char* text);
// Every character an ASCII letter / decimal digit; "" counts, null does not.
bool strIsAlpha(const char* text);
bool strIsNumeric(const char* text);
bool isAlnumAscii(int c);
// True when the text holds a character that the escapes change (tab, LF, CR, '"', '$', '%',
// '\'' or '\').
bool strNeedsEscaping(const char* text);
// -1, 0 or 1: 4-byte words compared as little-endian numbers, then the tail byte by byte.
int memCompare(size_t n, const void* a, const void* b);

// ---- Paths ----

// The path upper-cased with '\' turned into '/' and doubled slashes collapsed, cut after the
// first occurrence of the anchor (such as "/FX/"), or else after the anchor's own text without
// its leading '/' when the path starts with that. *anchorLength caches strlen(anchor) (0: not
// yet known). Returns out.
char* stripPathBefore(char* out, int* anchorLength, int size, const char* path, const char* anchor);
// stripPathBefore with "/FX/" and "/SEQUENCERS/", leading '/' dropped.
char* stripPathBeforeFx(const char* path, char* out, int size);
char* stripPathBeforeSequencers(const char* path, char* out, int size);
// The extension (from the last '.' after every slash) replaced by newExt (".texture"). out may
// be path.
char* changeFileExt(const char* path, char* out, const char* newExt, int size);
void changeFileExtToTexture(char** handle);
// The first "/data/" (any case) becomes "/src/", in place.
char* dataPathToSrcPath(char* path, int size);

// ---- Escapes ----

// Decodes the escapes of escapeStringLen into out (which holds strlen(text) + 1 bytes). An
// unknown escape is reported and kept with its backslash; a backslash at the end ends the
// text. The decoded length (zeros count) goes to *length when asked for. Returns out.
char* unescapeString(char* out, const char* text, int* length);
// Into a growable string, whose length is the decoded length; returns it.
int unescapeStringInto(char** handle, const char* text);
// Into a buffer of the calling thread; null (length 0) for a null text.
const char* unescapeStringTemp(const char* text, int* length);
// As unescapeStringTemp, but null for an empty text too.
const char* unescapeStringTempOrNull(const char* text, int* length);
// escapeString cut to at most maximum - 1 characters, never inside an escape pair.
const char* escapeStringTruncated(const char* text, int maximum);

// ---- Readable numbers and times ----

// Decimal with ',' between groups of three digits; ten rotating buffers of the calling thread.
const char* bytesToString(int64_t value);
// "1023B", "1.4K", "196K", "12.0M", ...: the size in tenths of its unit.
char* friendlyBytes(char* out, int size, int64_t value);
// "M:SS" below an hour, "H:MM:SS" from there.
char* secondsToString(int seconds, char* out, int size);
// "Today, HH:MM:SS", "N day(s) ago, HH:MM:SS" within the last 6 days of the same year, else
// "YYYY MM/DD HH:MM:SS"; "INVALID" when the time cannot be converted. Now is the game clock.
char* timeToFriendlyString(int64_t unixSeconds, char* out, int size);
// Stored file times compare equal across a daylight-saving change once shifted by an hour for
// each side that is out of daylight saving.
int64_t timeLocalToDstAdjusted(int64_t unixSeconds);
int64_t timeDstAdjustedToLocal(int64_t unixSeconds);

// ---- Edits ----

char* strTrimSpaces(char* text);           // leading and trailing ' '
char* strTrimSpacesIfAny(char* text);      // only when the text holds something else
// The text with the insertion placed before position (a pointer into text), in a buffer of the
// calling thread; null when any argument is null or position lies outside the text.
const char* strInsertAt(const char* text, const char* position, const char* insertion);
// The text with the insertion after every c, in a buffer of the calling thread.
const char* strInsertAfterEachChar(const char* text, const char* insertion, char c);
// A new growable string (the caller's) with every occurrence of what, found without case,
// replaced by with.
char* strReplaceAllNoCase(const char* text, const char* what, const char* with);
char* strReplaceChar(char* text, char from, char to);
const char* strReplaceCharTemp(const char* text, char from, char to);   // calling thread's buffer
const char* strRemoveCharTemp(const char* text, char c);                // the same buffer
char* strSpacesToUnderscores(char* text);       // blanks and tabs become '_'
// strSpacesToUnderscores, then the text cut at its first CR or LF.
char* strSpacesToUnderscoresFirstLine(char* text);
int toUpperAscii(int c);
// "name9" -> "name10", "name" -> "name1", kept within maxLength characters (text holds
// maxLength + 1 bytes).
char* strIncrementSuffix(char* text, int maxLength);
// strcpy that may copy towards the front of the same buffer.
char* strCopyForward(char* out, const char* text);
// At most size - 1 characters, always terminated.
char* strncpyTerminated(const char* text, int size, char* out);
// Copies the text and its NUL to *buffer when size bytes hold them, moves *buffer past the copy
// and answers the copy; null when it does not fit.
char* strdupToBuffer(char** buffer, int size, const char* text);
void memSwap(void* a, void* b, size_t n);

// ---- Encodings ----

// Standard base64 with '=' padding into *buffer (reallocated), terminated; returns *buffer.
char* base64Encode(const void* bytes, char** buffer, int n);
// Decodes up to the first '=' or other character outside the alphabet into *buffer
// (reallocated); the length goes to *length when asked for. Returns *buffer.
uint8_t* base64Decode(uint8_t** buffer, int* length, const char* text);
// 8 x n upper-case hexadecimal digits; a new text the caller frees.
char* hexStringFromWords(const uint32_t* words, int n);
// n words from consecutive groups of 8 hexadecimal digits (0 where a group is missing or not
// hexadecimal); a new array the caller frees.
uint32_t* hexWordsFromString(const char* text, int n);
// The zlib stream of the bytes at kZipLevel; a new buffer the caller frees (null for n < 0).
void* zipData(int n, const void* bytes, int* length);
// Escaped text of the u32 length of text with its NUL (little-endian) followed by the zlib
// stream of the text with its NUL, in escapeStringLen's buffer of the calling thread.
const char* zipStringEscaped(const char* text);
// The text zipStringEscaped made, in a buffer of the calling thread; "" for null, empty or
// damaged input.
const char* unzipEscapedString(const char* text);

// ---- Sorting and searching over pointer-sized elements ----

// compare gets pointers to two elements.
using IsortCompare = int (*)(const void* a, const void* b, void* context);
// Stable: an element moves left while compare(previous, element) is positive.
void isortContext(void** array, int count, void* context, IsortCompare compare);
// compare gets the key and a pointer to an element.
using BsearchCompare = int (*)(const void* key, const void* element);
// The index of an element equal to the key, else where the key would be inserted.
int bsearchIndex(const void* key, void* const* array, int count, BsearchCompare compare);
