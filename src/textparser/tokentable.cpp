// The token-type table: 33 entries, one per token type, with the storage kinds each allows, its
// names per storage kind and its operations; plus row counts and type names of parse tables.
#include <cstring>

#include "core/nocase.h"
#include "core/stashtable.h"
#include "textparser/structnet.h"
#include "textparser/textparser.h"
#include "textparser/tphandlers.h"

namespace {

using namespace tp;

// Storage mask bits in kind order: single, fixed, growing, pointer single, pointer fixed,
// pointer growing.
constexpr uint32_t kKindFlags[kStorageKindCount] = {
    0, FIXED_ARRAY, EARRAY, INDIRECT, INDIRECT | FIXED_ARRAY, INDIRECT | EARRAY};

// Shared rows of the operation matrix.
constexpr TokenOps kNoOps = {};

// The with functions take a row of operations by value, change a few entries and return the copy,
// so the row passed in stays as it was. Being constexpr, they let the whole matrix be built at
// compile time, with types that differ in one or two operations derived from a shared row.
constexpr TokenOps withSetDefault(TokenOps ops, TokenSetDefaultFn fn) {
    ops.setdefault = fn;
    return ops;
}
constexpr TokenOps withWriteText(TokenOps ops, TokenWriteTextFn fn) {
    ops.writetext = fn;
    return ops;
}
// The shared value rows leave parse out, because types stored alike are often written differently
// in text: U8, BOOL and BOOLFLAG share most operations, but each gets its own parser in
// kTokenTypes.
constexpr TokenOps withParse(TokenOps ops, TokenParseFn fn) {
    ops.parse = fn;
    return ops;
}
// Both directions are set together so that a type cannot end up with just one replaced by
// accident. Passing null twice takes the string forms away, as kAutoIntOps does.
constexpr TokenOps withStringForms(TokenOps ops, TokenToStringFn to, TokenFromStringFn from) {
    ops.tostring = to;
    ops.fromstring = from;
    return ops;
}
// Replaces the binary and wire pairs together, since what one side writes the other must read.
// Compare, layout, copy and byte swap stay as the given row has them.
constexpr TokenOps withMatrixForms(TokenOps ops) {
    ops.writebin = matPyrWriteBin;
    ops.readbin = matPyrReadBin;
    ops.senddiff = matPyrSendDiff;
    ops.recvdiff = matPyrRecvDiff;
    return ops;
}

// Operations not named here stay at their defaults, and the named ones must follow the member
// order of TokenOps. There is no byteswap because a single byte has no byte order. BOOL, BOOLFLAG
// and CONDRGB build on this row, so a change here reaches them too.
constexpr TokenOps kU8Ops = {
    .setdefault = u8SetDefault,
    .writetext = u8WriteText,
    .writebin = u8WriteBin,
    .readbin = u8ReadBin,
    .senddiff = u8SendDiff,
    .recvdiff = u8RecvDiff,
    .tostring = u8ToString,
    .fromstring = u8FromString,
    .compare = u8Compare,
    .layout = u8Layout,
    .copy = u8Copy,
};

// Has the same operations as the U8 row plus byteswap, which a value of more than one byte needs
// when the byte order differs.
constexpr TokenOps kInt16Ops = {
    .setdefault = int16SetDefault,
    .writetext = int16WriteText,
    .writebin = int16WriteBin,
    .readbin = int16ReadBin,
    .senddiff = int16SendDiff,
    .recvdiff = int16RecvDiff,
    .tostring = int16ToString,
    .fromstring = int16FromString,
    .compare = int16Compare,
    .layout = int16Layout,
    .copy = int16Copy,
    .byteswap = int16ByteSwap,
};

// TIMESTAMP, LINENUM, FLAGS and FLAGARRAY are derived from this row. An operation added here
// appears in all of them unless their definitions take it out again.
constexpr TokenOps kIntOps = {
    .setdefault = intSetDefault,
    .writetext = intWriteText,
    .writebin = intWriteBin,
    .readbin = intReadBin,
    .senddiff = intSendDiff,
    .recvdiff = intRecvDiff,
    .tostring = intToString,
    .fromstring = intFromString,
    .compare = intCompare,
    .layout = intLayout,
    .copy = intCopy,
    .byteswap = intByteSwap,
};

// Fills the same operations as kIntOps, with functions for the 8-byte width. It cannot borrow
// intByteSwap as the float row does, because that works on a 32-bit word.
constexpr TokenOps kInt64Ops = {
    .setdefault = int64SetDefault,
    .writetext = int64WriteText,
    .writebin = int64WriteBin,
    .readbin = int64ReadBin,
    .senddiff = int64SendDiff,
    .recvdiff = int64RecvDiff,
    .tostring = int64ToString,
    .fromstring = int64FromString,
    .compare = int64Compare,
    .layout = int64Layout,
    .copy = int64Copy,
    .byteswap = int64ByteSwap,
};

// DEGREES, QUATPYR and MATPYR start from this row, so a change to its binary or compare functions
// reaches them as well, apart from the four that withMatrixForms replaces for MATPYR.
constexpr TokenOps kF32Ops = {
    .setdefault = f32SetDefault,
    .writetext = f32WriteText,
    .writebin = f32WriteBin,
    .readbin = f32ReadBin,
    .senddiff = f32SendDiff,
    .recvdiff = f32RecvDiff,
    .tostring = f32ToString,
    .fromstring = f32FromString,
    .compare = f32Compare,
    .layout = f32Layout,
    .copy = f32Copy,
    .byteswap = intByteSwap,  // a raw 32-bit word
};

// Radians in memory, degrees in text; param unconverted as a default (90 is 90 radians).
constexpr TokenOps kDegreesOps =
    withWriteText(withStringForms(kF32Ops, degreesToString, degreesFromString), degreesWriteText);

// Serves text in place, behind a pointer and in pointer arrays alike, so its functions have to
// look at the row's storage kind. It has destroy and memsize, unlike the number rows, because text
// may live outside the record.
constexpr TokenOps kStringOps = {
    .setdefault = stringSetDefault,
    .destroy = stringDestroy,
    .writetext = stringWriteText,
    .writebin = stringWriteBin,
    .readbin = stringReadBin,
    .senddiff = stringSendDiff,
    .recvdiff = stringRecvDiff,
    .tostring = stringToString,
    .fromstring = stringFromString,
    .compare = stringCompare,
    .memsize = stringMemSize,
    .layout = stringLayout,
    .copyalloc = stringCopyAlloc,
    .copy = stringCopy,
};

// FIXEDCHAR and RAW: param bytes in place.
constexpr TokenOps kRawBytesOps = {
    .writebin = rawWriteBin,
    .readbin = rawReadBin,
    .senddiff = rawSendDiff,
    .recvdiff = rawRecvDiff,
    .compare = rawCompare,
    .layout = rawLayout,
    .copy = rawCopy,
};

// Shared by POINTER and USEDFIELD, the latter without writetext. It has no setdefault and no
// string forms.
constexpr TokenOps kPointerOps = {
    .destroy = pointerDestroy,
    .writetext = pointerWriteText,
    .writebin = pointerWriteBin,
    .readbin = pointerReadBin,
    .senddiff = pointerSendDiff,
    .recvdiff = pointerRecvDiff,
    .compare = pointerCompare,
    .memsize = pointerMemSize,
    .layout = pointerLayout,
    .copyalloc = pointerCopyAlloc,
    .copy = pointerCopy,
};

// TIMESTAMP and LINENUM: INT's binary, wire, compare, layout, copy and swap; no string forms.
constexpr TokenOps kAutoIntOps =
    withWriteText(withStringForms(withSetDefault(kIntOps, nullptr), nullptr, nullptr), nullptr);

// FLAGS and FLAGARRAY words: INT's, with its setdefault, and their own lists of set bits.
constexpr TokenOps kFlagsOps = withWriteText(kIntOps, flagsWriteText);
// Differs from kFlagsOps in writetext alone: the words are stored, sent and compared the same way,
// but an array needs its own way of listing the bits.
constexpr TokenOps kFlagArrayOps = withWriteText(kIntOps, flagArrayWriteText);

// BOOL, BOOLFLAG and CONDRGB elements: U8's (CONDRGB has no default).
constexpr TokenOps kBoolOps = kU8Ops;
// Keeps the default of U8, unlike the CONDRGB row below, and replaces only the text output.
constexpr TokenOps kBoolFlagOps = withWriteText(kU8Ops, boolFlagWriteText);
constexpr TokenOps kCondRgbOps = withWriteText(withSetDefault(kU8Ops, nullptr), condRgbWriteText);

// QUATPYR elements: F32's, without a default.
constexpr TokenOps kQuatPyrOps = withWriteText(withSetDefault(kF32Ops, nullptr), quatPyrWriteText);

// MATPYR: the whole matrix travels as three angles; the rest per float.
constexpr TokenOps kMatPyrOps = withWriteText(withMatrixForms(kQuatPyrOps), matPyrWriteText);

// CURRENTFILE: a pointer string filled by the reader, with the file-name string forms.
constexpr TokenOps kCurrentFileOps = withWriteText(
    withStringForms(withSetDefault(kStringOps, nullptr), fileNameToString, fileNameFromString),
    nullptr);

// Puts back the two operations that kCurrentFileOps took out, so the net difference from
// kStringOps is the pair of file-name string forms. The detour means that a later change to
// kCurrentFileOps also affects file names.
constexpr TokenOps kFileNameOps =
    withWriteText(withSetDefault(kCurrentFileOps, stringSetDefault), stringWriteText);

// Covers ownership and copying only. There is no operation for writing text or binary, sending or
// comparing, so code that walks the rows must allow for these being absent.
constexpr TokenOps kStashOps = {
    .destroy = stashDestroy,
    .memsize = stashMemSize,
    .layout = stashLayout,
    .copyalloc = stashCopyAlloc,
    .copy = stashCopy,
};

// Nested records: every operation hands the record to the nested table's own.
constexpr TokenOps kStructOps = {
    .setdefault = structSetDefault,
    .destroy = structDestroy,
    .parse = structParse,
    .writetext = structWriteText,
    .writebin = structWriteBin,
    .readbin = structReadBin,
    .senddiff = structSendDiff,
    .recvdiff = structRecvDiff,
    .freerecvids = structFreeRecvIds,
    .compare = structCompare,
    .memsize = structMemSize,
    .layout = structLayout,
    .copyalloc = structCopyAlloc,
    .copy = structCopy,
    .byteswap = structByteSwap,
};

// LINK: the target is owned by its data set, so nothing is destroyed, measured or deep-copied.
constexpr TokenOps kLinkOps = {
    .setdefault = linkSetDefault,
    .parse = linkParse,
    .writetext = linkWriteText,
    .writebin = linkWriteBin,
    .readbin = linkReadBin,
    .senddiff = linkSendDiff,
    .recvdiff = linkRecvDiff,
    .tostring = linkToString,
    .fromstring = linkFromString,
    .compare = linkCompare,
    .layout = linkLayout,
    .copy = linkCopy,
};

// Unlike LINK, a reference has destroy and copyalloc, because a set handle must be released and a
// copied one set up anew. The parser sits in this row directly, as no other type shares it.
constexpr TokenOps kRefOps = {
    .setdefault = refSetDefault,
    .destroy = refDestroy,
    .parse = refParse,
    .writetext = refWriteText,
    .writebin = refWriteBin,
    .readbin = refReadBin,
    .senddiff = refSendDiff,
    .recvdiff = refRecvDiff,
    .tostring = refToString,
    .fromstring = refFromString,
    .compare = refCompare,
    .layout = refLayout,
    .copyalloc = refCopyAlloc,
    .copy = refCopy,
};

// FUNCTIONCALL and UNPARSED are growing arrays only: the array walker lays them out.
constexpr TokenOps kCallOps = {
    .destroy = callDestroy,
    .parse = callParse,
    .writetext = callWriteText,
    .writebin = callWriteBin,
    .readbin = callReadBin,
    .senddiff = callSendDiff,
    .recvdiff = callRecvDiff,
    .compare = callCompare,
    .memsize = callMemSize,
    .copyalloc = callCopyAlloc,
    .copy = callCopy,
};

// Like the row above, it names no layout, and its parser is included since a single type uses it.
constexpr TokenOps kUnparsedOps = {
    .destroy = unparsedDestroy,
    .parse = unparsedParse,
    .writetext = unparsedWriteText,
    .writebin = unparsedWriteBin,
    .readbin = unparsedReadBin,
    .senddiff = unparsedSendDiff,
    .recvdiff = unparsedRecvDiff,
    .compare = unparsedCompare,
    .memsize = unparsedMemSize,
    .copyalloc = unparsedCopyAlloc,
    .copy = unparsedCopy,
};

// Each entry holds the type, its storage mask, its names by storage kind, the field-meaning
// function, the pre-read function or null, and the operations. Bit k of the mask and names[k]
// stand for the same kind, numbered as in storageKindIndex, so they must change together. For
// example 0x29 is 1 + 8 + 32, bits 0, 3 and 5: FIXEDSTRING in place, STRING behind a pointer and
// STRINGARRAY as a growing pointer array. A mask of 0 goes with types that have no storage, and
// therefore no names.
constexpr TokenTypeInfo kTokenTypes[kTokenTypeCount] = {
    {TOK_IGNORE, 0, {}, fieldMeaningIgnore, nullptr, withParse(kNoOps, ignoreParse)},
    {TOK_START, 0, {}, fieldMeaningIgnore, nullptr, kNoOps},
    {TOK_END, 0, {}, fieldMeaningIgnore, nullptr, withParse(kNoOps, endParse)},
    {TOK_U8, 0x3, {"U8", "U8FIXEDARRAY"}, fieldMeaningNumeric, nullptr, withParse(kU8Ops, u8Parse)},
    {TOK_INT16,
     0x3,
     {"INT16", "INT16FIXEDARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kInt16Ops, int16Parse)},
    {TOK_INT,
     0x7,
     {"INT", "INTFIXEDARRAY", "INTARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kIntOps, intParse)},
    {TOK_INT64,
     0x3,
     {"INT64", "INT64FIXEDARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kInt64Ops, int64Parse)},
    {TOK_F32,
     0x7,
     {"F32", "F32FIXEDARRAY", "F32ARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kF32Ops, f32Parse)},
    {TOK_DEGREES,
     0x7,
     {"DEGREES", "DEGREESFIXEDARRAY", "DEGREESARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kDegreesOps, degreesParse)},
    {TOK_FIXEDSTRING,
     0x29,
     {"FIXEDSTRING", nullptr, nullptr, "STRING", nullptr, "STRINGARRAY"},
     fieldMeaningString,
     nullptr,
     withParse(kStringOps, stringParse)},
    {TOK_FIXEDCHAR,
     0x1,
     {"FIXEDCHAR"},
     fieldMeaningNumeric,
     nullptr,
     withParse(withWriteText(withSetDefault(kRawBytesOps, fixedCharSetDefault), fixedCharWriteText),
               fixedCharParse)},
    {TOK_RAW,
     0x1,
     {"RAW"},
     fieldMeaningRaw,
     nullptr,
     withParse(withWriteText(kRawBytesOps, rawWriteText), rawParse)},
    {TOK_POINTER_X,
     0x8,
     {nullptr, nullptr, nullptr, "POINTER"},
     fieldMeaningPointer,
     nullptr,
     withParse(kPointerOps, pointerParse)},
    {TOK_CURRENTFILE_X,
     0x8,
     {nullptr, nullptr, nullptr, "CURRENTFILE"},
     fieldMeaningString,
     currentFilePreRead,
     withParse(kCurrentFileOps, ignoreParse)},
    {TOK_TIMESTAMP,
     0x1,
     {"TIMESTAMP"},
     fieldMeaningNumeric,
     timestampPreRead,
     withParse(kAutoIntOps, unparsableParse)},
    {TOK_LINENUM,
     0x1,
     {"LINENUM"},
     fieldMeaningNumeric,
     lineNumPreRead,
     withParse(kAutoIntOps, unparsableParse)},
    {TOK_USEDFIELD_X,
     0x8,
     {nullptr, nullptr, nullptr, "USEDFIELD"},
     fieldMeaningPointer,
     usedFieldPreRead,
     withParse(withWriteText(kPointerOps, nullptr), unparsableParse)},
    {TOK_BOOL,
     0x3,
     {"BOOL", "BOOLFIXEDARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kBoolOps, boolParse)},
    {TOK_FLAGS, 0x1, {"FLAGS"}, fieldMeaningNumeric, nullptr, withParse(kFlagsOps, flagsParse)},
    {TOK_FLAGARRAY_X,
     0x2,
     {nullptr, "FLAGARRAY"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kFlagArrayOps, flagArrayParse)},
    {TOK_BOOLFLAG,
     0x1,
     {"BOOLFLAG"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kBoolFlagOps, boolFlagParse)},
    {TOK_QUATPYR_X,
     0x2,
     {nullptr, "QUATPYR"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kQuatPyrOps, quatPyrParse)},
    {TOK_MATPYR_X,
     0x2,
     {nullptr, "MATPYR"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kMatPyrOps, matPyrParse)},
    {TOK_CONDRGB_X,
     0x2,
     {nullptr, "CONDRGB"},
     fieldMeaningNumeric,
     nullptr,
     withParse(kCondRgbOps, condRgbParse)},
    {TOK_FIXEDFILENAME,
     0x9,
     {"FIXEDFILENAME", nullptr, nullptr, "FILENAME"},
     fieldMeaningString,
     nullptr,
     withParse(kFileNameOps, fileNameParse)},
    {TOK_LINK_X,
     0x28,
     {nullptr, nullptr, nullptr, "LINK", nullptr, "LINKARRAY"},
     fieldMeaningLink,
     nullptr,
     kLinkOps},
    {TOK_REFERENCE_X,
     0x28,
     {nullptr, nullptr, nullptr, "REFERENCE", nullptr, "REFARRAY"},
     fieldMeaningReference,
     nullptr,
     kRefOps},
    {TOK_FUNCTIONCALL_X,
     0x20,
     {nullptr, nullptr, nullptr, nullptr, nullptr, "FUNCTIONCALL"},
     fieldMeaningIgnore,
     nullptr,
     kCallOps},
    {TOK_UNPARSED_X,
     0x20,
     {nullptr, nullptr, nullptr, nullptr, nullptr, "UNPARSED"},
     fieldMeaningIgnore,
     nullptr,
     kUnparsedOps},
    {TOK_EMBEDDEDSTRUCT,
     0x29,
     {"EMBEDDEDSTRUCT", nullptr, nullptr, "OPTIONALSTRUCT", nullptr, "STRUCT"},
     fieldMeaningStruct,
     nullptr,
     kStructOps},
    {TOK_STASHTABLE_X,
     0x8,
     {nullptr, nullptr, nullptr, "STASHTABLE"},
     fieldMeaningIgnore,
     nullptr,
     withParse(kStashOps, unparsableParse)},
    {TOK_BIT, 0, {}, fieldMeaningIgnore, nullptr, withParse(kNoOps, ignoreParse)},
    {TOK_DEPRECATED, 0, {}, fieldMeaningIgnore, nullptr, withParse(kNoOps, deprecatedParse)},
};

// The type-name column: what a schema writes when the type has no name for a storage kind.
constexpr const char* kBaseNames[kTokenTypeCount] = {
    "IGNORE",        "START",
    "END",           "U8",
    "INT16",         "INT",
    "INT64",         "F32",
    "DEGREES",       "FIXEDSTRING",
    "FIXEDCHAR",     "RAW",
    "POINTER_X",     "CURRENTFILE_X",
    "TIMESTAMP",     "LINENUM",
    "USEDFIELD_X",   "BOOL",
    "FLAGS",         "FLAGARRAY_X",
    "BOOLFLAG",      "QUATPYR_X",
    "MATPYR_X",      "CONDRGB_X",
    "FIXEDFILENAME", "LINK_X",
    "REFERENCE_X",   "FUNCTIONCALL_X",
    "UNPARSED_X",    "EMBEDDEDSTRUCT",
    "STASHTABLE_X",  "BIT",
    "DEPRECATED",
};

// Lookups index the table directly by token type, so an entry out of order would give a type
// another type's operations. A forgotten entry is caught too: the last one is then zero-filled,
// and its type 0 does not match its index. kBaseNames is not checked here and must be kept in the
// same order by hand.
constexpr bool tableIsIndexed() {
    for (int i = 0; i < kTokenTypeCount; ++i)
        if (kTokenTypes[i].type != i) return false;
    return true;
}
static_assert(tableIsIndexed(), "token types must sit at their own index");

// Row counts by table address, created on the first count. An entry goes stale when the table at
// that address changes, until ParserTableForgetRowCount drops it.
StashTable g_rowCounts = nullptr;

}  // namespace

// For type numbers from any source: one outside the table gives null, which the caller must check.
const TokenTypeInfo* tokenTypeInfo(int type) {
    return type >= 0 && type < kTokenTypeCount ? &kTokenTypes[type] : nullptr;
}

// For rows, where callers want a usable entry without a check: a type past the end of the table is
// treated as IGNORE.
const TokenTypeInfo& tokenTypeOfRow(const ParseTableRow& row) {
    int type = tokenTypeOf(row.type);
    return type < kTokenTypeCount ? kTokenTypes[type] : kTokenTypes[TOK_IGNORE];
}

// These numbers are shared by kKindFlags, the storage masks and the names arrays, so a kind cannot
// be renumbered here alone. A value outside the six kinds falls through to 0.
int storageKindIndex(StorageKind kind) {
    switch (kind) {
        case STORE_SINGLE:
            return 0;
        case STORE_FIXED:
            return 1;
        case STORE_EARRAY:
            return 2;
        case STORE_PTR_SINGLE:
            return 3;
        case STORE_PTR_FIXED:
            return 4;
        case STORE_PTR_EARRAY:
            return 5;
    }
    return 0;
}

// The meaning function gets the whole table and the row number, so its answer may depend on the
// row and not just on the type. Any which other than 0 or 1 is turned away before that function
// sees it.
int tokenFieldMeaning(const ParseTableRow* table, int row, int which) {
    if (which != 0 && which != 1) return FIELD_NONE;
    const TokenTypeInfo& info = tokenTypeOfRow(table[row]);
    return info.fieldmeaning ? info.fieldmeaning(table, row, which) : FIELD_NONE;
}

// subtable is untyped, and its content depends on the row: a reference row, for instance, keeps a
// dictionary name there. The cast is made only after the row's meaning 1 says that it is a define
// list; otherwise the answer is null.
const StaticDefine* tokenDefineList(const ParseTableRow* table, int row) {
    if (!table[row].subtable || tokenFieldMeaning(table, row, 1) != FIELD_STATICDEFINELIST)
        return nullptr;
    return static_cast<const StaticDefine*>(table[row].subtable);
}

// Counts the rows before the end row, which is not included: three rows and an end row give 3. The
// first call walks the table and later ones use the stored count, so the table must have an end
// row and must not change unless its count is forgotten.
int ParserTableRowCount(const ParseTableRow* table) {
    if (!table) return 0;
    if (!g_rowCounts) g_rowCounts = stashTableCreateAddress(64, __FILE__, __LINE__);
    int count = 0;
    // The walk below starts from count, so it relies on a failed lookup leaving the 0 in place.
    if (stashFindInt(g_rowCounts, table, &count)) return count;
    while (!parseRowIsEnd(table[count]))
        ++count;
    stashAddInt(g_rowCounts, table, count, true);
    return count;
}

// Call this before a table is changed or its memory is reused, since a new table at the same
// address would otherwise get the old count. The net plan is dropped too, even when no count was
// stored.
void ParserTableForgetRowCount(const ParseTableRow* table) {
    if (g_rowCounts && table) stashRemove(g_rowCounts, table);
    parserForgetNetPlan(table);
}

// Splits a row's type word into a name and the flags that still need writing. An INT row with
// EARRAY gives "INTARRAY" and a word without storage flags. A storage kind without a name falls
// back to the base name and keeps its flags, so that nothing is lost. For an unknown type the
// result is null and typeWord is left alone.
const char* TokenTypeName(const ParseTableRow* table, int row, uint32_t* typeWord) {
    uint32_t type = table[row].type;
    int token = tokenTypeOf(type);
    if (token >= kTokenTypeCount) return nullptr;
    int kind = storageKindIndex(tokenStoreGetStorageKind(type));
    const char* name = kTokenTypes[token].names[kind];
    if (name)
        type &= ~kTokenStorageFlags;  // the name says how the field is stored
    else
        name = kBaseNames[token];
    if (typeWord) *typeWord = type;
    return name;
}

// Inverse of TokenTypeName, ignoring case: "intarray" gives TOK_INT with EARRAY, and "STRUCT"
// gives TOK_EMBEDDEDSTRUCT with INDIRECT and EARRAY. On failure typeWord is not written.
bool ParserTypeFromName(const char* name, uint32_t* typeWord) {
    if (!name) return false;
    for (int t = 0; t < kTokenTypeCount; ++t) {
        for (int k = 0; k < kStorageKindCount; ++k) {
            const char* candidate = kTokenTypes[t].names[k];
            if (candidate && nocase::equal(candidate, name)) {
                if (typeWord) *typeWord = uint32_t(t) | kKindFlags[k];
                return true;
            }
        }
    }
    // Reached for names that stand for no storage kind, such as "LINK_X" or "IGNORE". No storage
    // flags are added, so the caller has to supply them. A name in both lists, like "INT", is
    // found above as the single kind, whose flags are 0, so the two searches agree.
    for (int t = 0; t < kTokenTypeCount; ++t) {
        if (nocase::equal(kBaseNames[t], name)) {
            if (typeWord) *typeWord = uint32_t(t);
            return true;
        }
    }
    return false;
}
