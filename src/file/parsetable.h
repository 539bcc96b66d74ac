// Parse-table rows as the text parser lays them out, and the hook through which it converts
// one field to and from text for the modules below it.
#pragma once

#include <cstdint>

// One row of a static parse table. A table ends at the row whose name is null or empty and
// whose type word is 0.
struct ParseTableRow {
    const char* name;      // keyword in text files; the value name when stored in the settings
    uint32_t type;         // token type in the low byte, option flags above it
    uint32_t offset;       // where the field lies in the record
    intptr_t param;        // an integer or pointer whose meaning the token type decides
    const void* subtable;  // nested table, define list, link description or dictionary name
    uint32_t format;
};

inline constexpr uint32_t kTokenTypeMask = 0xFF;
// Option flags of the type word.
inline constexpr uint32_t REDUNDANTNAME = 0x100;
inline constexpr uint32_t EARRAY = 0x100000;
inline constexpr uint32_t FIXED_ARRAY = 0x200000;
inline constexpr uint32_t INDIRECT = 0x400000;
inline constexpr uint32_t POOL_STRING = 0x800000;

// The text parser's three families of token-type handlers, by how a row stores its elements.
enum TokenHandlerFamily { kTokenFamilySingle = 0, kTokenFamilyFixedArray = 1, kTokenFamilyEArray = 2 };

// Writes element index of the row's field as text (no keyword) into buffer; true when there is
// something to write.
using TokenWriteTextFn = bool (*)(const ParseTableRow* table, int row, void* structure, int index,
                                  char* buffer, int size);
// Parses text into element index of the row's field; true on success.
using TokenReadTextFn = bool (*)(const ParseTableRow* table, int row, void* structure, int index,
                                 const char* text);
struct TokenTextOps {
    TokenWriteTextFn writeText;  // null: the type has no text form
    TokenReadTextFn readText;
};
// The text operations of a token type (the row's low type byte) in one family; null for none.
using TokenTextOpsLookup = const TokenTextOps* (*)(TokenHandlerFamily family, int tokenType);

// The text parser installs its lookup at start-up; until then records cannot be converted.
void parseTableSetTextOps(TokenTextOpsLookup lookup);
TokenTextOpsLookup parseTableTextOps();
