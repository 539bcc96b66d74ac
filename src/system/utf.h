// Conversions between UTF-32, UTF-16 and UTF-8 over cursor ranges, resumable and damage-reporting.
#pragma once

#include <cstdint>

enum class UtfResult : int {
    Ok = 0,               // the whole source was converted
    SourceExhausted = 1,  // the source ends in the middle of a character
    TargetExhausted = 2,  // the next character does not fit
    SourceIllegal = 3,    // ill-formed sequence, lone surrogate (strict) or value above U+10FFFF
};

enum class UtfMode : int {
    Strict = 0,   // refuse lone surrogates and out-of-range values
    Lenient = 1,  // write U+FFFD in their place and go on
};

// Every routine converts from *source up to sourceEnd into *target up to targetEnd and leaves
// both cursors at the first unit not consumed and not written. When a character cannot be
// handled the source cursor rests at its start (an out-of-range UTF-32 value in strict
// conversion to UTF-16 is the one exception: it is skipped and the conversion goes on).
UtfResult convertUTF32toUTF16(const char32_t** source, const char32_t* sourceEnd, char16_t** target,
                              char16_t* targetEnd, UtfMode mode);
UtfResult convertUTF16toUTF32(const char16_t** source, const char16_t* sourceEnd, char32_t** target,
                              char32_t* targetEnd, UtfMode mode);
UtfResult convertUTF16toUTF8(const char16_t** source, const char16_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd);
UtfResult convertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd, char16_t** target,
                             char16_t* targetEnd);
UtfResult convertUTF32toUTF8(const char32_t** source, const char32_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, UtfMode mode);
UtfResult convertUTF8toUTF32(const uint8_t** source, const uint8_t* sourceEnd, char32_t** target,
                             char32_t* targetEnd, UtfMode mode);

// True when the length (1 to 4) bytes form exactly one well-formed UTF-8 character.
bool isLegalUTF8(int length, const uint8_t* bytes);
// True when the character starting at bytes is complete before end and well formed.
bool isLegalUTF8Sequence(const uint8_t* bytes, const uint8_t* end);

// Rewrites a wide text as UTF-8 over the start of its own buffer (size bytes), cut to size - 1
// bytes and terminated; a text that does not convert becomes empty. Always returns 1.
int utf16ToUtf8InPlace(char16_t* text, int size);
