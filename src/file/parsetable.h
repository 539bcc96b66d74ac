// Parse tables: the rows that describe every data record, their type and format words, and the
// hook through which the text parser converts one field to and from text for the modules below
// it. The text parser (src/textparser) owns the operations on rows; this header holds only what
// the registry reader, the byte-order swapper and struct history need to read a row.
#pragma once

#include <cstdint>

// One row of a static parse table. A table ends at the row whose name is null or empty and
// whose type word is 0; a row with an empty name and a non-zero type word is an ordinary row.
struct ParseTableRow {
    const char* name;      // keyword in text files ("{" / "}" or "\n" on START / END rows)
    uint32_t type;         // token type in bits 0-7, option flags in 8-23, precision in 24-31
    uint32_t offset;       // offsetof the field inside the record
    intptr_t param;        // an integer or pointer; what it holds is the row's field meaning
    const void* subtable;  // nested table, define list, link description or dictionary name
    uint32_t format;       // format kind in bits 0-7, list-view width in 8-15, display flags
};

inline bool parseRowIsEnd(const ParseTableRow& row) {
    return (!row.name || !row.name[0]) && row.type == 0;
}

// ---- The type word ----

// Token types (bits 0-7). Messages call them by "TOK_" and the base name.
enum TokenTypeId : int {
    TOK_IGNORE = 0,
    TOK_START = 1,
    TOK_END = 2,
    TOK_U8 = 3,
    TOK_INT16 = 4,
    TOK_INT = 5,
    TOK_INT64 = 6,
    TOK_F32 = 7,
    TOK_DEGREES = 8,
    TOK_FIXEDSTRING = 9,  // STRING and STRINGARRAY with INDIRECT
    TOK_FIXEDCHAR = 10,
    TOK_RAW = 11,
    TOK_POINTER_X = 12,
    TOK_CURRENTFILE_X = 13,
    TOK_TIMESTAMP = 14,
    TOK_LINENUM = 15,
    TOK_USEDFIELD_X = 16,
    TOK_BOOL = 17,
    TOK_FLAGS = 18,
    TOK_FLAGARRAY_X = 19,
    TOK_BOOLFLAG = 20,
    TOK_QUATPYR_X = 21,
    TOK_MATPYR_X = 22,
    TOK_CONDRGB_X = 23,
    TOK_FIXEDFILENAME = 24,  // FILENAME with INDIRECT
    TOK_LINK_X = 25,
    TOK_REFERENCE_X = 26,
    TOK_FUNCTIONCALL_X = 27,
    TOK_UNPARSED_X = 28,
    TOK_EMBEDDEDSTRUCT = 29,  // OPTIONALSTRUCT and STRUCT with INDIRECT
    TOK_STASHTABLE_X = 30,
    TOK_BIT = 31,
    TOK_DEPRECATED = 32,
};
inline constexpr int kTokenTypeCount = 33;
inline constexpr uint32_t kTokenTypeMask = 0xFF;

// Option flags (bits 8-23). Bit 14 has no name.
inline constexpr uint32_t REDUNDANTNAME = 0x100;
inline constexpr uint32_t STRUCTPARAM = 0x200;
inline constexpr uint32_t PRIMARY_KEY = 0x400;
inline constexpr uint32_t AUTO_INCREMENT = 0x800;
inline constexpr uint32_t USEROPTIONBIT_1 = 0x1000;
inline constexpr uint32_t USEROPTIONBIT_2 = 0x2000;
inline constexpr uint32_t NO_TRANSLATE = 0x8000;
inline constexpr uint32_t SERVER_ONLY = 0x10000;
inline constexpr uint32_t CLIENT_ONLY = 0x20000;
inline constexpr uint32_t PERSIST = 0x40000;
inline constexpr uint32_t NO_TRANSACT = 0x80000;
inline constexpr uint32_t EARRAY = 0x100000;
inline constexpr uint32_t FIXED_ARRAY = 0x200000;
inline constexpr uint32_t INDIRECT = 0x400000;
inline constexpr uint32_t POOL_STRING = 0x800000;
inline constexpr uint32_t kTokenStorageFlags = EARRAY | FIXED_ARRAY | INDIRECT;

// The precision byte (bits 24-31): MINBITS of integer types, FLOAT_ROUNDING of F32 and the
// types sharing its wire form; bit 24 of an IGNORE row marks the table's info row. The text
// reader never matches a row whose bit 24 is set.
inline constexpr int kTokenPrecisionShift = 24;
inline constexpr uint32_t kTokenInfoRowBit = 1u << kTokenPrecisionShift;
constexpr uint32_t TOK_MINBITS(uint32_t bits) { return bits << kTokenPrecisionShift; }
constexpr uint32_t TOK_FLOAT_ROUNDING(uint32_t index) { return index << kTokenPrecisionShift; }

