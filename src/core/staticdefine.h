// Static define lists: constant tables that map names to integers or texts for one field, and
// the dynamic define contexts (chains of hash tables filled while data loads) a list may
// consult. Shared by the text parser's fields and the message stores' attribute tables.
#pragma once

#include <cstdint>

typedef struct StashTableImp* StashTable;

// Kind rows: what the name rows after them hold, or where a context is consulted.
inline constexpr int kStaticDefineInt = 1;      // the rows carry integer values
inline constexpr int kStaticDefineString = 2;   // the rows carry texts
inline constexpr int kStaticDefineContext = 3;  // the context held by a variable is searched here

// One link of a define context chain: names (compared without regard to case) to value texts,
// both owned copies; integer defines are kept as decimal text. next is searched after this one.
struct DefineContext {
    StashTable table;
    DefineContext* next;
};

// One row: a name with its value, a kind row, or the end row (no name, no kind). Name rows
// before the first kind row never match. extra is an optional display text (a message key).
struct StaticDefine {
    const char* key;
    int kind;                       // 0 on name rows
    int value;                      // an integer row's value
    const char* text;               // a text row's value
    DefineContext* const* context;  // a context row's variable, read at each lookup
    const char* extra;
};

constexpr StaticDefine staticDefineIntRows() {
    return {nullptr, kStaticDefineInt, 0, nullptr, nullptr, nullptr};
}
constexpr StaticDefine staticDefineStringRows() {
    return {nullptr, kStaticDefineString, 0, nullptr, nullptr, nullptr};
}
// The variable may be set (or replaced) after the list was compiled.
constexpr StaticDefine staticDefineContext(DefineContext* const* variable) {
    return {nullptr, kStaticDefineContext, 0, nullptr, variable, nullptr};
}
constexpr StaticDefine staticDefineInt(const char* key, int value, const char* extra = nullptr) {
    return {key, 0, value, nullptr, nullptr, extra};
}
constexpr StaticDefine staticDefineText(const char* key, const char* text,
                                        const char* extra = nullptr) {
    return {key, 0, 0, text, nullptr, extra};
}
constexpr StaticDefine staticDefineEnd() {
    return {nullptr, 0, 0, nullptr, nullptr, nullptr};
}

// Size of the buffer StaticDefineLookup formats an integer value into, terminator included.
inline constexpr int kStaticDefineValueBufferSize = 200;

// The value defined for the name (compared without regard to case) as text. An integer value
// comes back as decimal text in a buffer of the calling thread that the next call reuses. A
// context row answers when its chain defines the name; otherwise the walk goes on after it.
// Null for a null list or name, or when nothing defines the name.
const char* StaticDefineLookup(const StaticDefine* list, const char* name);
// The first name whose value is the integer (in text sections: whose text equals its decimal
// form, without regard to case). A context row ends the search with its chain's answer.
const char* StaticDefineIntRevLookup(const StaticDefine* list, int value);
// The name, or else the value as "%i" in a buffer of the calling thread that the next call
// reuses: for callers that show a value whether or not the list names it.
const char* StaticDefineIntRevLookupOrNumber(const StaticDefine* list, int value);
// The same with the value given as text; integer rows compare through their decimal text.
const char* StaticDefineRevLookupText(const StaticDefine* list, const char* text);
// The extra text of the row that names the value; through a context row, the name the chain
// gives (contexts carry no extra texts).
const char* StaticDefineIntRevLookupExtra(const StaticDefine* list, int value);

// ---- Dynamic define contexts ----

inline constexpr int kDefineContextDefaultSize = 16;

// A new link with an empty table of initialSize slots (rounded up as hash tables round); next
// may be null.
DefineContext* defineContextCreate(DefineContext* next, int initialSize = kDefineContextDefaultSize);
// Frees the link's value texts, its table and the link (not the rest of the chain).
void defineContextDestroy(DefineContext* context);
// Each link in turn, by hash lookup.
const char* defineContextLookup(const DefineContext* chain, const char* name);
// Each link in turn, every entry in storage order: the first name whose value text equals the
// text without regard to case.
const char* defineContextRevLookup(const DefineContext* chain, const char* text);
// Adds one name with a copy of its value text. A name already present keeps its first value;
// false then, and for a missing context, an empty name or a missing text.
bool defineContextAdd(DefineContext* context, const char* name, const char* text);
// Adds every row of an integer define list (name rows only, ended by a row without a name) as
// decimal text. A name already present keeps its first value.
void DefineAddIntList(const StaticDefine* list, DefineContext* context);
// The same for rows whose values are texts (staticDefineText rows); the texts are copied.
void DefineAddStrList(const StaticDefine* list, DefineContext* context);
// Feeds the calling thread's running Adler-32 (cryptAdler32Update) with every entry of every
// link: the name's characters, then the value's (no terminators).
void defineContextChecksum(const DefineContext* chain);
