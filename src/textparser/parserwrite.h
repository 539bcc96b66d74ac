// Value writers of the text form that the token types' writetext and the element walkers use:
// lines with tab indentation and CRLF ends, quoted and escaped texts, numbers that name a
// define, and raw bytes as one token. The tokenizer reads every form written here.
#pragma once

#include <cstdint>

struct FileWrapper;
struct StaticDefine;

// indent tab characters (none for 0 or less), the text, and CRLF when endLine is set.
void parserWriteLine(int indent, FileWrapper* out, const char* text, bool endLine);
// The text as it is (null writes nothing).
void parserWriteRawText(FileWrapper* out, const char* text);
// CRLF.
void parserEndLine(FileWrapper* out);

// A text value: a text holding a line feed, a carriage return or a double quote in the escaped
// form ("<&" ... "&>"); one that is empty, holds a blank, comma or tab, or starts with '#', '/'
// or '<' between double quotes; any other bare. Null is written as the empty text.
void parserWriteString(FileWrapper* out, const char* text);

// Numbers whose text names a define of the list (reverse lookup) are written as its name.
void parserWriteInt(FileWrapper* out, int value, const StaticDefine* defines);        // "%i"
void parserWriteInt64(FileWrapper* out, int64_t value, const StaticDefine* defines);  // decimal
void parserWriteUInt(FileWrapper* out, uint32_t value, const StaticDefine* defines);  // "%u"
void parserWriteFloat(FileWrapper* out, float value, const StaticDefine* defines);    // "%.4g"

// "U", then each 4-byte little-endian word of the bytes (the last possibly shorter, n bytes):
// 'z' for a zero word, else min(5, n + 1) base-85 digits, least significant first, each the
// character 121 - digit with ',' written as '$'. One token with no separators.
void parserEncodeRaw(int count, FileWrapper* out, const void* bytes);
