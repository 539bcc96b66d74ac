// UTF-8 to UTF-16 for the font engine: invalid bytes become U+FFFD and the text is reported once
// per call site; surrogate pairs decode to one 32-bit code point for glyph lookups.
#pragma once

#include <cstdint>
#include <string>

// Converts length bytes (-1: up to the terminator). Returns false when bytes were replaced.
bool ttUtf8ToUtf16(const char* text, int length, std::u16string* out);
// The code point at text[*i] (a surrogate pair counts as one), advancing *i; 0xFFFD for a lone
// surrogate.
uint32_t ttUtf16Next(const char16_t* text, int length, int* i);
// Length of a terminated UTF-16 string.
int ttUtf16Length(const char16_t* text);