enum FloatRounding : int {
    FLOAT_HUNDRETHS = 1,
    FLOAT_TENTHS = 2,
    FLOAT_ONES = 3,
    FLOAT_FIVES = 4,
    FLOAT_TENS = 5,
};

inline int tokenTypeOf(uint32_t type) { return int(type & kTokenTypeMask); }
inline int tokenPrecisionOf(uint32_t type) { return int(type >> kTokenPrecisionShift); }

// ---- The format word ----

enum FormatKind : int {
    FORMAT_NONE = 0,
    FORMAT_IP = 1,
    FORMAT_KBYTES = 2,
    FORMAT_FRIENDLYDATE = 3,
    FORMAT_FRIENDLYSS2000 = 4,
    FORMAT_FRIENDLYCPU = 5,
    FORMAT_PERCENT = 6,
    FORMAT_NOPATH = 7,
    FORMAT_HSV = 8,
    FORMAT_OBJECTID = 9,
    FORMAT_KEY = 10,
    FORMAT_TEXTURE = 11,
    FORMAT_UNSIGNED = 12,
    FORMAT_DATESS2000 = 13,
    FORMAT_BYTES = 14,
    FORMAT_MICROSECONDS = 15,
    FORMAT_MBYTES = 16,
};
inline constexpr uint32_t kFormatKindMask = 0xFF;
inline constexpr int kFormatLvWidthShift = 8;
inline constexpr uint32_t kFormatLvWidthMask = 0xFF00;
inline constexpr uint32_t FORMAT_UI_LEFT = 0x10000;
inline constexpr uint32_t FORMAT_UI_RIGHT = 0x20000;
inline constexpr uint32_t FORMAT_UI_RESIZABLE = 0x40000;
inline constexpr uint32_t FORMAT_UI_NOTRANSLATE_HEADER = 0x80000;
inline constexpr uint32_t FORMAT_UI_NOHEADER = 0x100000;
inline constexpr uint32_t FORMAT_UI_NODISPLAY = 0x200000;
constexpr uint32_t FORMAT_LVWIDTH(uint32_t width) { return width << kFormatLvWidthShift; }

inline int formatKindOf(uint32_t format) { return int(format & kFormatKindMask); }

// ---- Field meanings: what a row's param or subtable word holds ----

enum FieldMeaning : int {
    FIELD_NONE = 0,
    FIELD_STRUCT_SIZE = 1,
    FIELD_NUM_ELEMENTS = 2,
    FIELD_DEFAULT = 3,
    FIELD_STRING_LENGTH = 4,
    FIELD_DEFAULT_STRING = 5,
    FIELD_SIZE_OFFSET = 6,
    FIELD_SIZE = 7,
    FIELD_STATICDEFINELIST = 8,
    FIELD_SUBTABLE = 9,
    FIELD_LINK_DESC = 10,
    FIELD_DICTIONARYNAME = 11,
};

// ---- The three element walkers, chosen by the storage flags ----

enum TokenHandlerFamily { kTokenFamilySingle = 0, kTokenFamilyFixedArray = 1, kTokenFamilyEArray = 2 };

// Growing-array walker for EARRAY, else fixed-array walker for FIXED_ARRAY, else single.
inline TokenHandlerFamily tokenHandlerFamily(uint32_t type) {
    if (type & EARRAY) return kTokenFamilyEArray;
    if (type & FIXED_ARRAY) return kTokenFamilyFixedArray;
    return kTokenFamilySingle;
}

// ---- Text conversion of one element, for the modules below the parser ----

// Writes element index of the row's field as text (no keyword) into buffer; true when the text
// is complete.
using TokenToStringFn = bool (*)(const ParseTableRow* table, int row, void* structure, int index,
                                 char* buffer, int size);
// Sets element index of the row's field from text; true on success.
using TokenFromStringFn = bool (*)(const ParseTableRow* table, int row, void* structure, int index,
                                   const char* text);
struct TokenTextOps {
    TokenToStringFn toString;  // null: the type has no text form
    TokenFromStringFn fromString;
};
// The text operations of a token type (the row's low type byte) through one walker; null for
// none.
using TokenTextOpsLookup = const TokenTextOps* (*)(TokenHandlerFamily family, int tokenType);

// The text parser installs its lookup at start-up; until then records cannot be converted.
void parseTableSetTextOps(TokenTextOpsLookup lookup);
TokenTextOpsLookup parseTableTextOps();
