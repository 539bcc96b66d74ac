// The text tokenizer every data file is read with: a fixed window over a file or a string,
// include directives, comments, quoted, multi-line and escaped strings, define substitution and
// line-aware peeks.
#pragma once

#include "core/arrayold.h"

#include <cstdint>

struct StaticDefine;
struct Tokenizer;

// Source text in view at once. Tokens are cut in place inside it.
inline constexpr int kTokenizerWindowSize = 24000;
// A string source copies at most this much a refill (one byte less than a file read).
inline constexpr int kTokenizerStringCopyMax = 23999;
// A single token longer than the window (a long text value, a large raw block) doubles the
// window until it fits, up to this size; a longer one is reported as too long.
inline constexpr int kTokenizerWindowMax = 8 << 20;
// A scan that starts past this index moves the window first, so that at least 302 bytes of a
// token are in view.
inline constexpr int kTokenizerScanLimit = 23698;
// Quoted strings and comments starting past this index, and multi-line and escaped strings
// starting past the second, move the window to their start: each then has 12,000 bytes in view.
inline constexpr int kTokenizerQuotedLimit = 11998;
inline constexpr int kTokenizerLongStringLimit = 11996;
inline constexpr int kTokenizerPathMax = 259;
inline constexpr int kTokenizerLocationSize = 272;
// Includes deeper than this are refused: a file that includes itself would otherwise hold one
// open file per level until the process runs out of them.
inline constexpr int kTokenizerIncludeDepthMax = 64;
// And a tokenizer follows at most this many include directives: a file that includes itself
// twice would otherwise be read 2^64 times within the depth limit.
inline constexpr int kTokenizerIncludeCountMax = 4096;

// The end-of-line token. Readers compare the pointer they get with it.
extern const char kTokenizerEndOfLine[];

// Value text of a define name in the load's define context, or null when it defines none.
using TokenizerDefineLookup = const char* (*)(const void* context, const char* name);

// A tokenizer over a file opened through the file layer (a game path or a disk path). Null when
// it cannot be opened ("couldn't open", verbose output only), is empty (a data-file error unless
// quiet) or is UTF-16 (a data-file error).
Tokenizer* tokenizerCreateFile(const char* path, bool quiet);
// A tokenizer over text that must outlive it (length -1: measured). Null, with an error, for a
// null or empty text.
Tokenizer* TokenizerCreateString(const char* text, int length);
void tokenizerDestroy(Tokenizer* tokenizer);

// The current token without consuming it; kTokenizerEndOfLine for a line break passed since the
// last consumed token when line breaks are not ignored; null at the end of all input. The
// pointer stays valid until the next call that may move the window.
const char* tokenizerPeek(Tokenizer* tokenizer, bool ignoreLineBreaks);
// As tokenizerPeek, and consumes what it returns (an end-of-line token leaves the following
// token current).
const char* tokenizerGet(Tokenizer* tokenizer, bool ignoreLineBreaks);
// The current plain token split at parentheses, for function-call values: "(" or ")" alone,
// else the text up to the next parenthesis or the token's end; *length gets the part's length.
// Strings are never split. The parts are not terminated.
const char* tokenizerPeekPart(Tokenizer* tokenizer, int* length);
// As tokenizerPeekPart; moves on to the next part, or consumes the token (line-aware) with its
// last part.
const char* tokenizerGetPart(Tokenizer* tokenizer, int* length);
// True when the current token is a quoted, multi-line or escaped string: its text is never a
// parenthesis of a function call, whatever it holds.
bool tokenizerCurrentIsString(Tokenizer* tokenizer);

// Path of the current source ("" for a string).
const char* tokenizerFileName(const Tokenizer* tokenizer);
// "path, line n" of the token line, in one buffer shared by every tokenizer.
const char* tokenizerLocation(const Tokenizer* tokenizer);
// The token line: the line of the last token consumed (1 before the first), so that a token
// peeked on the next line does not move it. And whether the current source is a file rather
// than a string (records read from text take their line only from files).
int tokenizerLine(const Tokenizer* tokenizer);
bool tokenizerReadsFile(const Tokenizer* tokenizer);

// The load's define context, searched first for every plain token (null lookup: none).
void tokenizerSetDefineContext(Tokenizer* tokenizer, TokenizerDefineLookup lookup, const void* context);
// The static-define list of the field being read, searched after the define context (null: none).
void tokenizerSetStaticDefines(Tokenizer* tokenizer, const StaticDefine* list);
// The list every file source that opens is added to from now on (null: none); process-wide.
void tokenizerSetFileList(FileList* list);

// The escaped-string form: "<&", the text with LF as \n, CR as \r and '&', '>' and '\' behind a
// backslash, then "&>". out holds 2 x strlen(text) + 5 bytes. Answers the length written.
int tokenizerEscape(char* out, const char* text);
// The reverse, up to "&>" or the end; "<&" is dropped. out holds strlen(escaped) + 1 bytes.
// Answers the length written.
int tokenizerUnescape(char* out, const char* escaped);

// The standard handler of a keyword no row knows: consumes it, reports it with its place, sets
// the parse error flag and answers 1 (reading goes on).
int parserUnrecognizedToken(Tokenizer* tokenizer);

// The parse error flag, shared by the tokenizer, the record reader and the value readers of one
// parse: every reported lexical or value error sets it.
void parserSetErrorFlag();
void parserClearErrorFlag();
bool parserErrorFlag();
