// Value writers of the text form that the token types' writetext and the element walkers use:
// lines with tab indentation and CRLF ends, quoted and escaped texts, numbers that name a
// define, and raw bytes as one token. The tokenizer reads every form written here.
#pragma once

#include <cstdint>

struct FileWrapper;
struct FunctionCallNode;
struct ParseTableRow;
struct StaticDefine;

// ---- Records ----
// The text form the record reader reads back into an equal record: the STRUCTPARAM rows'
// values on the keyword line the caller wrote, then with a START row "{" at indent tabs, one
// line per field at indent + 1 tabs, the END row's name at indent tabs and an empty line (a
// one-line record, END named "\n", stops after its keyword line's values). Lines end in CRLF.

// Writes rec at nesting depth indent (-1 for the top level of a file or string). Rows that are
// REDUNDANTNAME, or fail the masks, are left out: a non-zero include mask must share a bit with
// the row's type word, a non-zero exclude mask none. 1.
int ParserWriteText(FileWrapper* out, const ParseTableRow* table, const void* rec, int indent,
                    uint32_t includeMask, uint32_t excludeMask);
// The record at the top level as the whole file at path: made in memory, then put in place of
// the old file only once complete. 0 when the file could not be written (the old one stays).
int ParserWriteTextFile(const char* path, const ParseTableRow* table, const void* rec);
// The record's text at the top level appended to the EString. 1.
int ParserWriteTextString(char** string, const ParseTableRow* table, const void* rec);
// The same text as one escaped token ("<&" ... "&>"), which ParserReadTextEscaped reads. 1.
int ParserWriteTextEscaped(char** string, const ParseTableRow* table, const void* rec);

// ---- Values ----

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

// The nodes of one level separated by ", " (a node without text is left out with its
// children); a node's text as a text value, quoted also when it holds a parenthesis; children
// between "( " and " )".
void parserWriteFunctionCall(FileWrapper* out, FunctionCallNode* const* nodes);
