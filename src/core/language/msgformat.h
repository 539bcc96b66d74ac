// Message formatting: a message key and its arguments become finished text, with parameters,
// attributes of typed parameters, conditionals and script variables substituted in its clauses.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/language/msgstore.h"

struct ArrayOld;
struct ScriptVarsTable;

// Message flags.
inline constexpr int MSPRINTF_SECOND_TEXT = 0x01;  // the second text instead of the text
inline constexpr int MSPRINTF_BY_TEXT = 0x02;      // find the key among the first texts; answer the key
inline constexpr int MSPRINTF_NO_PREFIX = 0x04;    // never try the store's prefix
inline constexpr int MSPRINTF_KEY_IS_TEXT = 0x08;  // a missing key is itself the text
inline constexpr int MSPRINTF_P_PREFIX = 0x10;     // "P_" instead of the store's prefix
inline constexpr int MSPRINTF_L_PREFIX = 0x20;     // "L_" first, then "P_"

inline constexpr int kMsRotatingBuffers = 15;
inline constexpr int kMsRotatingSlack = 10;        // bytes a rotating buffer keeps beyond its text
inline constexpr int kMsClauseMax = 1023;          // characters a clause may hold
inline constexpr int kMsClauseOutputSize = 16384;  // one clause's substitution
inline constexpr int kMsPrefixedKeySize = 16384;
inline constexpr int kMsMaxRecursionDepth = 5;     // script variables naming messages
inline constexpr int kMsParamDescriptionSize = 1024;
inline constexpr int kAttrCondScratchBytes = 1024;

// One declared parameter. Values travel separately, taken per call in declaration order.
struct MessageParamType {
    char* name;    // what clauses call it, compared without regard to case
    char* format;  // its printf format, e.g. "%d", "%3.1f", "%E"
    char type;     // the format's last ASCII letter, either case; 0 when it has none
};

// A parameter's value as read from the arguments by its kind.
struct MsgParamValue {
    const void* pointer;
    int64_t integer;
    double real;
};

// What a type handler is given for one clause.
struct AttrCondContext {
    MessageStore* store;
    const char* fileName;  // while loading; null when formatting
    int line;
    alignas(8) unsigned char scratch[kAttrCondScratchBytes];  // the object's attribute values
    MsgParamValue value;
    const char* clause;
    const char* key;
    const char* attribName;  // the text after '.', or null
    char* output;            // null while loading
    int outputSize;
    ScriptVarsTable* vars;
    bool handled;            // set by the handler when the output is final
    int attribIndex;         // the attribute's index, -1 when it has none or it is unknown
};

// ---- Formatting ----

// The core: the finished text's length; with a null buffer only the length. A result longer
// than the buffer is cut to fit. A key not found is shown as itself, literally, and sets
// msMessageMissing.
int msPrintfInternal(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
                     ScriptVarsTable* vars, int depth, int flags, va_list args);
int msPrintf(MessageStore* store, char* buffer, int size, const char* key, ...);
int msPrintfEx(MessageStore* store, char* buffer, int size, const char* key, ScriptVarsTable* vars, int flags, ...);
int msVPrintfEx(MessageStore* store, char* buffer, int size, const char* key, int flags, va_list args);
int msVPrintfWithTypes(MessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
                       va_list args);
int localizedVPrintfBuf(char* buffer, int size, const char* key, va_list args);
// Into the next of 15 rotating buffers, valid until 15 further calls; null for a null key.
const char* localizedVPrintf(int flags, const char* key, va_list args);
const char* localizedPrintf(const char* key, ...);
const char* localizedPrintfEx(int flags, const char* key, ...);
// A caption or label: the sentence of a key of the main store (in a rotating buffer, as
// localizedPrintf), else the text itself, which is no missing key.
const char* localizedCaption(const char* text);
// Whether every parameter the key declares reads its argument as text, with no type handler
// that would take it for an object: only then may texts from outside (a server's parameters)
// be passed for them. True for a key without parameters or not in the store.
bool msParamsAreText(MessageStore* store, const char* key);

// "{Hero, %E}{Count, %d}" as a new list of MessageParamType; free with msDestroyParamTypes.
ArrayOld* msParseParamTypes(const char* description);
void msDestroyParamTypes(ArrayOld* params);

// Registers the handler of an upper-case type letter and what its argument is; letters outside
// 'A'-'Z' and those of "srfgG" are refused.
bool msSetTypeHandler(MessageStore* store, char letter, MsgTypeHandler handler, MsgArgKind kind = kMsgArgPointer);
MsgTypeHandler msGetTypeHandler(const MessageStore* store, char letter);

// One clause's attribute, conditional and handler. While loading (null output, a file given)
// only the syntax is checked. False when the clause failed; its output is then empty.
bool ParseAttrCond(MessageStore* store, const char* clause, MsgParamValue value, char type, char* output,
                   int outputSize, const char* fileName, const char* key, int line, ScriptVarsTable* vars);

// ---- Korean particles ----

bool isHangulSyllable(char16_t c);
bool isHangulOrAlnum(char16_t c);
// Whether the particle after a word ending in the character takes its vowel form; false when
// the character is neither a Hangul syllable, a digit nor a letter.
bool msKoreanEndsInVowel(char16_t last, const char* particle, bool* vowel);
