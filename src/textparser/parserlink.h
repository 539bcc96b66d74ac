// Links: a LINK field points to a record that lives in another loaded data set, and is written
// in text as a dotted path of names, one per level of that data set (a category's name, a set's
// name inside it, a record's name inside the set: "Ranged.Vokarim.Sezanti"). A link description
// says where the levels are; resolved paths are cached both ways.
//
// Caches hold addresses of loaded records: whoever frees or reloads a data set that a link
// description reaches calls ParserLinkClearCaches for it before the description is used again.
// Main thread only: nothing here is locked.
#pragma once

#include <cstddef>

typedef struct StashTableImp* StashTable;

inline constexpr int kParserLinkLevelsMax = 4;
// The buffer a link text is made in; a text this long or longer never resolves.
inline constexpr int kParserLinkTextMax = 128;

struct ParseLinkLevel {
    size_t nameOffset;  // the name (a text pointer) inside an element of this level
    size_t nextOffset;  // the next level's growing array inside an element; 0 on the last level
};

// The subtable of a LINK row. Declared as a non-constant variable: the caches live in it.
struct ParseLinkDesc {
    // The address of the variable that holds the first level's growing array of records.
    void* root;
    // The first level whose nextOffset is 0 is the last (the fourth always is).
    ParseLinkLevel levels[kParserLinkLevelsMax];
    StashTable reverse;  // record address -> its link text; made on first use
    StashTable forward;  // first-level names -> cached elements; made on first use
};

// The record a link text names, or null: for a text of kParserLinkTextMax characters or more, a
// name no element of its level has, or a text that ends past the last level (there the rest
// names an element, dots and all). A text that stops on an inner level names that level's
// element. Elements compare by name without regard to case; of several with the same name the
// last one wins, and the others are reported once, when the name is first cached. Nothing else
// is reported: the LINK type reports texts that do not resolve.
void* ParserLinkFromString(ParseLinkDesc* desc, const char* text);

// The link text of record into out (outSize bytes), or null when the record is not reachable
// through the description or its text does not fit. Texts resolved or made before are answered
// from the reverse cache.
char* ParserLinkToString(char* out, ParseLinkDesc* desc, const void* record, size_t outSize);

// Forgets every cached name and text of the description (the caches are made again on use).
void ParserLinkClearCaches(ParseLinkDesc* desc);
