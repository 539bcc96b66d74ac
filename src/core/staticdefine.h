// Static define lists: constant tables that map names to integers or texts, shared by the text
// parser's enumerations and the message stores' attribute tables.
#pragma once

#include <cstdint>

// What a marker row makes of the rows after it.
inline constexpr int kStaticDefineInt = 1;     // the rows carry integer values
inline constexpr int kStaticDefineString = 2;  // the rows carry texts
inline constexpr int kStaticDefineList = 3;    // the marker carries a further list, searched here

// One row: a name with its value, a marker, or the end row (no name, no marker). Rows before
// the first marker are never matched.
struct StaticDefine {
    const char* key;
    int marker;
    intptr_t value;            // an integer row's value
    const char* text;          // a string row's value
    const StaticDefine* list;  // a list marker's further list
};

constexpr StaticDefine staticDefineIntRows() { return {nullptr, kStaticDefineInt, 0, nullptr, nullptr}; }
constexpr StaticDefine staticDefineStringRows() {
    return {nullptr, kStaticDefineString, 0, nullptr, nullptr};
}
constexpr StaticDefine staticDefineEmbed(const StaticDefine* list) {
    return {nullptr, kStaticDefineList, 0, nullptr, list};
}
constexpr StaticDefine staticDefineInt(const char* key, intptr_t value) { return {key, 0, value, nullptr, nullptr}; }
constexpr StaticDefine staticDefineText(const char* key, const char* text) { return {key, 0, 0, text, nullptr}; }
constexpr StaticDefine staticDefineEnd() { return {nullptr, 0, 0, nullptr, nullptr}; }

// Longest decimal text StaticDefineLookup answers for an integer value, terminator included.
inline constexpr int kStaticDefineValueBufferSize = 200;

// The value defined for the name (compared without regard to case) as text; an integer value
// comes back as decimal text in a buffer of the calling thread that the next call reuses. Null
// for a null list or name, or when the list has no such name.
const char* StaticDefineLookup(const StaticDefine* list, const char* name);
// The first name defined with the integer value; a value without a name is written as its
// decimal number in a buffer of the calling thread that the next call reuses.
const char* StaticDefineIntRevLookup(const StaticDefine* list, int value);
