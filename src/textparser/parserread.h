// Value readers of the text form that the token types' parse operations use: the next value of
// a field line, number and address conversions that must consume the whole token, and the
// raw-data decoder. Every reported problem is a data-file error naming the file and line, and
// sets the parse error flag.
#pragma once

#include <cstdint>

#include "textparser/textparser.h"

struct FunctionCallNode;
struct Tokenizer;

// ---- Records ----
// A record in text: its keyword (read by the enclosing table, or implied at the top of a file),
// the STRUCTPARAM rows' values on the same line, then for a multi-line record the START row's
// name ("{"), one line per field and the END row's name ("}"); a record whose END row is named
// "\n" is that one line. Every problem is reported with its file and line and reading goes on.

// Reads one record of table into rec, which the caller has initialised. Keywords match the
// first row of that name without regard to case (never the table's info row). A keyword no row
// matches goes to callback, which consumes or skips it and answers 0 to stop; without one it
// ends the record, unread. True when no error was reported on the record's field lines (the
// parse error flag is set again when false, so that an enclosing reader sees it). A missing
// END keyword ends the record with the input, silently.
bool ParserReadTokenizer(Tokenizer* tokenizer, const ParseTableRow* table, void* rec,
                         ParserUnknownTokenFn callback);
// ParserReadTokenizer over a string tokenizer, unknown keywords reported and skipped. False for
// a null text (silently) and an empty one (which the tokenizer refuses with its error). While
// it runs, data-file errors do not look up who last changed a file (the text is not one).
bool ParserReadText(const char* text, const ParseTableRow* table, void* rec);
// The same for the first "<&" ... "&>" at or after *cursor, unescaped; the cursor then moves
// past "&>". False, the cursor unmoved, when either is missing or the escaped text is empty.
bool ParserReadTextEscaped(const char** cursor, const ParseTableRow* table, void* rec);

// One field through the row's walker (parse), with the row's static-define list translating
// value tokens meanwhile. Non-zero when the row ended the record (the END row).
int parserReadField(Tokenizer* tokenizer, const ParseTableRow* table, int row, void* rec,
                    ParserUnknownTokenFn callback);
// Expects the end of the current line (or of the input). Anything else is reported as "Parser:
// extra parameter value %s in %s\n", the rest of the line skipped and the parse error flag set.
void parserEndFieldLine(Tokenizer* tokenizer);

// A function-call tree from the rest of the line, appended to *nodes: each part becomes a node,
// "(" reads the children of the node before it up to the matching ")", a ")" ends its level.
// "(" with no node before it on its level: "Parser: open paren without function name in %s\n",
// the rest of the line skipped, false.
bool parserReadFunctionCall(Tokenizer* tokenizer, FunctionCallNode*** nodes);
// Calls nest at most this deep; deeper ones are reported and the rest of the line is skipped.
inline constexpr int kFunctionCallDepthMax = 256;

// Readers of records kept in memory rather than in files (text in a string, bin images) turn
// off the version-control lookup of data-file errors between these two; they nest.
void parserNoFileLookupsBegin();
void parserNoFileLookupsEnd();

// ---- Values ----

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
