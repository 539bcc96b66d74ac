// A record with a field of every token type that has a text form, in the storage kinds they
// allow, with nested records in place, behind a pointer (present and absent) and in arrays
// (multi-line ones with an opening-line value, and one-line ones), and a text that sets every
// field to a value other than its default. Shared by the tests of every form a record takes
// (text, bin images, copies): reading kAllTypesText and writing the record back in any form
// must give an equal record.
//
// The text holds only keywords the text writer writes, each once, so that the used-field bits
// of a record read from it and of one read from its written form are the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/staticdefine.h"
#include "file/parsetable.h"

namespace alltypes {

constexpr StaticDefine kRanks[] = {staticDefineIntRows(), staticDefineInt("Novice", 1),
                                   staticDefineInt("Adept", 7), staticDefineEnd()};
constexpr StaticDefine kFlagNames[] = {staticDefineIntRows(), staticDefineInt("Glowing", 4),
                                       staticDefineEnd()};

// A one-line record: its END row is named "\n", its values stand on its keyword's line.
struct Line {
    int count;
    char* label;
};
inline constexpr ParseTableRow kLineTable[] = {
    {"Count", TOK_INT | STRUCTPARAM, offsetof(Line, count), 0, nullptr, 0},
    {"Label", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Line, label), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// A multi-line record with a name on its opening line, and one of its own nested optionally.
struct Part {
    char* name;
    int value;
    float weight;
    char** tags;
    Line* inner;
};
inline constexpr ParseTableRow kPartTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Part, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Value", TOK_INT, offsetof(Part, value), 0, nullptr, 0},
    {"Weight", TOK_F32, offsetof(Part, weight), 0, nullptr, 0},
    {"Tags", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Part, tags), 0, nullptr, 0},
    {"Inner", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Part, inner), sizeof(Line), kLineTable, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

struct AllTypes {
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int32_t ranked;
    uint32_t ip;
    int64_t i64;
    float f32;
    float rounded;
    float angle;
    char inPlace[16];
    char* text;
    char* escaped;
    char** names;
    char* path;
    char fixedPath[24];
    char chars[5];
    unsigned char raw[11];
    int32_t blockSize;
    void* block;
    int32_t* ints;
    float* floats;
    int32_t fixed[3];
    uint32_t flags;
    uint32_t bits[2];
    uint8_t flag;
    uint8_t present;
    float quat[4];
    float matrix[9];
    uint8_t colour[4];
    int32_t secret;
    int32_t stamp;
    int32_t line;
    char* file;
    int32_t usedSize;
    uint32_t* used;
    Part embedded;
    Part* optional;
    Part* absent;
    Part** parts;
    Line** lines;
};

enum Row : int {
    kU8,
    kI16,
    kI32,
    kRanked,
    kIp,
    kI64,
    kF32,
    kRounded,
    kAngle,
    kInPlace,
    kText,
    kEscaped,
    kNames,
    kPath,
    kFixedPath,
    kChars,
    kRaw,
    kBlock,
    kInts,
    kFloats,
    kFixed,
    kFlags,
    kBits,
    kFlag,
    kPresent,
    kQuat,
    kMatrix,
    kColour,
    kSecret,
    kAlias,
    kComment,
    kOld,
    kStamp,
    kLineNum,
    kFile,
    kUsed,
    kEmbedded,
    kOptional,
    kAbsent,
    kParts,
    kLines,
    kRowCount,
};

inline constexpr ParseTableRow kTable[] = {
    {"U8", TOK_U8, offsetof(AllTypes, u8), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(AllTypes, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(AllTypes, i32), 0, nullptr, 0},
    {"Ranked", TOK_INT, offsetof(AllTypes, ranked), 0, kRanks, 0},
    {"Ip", TOK_INT, offsetof(AllTypes, ip), 0, nullptr, FORMAT_IP},
    {"I64", TOK_INT64, offsetof(AllTypes, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(AllTypes, f32), 0, nullptr, 0},
    {"Rounded", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(AllTypes, rounded), 0,
     nullptr, 0},
    {"Angle", TOK_DEGREES, offsetof(AllTypes, angle), 0, nullptr, 0},
    {"InPlace", TOK_FIXEDSTRING, offsetof(AllTypes, inPlace), sizeof(AllTypes::inPlace), nullptr,
     0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(AllTypes, text), 0, nullptr, 0},
    {"Escaped", TOK_FIXEDSTRING | INDIRECT, offsetof(AllTypes, escaped), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(AllTypes, names), 0, nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(AllTypes, path), 0, nullptr, 0},
    {"FixedPath", TOK_FIXEDFILENAME, offsetof(AllTypes, fixedPath), sizeof(AllTypes::fixedPath),
     nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(AllTypes, chars), sizeof(AllTypes::chars), nullptr, 0},
    {"Raw", TOK_RAW, offsetof(AllTypes, raw), sizeof(AllTypes::raw), nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(AllTypes, block), offsetof(AllTypes, blockSize),
     nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(AllTypes, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY, offsetof(AllTypes, floats), 0, nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(AllTypes, fixed), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(AllTypes, flags), 0, kFlagNames, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(AllTypes, bits), 2, nullptr, 0},
    {"Flag", TOK_BOOL, offsetof(AllTypes, flag), 0, nullptr, 0},
    {"Present", TOK_BOOLFLAG, offsetof(AllTypes, present), 0, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(AllTypes, quat), 4, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(AllTypes, matrix), 9, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(AllTypes, colour), 4, nullptr, 0},
    {"Secret", TOK_INT | SERVER_ONLY, offsetof(AllTypes, secret), 0, nullptr, 0},
    {"SecondI32", TOK_INT | REDUNDANTNAME, offsetof(AllTypes, i32), 0, nullptr, 0},
    {"Comment", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Old", TOK_DEPRECATED, 0, 0, nullptr, 0},
    {"Stamp", TOK_TIMESTAMP, offsetof(AllTypes, stamp), 0, nullptr, 0},
    {"LineNum", TOK_LINENUM, offsetof(AllTypes, line), 0, nullptr, 0},
    {"File", TOK_CURRENTFILE_X | INDIRECT, offsetof(AllTypes, file), 0, nullptr, 0},
    {"Used", TOK_USEDFIELD_X | INDIRECT, offsetof(AllTypes, used), offsetof(AllTypes, usedSize),
     nullptr, 0},
    {"Embedded", TOK_EMBEDDEDSTRUCT, offsetof(AllTypes, embedded), sizeof(Part), kPartTable, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(AllTypes, optional), sizeof(Part),
     kPartTable, 0},
    {"Absent", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(AllTypes, absent), sizeof(Part), kPartTable,
     0},
    {"Part", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AllTypes, parts), sizeof(Part),
     kPartTable, 0},
    {"Line", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AllTypes, lines), sizeof(Line),
     kLineTable, 0},
    {},
};
static_assert(sizeof kTable / sizeof kTable[0] == kRowCount + 1, "one row per Row");

// Every field but the automatic ones, the alias, the comment and the deprecated row. Raw holds
// a zero word and a short last word; Block a word whose digits hold a comma ('$').
inline constexpr char kAllTypesText[] =
    "U8 200\n"
    "I16 -1234\n"
    "I32 -70000\n"
    "Ranked Adept\n"
    "Ip 10.1.2.3\n"
    "I64 123456789012\n"
    "F32 1.5\n"
    "Rounded 2.25\n"
    "Angle 90\n"
    "InPlace \"in place\"\n"
    "Text \"#starts with a sign\"\n"
    "Escaped <&say \\\"hi\\\"\\nthen go&>\n"
    "Names Kovari, \"Tel Amun\", \"\"\n"
    "Path Defs/Powers/Blast.txt\n"
    "FixedPath defs/short.txt\n"
    "Chars abcd\n"
    "Raw Uo=GaxzD@tx\n"
    "Block 9 U>*Ju$zry\n"
    "Ints 3, -4, 5\n"
    "Floats 0.25, -8\n"
    "Fixed 1, 0, 3\n"
    "Flags 1, Glowing\n"
    "Bits 3, 40\n"
    "Flag 1\n"
    "Present\n"
    "Quat 0, 90, 0\n"
    "Matrix 0, 0.5, 0\n"  // radians
    "Colour 10, 20, 30\n"
    "Secret 77\n"
    "Embedded Zoravel\n"
    "{\n"
    "\tValue 3\n"
    "\tInner 2 Velisar\n"
    "}\n"
    "Optional Quenharo\n"
    "{\n"
    "\tWeight 0.75\n"
    "\tTags Rivu, Sendak\n"
    "}\n"
    "Part Ulmiko\n"
    "{\n"
    "\tValue 1\n"
    "}\n"
    "Part Sevarin\n"
    "{\n"
    "\tValue 2\n"
    "\tInner 9 \"Mirel Dovanti\"\n"
    "}\n"
    "Part Tavoru\n"
    "{\n"
    "}\n"
    "Line 4 Keshvani\n"
    "Line 5 Orlomek\n";

}  // namespace alltypes
