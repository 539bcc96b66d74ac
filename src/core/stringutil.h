// UTF-8 and UTF-16 conversions and walking, hexadecimal text, and the checks of player-chosen names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions. Text that is not well formed converts with U+FFFD in place of each bad unit.
// A conversion that does not fit its output is reported ("%s, %s, %i: %s") and yields 0.
// With no output or no room: the units needed (terminator not counted). Otherwise: the units
// written, terminated (terminator not counted).
int utf8ToWide(int room, const char* text, char16_t* out);
int wideToUtf8(int room, const char16_t* text, char* out);
// The calling thread's own conversion buffer, holding the text (empty for null or "").
char16_t* utf8ToWideTemp(const char* text);
// The UTF-16 unit of the first character (its lead surrogate beyond U+FFFF); 0 for null or "".
char16_t utf8FirstCharToWide(const char* text);
// Into a 4,096-byte buffer of the calling thread that the next call overwrites.
char* wideToUtf8Static(const char16_t* text, int* length);
char* wideCharToUtf8Static(char16_t unit);
// Growable-string forms: the UTF-8 text of a wide text, and a UTF-16 buffer (size = 2 x units).
void estrFromWide(char** handle, const char16_t* text);
void estrToWide(char** handle, const char* text);

// UTF-8 walking; none of it steps past a terminator, whatever the lead bytes announce.
int utf8CharLength(const char* p);
const char* utf8Next(const char* p);
char* utf8Next(char* p);
const char* utf8Advance(const char* text, int n);  // null when the terminator comes first
char* utf8Advance(char* text, int n);
int utf8StrLen(const char* text);
bool utf8IsValid(const char* text);  // null counts as valid
// Removes the characters with index from up to (not including) to.
void utf8RemoveChars(int from, char* text, int to);
int utf16CharUnits(const char16_t* p);
int utf16StrLen(const char16_t* text);

// A heap copy of the first n characters (all of them when n < 0, or when the text is shorter);
// null for a null text.
char* strDupN(int n, const char* text);
// The first occurrence of c within the first n bytes.
const char* strnchr(const char* text, char c, size_t n);
char* strnchr(char* text, char c, size_t n);
void strTrimTrailingBlanks(char* text);  // only ' '
// Turns every CR LF of the first length bytes into LF, in place, as a text-mode read on
// Windows does (a CR alone stays); answers the new length. Bytes after it are left as they were.
size_t strCrLfToLf(char* text, size_t length);
void estrRemoveQuotes(char** handle);
// Plain text made safe to paste into formatted (tag and entity) text: "%", "&", "<" and ">"
// become "&#37;", "&amp;", "&lt;" and "&gt;", so the text shows exactly as it came.
std::string strEscapeMarkup(std::string_view text);
// The same for a C string; null counts as "".
std::string strEscapeMarkup(const char* text);

// Two lower-case digits per byte, into a buffer of the calling thread reused by the next call.
const char* bytesToHexStr(int count, const void* bytes);
// Two digits a byte (an odd last digit is a high half), then a 0 byte; same buffer rules.
const unsigned char* hexStrToBytes(int length, const char* text);
char hexDigitChar(int value);

// Name alphabets: Latin is ASCII letters, digits, blank and ' - . ?; Korean is digits, blank,
// ' - . ? and the Hangul syllables and jamo.
bool nameHasExtendedChars(const char* text);
bool strHasInvalidKoreanNameChars(const char* text);
void strStripInvalidNameChars(char* text);
void strStripInvalidKoreanNameChars(char* text);
// More than one of ' - . ?, or exactly one of them alone.
bool nameHasBadPunctuation(const char* text);
bool isWhitespaceChar(int c);  // tab, LF, CR, blank
bool strHasOuterWhitespace(const char* text);

// The words of the named word group, ending with a null entry; null when there is no such group.
using StrWordGroupLookup = const char* const* (*)(const char* groupName);
// The game interface keeps the word groups and installs this; until then no group exists.
void strSetWordGroupLookup(StrWordGroupLookup lookup);
// True when the text begins (any case) with a word of the group "Base" followed by a blank.
bool strStartsWithBaseWord(const char* text);

// Numeric helpers kept with the string utilities.
bool vec3NearlyEqual(const float a[3], const float b[3]);  // squared distance <= 1e-32
bool vec3NearlyOne(const float v[3]);                     // within 0.001 squared of (1, 1, 1)
int asciiToUpper(int c);
// Truncation toward zero from the float's bits; exact below 2^24 in magnitude.
int floatTruncToInt(float f);
void copyMat4(float dst[4][3], const float src[4][3]);

// Copies at most room - 1 bytes of text into out (room > 0), always terminated, never splitting a
// UTF-8 character: a character that does not fit whole is left out with everything after it.
void utf8CopyWhole(char* out, size_t room, const char* text);
