// Value readers of the text form that the token types' parse operations use: the next value of
// a field line, number and address conversions that must consume the whole token, and the
// raw-data decoder. Every reported problem is a data-file error naming the file and line, and
// sets the parse error flag.
#pragma once

#include <cstdint>

struct Tokenizer;

// The next token of the current field line, consumed; at the end of the line or of the input
// "Parser: missing parameter value in %s, line %i\n" and null.
const char* parserNextValue(Tokenizer* tokenizer);
// True when the current line still holds a token (nothing is consumed).
bool parserLineHasValue(Tokenizer* tokenizer);
// Consumes the tokens up to, not including, the end of the line.
void parserSkipLine(Tokenizer* tokenizer);

// Decimal conversions accepted only when they consume the whole text without overflow of the
// 32-bit (or 64-bit) range; otherwise "Parser: got %s, expected integer value in %s\n" (or
// "... expected float value ...") and the value the conversion produced.
int parserParseInt(Tokenizer* tokenizer, const char* text);
uint32_t parserParseUInt(Tokenizer* tokenizer, const char* text);
int64_t parserParseInt64(Tokenizer* tokenizer, const char* text);
double parserParseFloat(Tokenizer* tokenizer, const char* text);
// A dotted address or a host name; 0 is accepted only for "0.0.0.0", else "Parser: got %s,
// expected IP String in the form of x.x.x.x in %s\n".
uint32_t parserParseIP(const char* text, Tokenizer* tokenizer);

// Decodes a raw-data token (parserEncodeRaw's form) into exactly count bytes of dest. Tolerant
// mode zero-fills after a short full word and ignores a short last word or characters left
// over; strict mode reports them. False after any reported problem.
bool parserDecodeRaw(void* dest, Tokenizer* tokenizer, const char* token, int count, bool tolerant);
