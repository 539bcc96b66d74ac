// The token-type table: its entries, storage kinds, schema names, field meanings, the operation
// matrix, neutral results of absent operations, and row counts of tables.
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/simplebuf.h"

namespace {

// The table is indexed by type number, so the entry found at t must carry t in its type member.
// Each entry states its storage kinds twice, as a bit mask and as a row of names, and this test
// holds the two together.
TEST(TokenTable, EntriesAgreeWithTheirStorageMasks) {
    for (int t = 0; t < kTokenTypeCount; ++t) {
        const TokenTypeInfo* info = tokenTypeInfo(t);
        // Stops the test at a hole in the table, since the lines below read through info.
        ASSERT_NE(info, nullptr) << t;
        EXPECT_EQ(info->type, t);
        EXPECT_EQ(info->storage & STORE_PTR_FIXED, 0u)
            << "no type stores fixed arrays of pointers: " << t;
        for (int k = 0; k < kStorageKindCount; ++k) {
            bool allowed = info->storage & (1u << k);
            // A name must be present exactly where bit k of storage is set. A new storage kind for
            // a type therefore needs both its bit and its name, and a name without its bit fails
            // as well.
            EXPECT_EQ(info->names[k] != nullptr, allowed) << "type " << t << " kind " << k;
        }
        EXPECT_NE(info->fieldmeaning, nullptr) << t;
    }
    // The valid range is 0 to kTokenTypeCount - 1. The nearest number outside each end gives null
    // instead of an entry.
    EXPECT_EQ(tokenTypeInfo(-1), nullptr);
    EXPECT_EQ(tokenTypeInfo(kTokenTypeCount), nullptr);
}

// Which operations each type has, in the order fieldmeaning, setdefault, destroy, preread, parse,
// writetext, writebin, readbin, senddiff, recvdiff, freerecvids, tostring, fromstring, compare,
// memsize, layout, copyalloc, copy, byteswap. The types whose handlers come with the link,
// reference, function-call and nested-structure code have only their field meanings so far.
struct MatrixRow {
    // Taken as an index into the type table. The matrix test dereferences the lookup without a
    // null check, so a row has to name a type that the table holds.
    int type;
    // One character per operation, 19 in all. Only 'x' counts as present; the test reads every
    // other character as absent.
    const char* ops;
};
// To read a row, count columns from zero: STASHTABLE_X has an 'x' at 0, 2, 4 and 14 to 17, which
// are fieldmeaning, destroy, parse, memsize, layout, copyalloc and copy. Adding or removing a
// handler of a listed type means changing its character here.
constexpr MatrixRow kMatrix[] = {
    {TOK_IGNORE, "x---x--------------"},        {TOK_START, "x------------------"},
    {TOK_END, "x---x--------------"},           {TOK_U8, "xx--xxxxxx-xxx-x-x-"},
    {TOK_INT16, "xx--xxxxxx-xxx-x-xx"},         {TOK_INT, "xx--xxxxxx-xxx-x-xx"},
    {TOK_INT64, "xx--xxxxxx-xxx-x-xx"},         {TOK_F32, "xx--xxxxxx-xxx-x-xx"},
    {TOK_DEGREES, "xx--xxxxxx-xxx-x-xx"},       {TOK_FIXEDSTRING, "xxx-xxxxxx-xxxxxxx-"},
    {TOK_FIXEDCHAR, "xx--xxxxxx---x-x-x-"},     {TOK_RAW, "x---xxxxxx---x-x-x-"},
    {TOK_POINTER_X, "x-x-xxxxxx---xxxxx-"},     {TOK_CURRENTFILE_X, "x-xxx-xxxx-xxxxxxx-"},
    {TOK_TIMESTAMP, "x--xx-xxxx---x-x-xx"},     {TOK_LINENUM, "x--xx-xxxx---x-x-xx"},
    {TOK_USEDFIELD_X, "x-xxx-xxxx---xxxxx-"},   {TOK_BOOL, "xx--xxxxxx-xxx-x-x-"},
    {TOK_FLAGS, "xx--xxxxxx-xxx-x-xx"},         {TOK_FLAGARRAY_X, "xx--xxxxxx-xxx-x-xx"},
    {TOK_BOOLFLAG, "xx--xxxxxx-xxx-x-x-"},      {TOK_QUATPYR_X, "x---xxxxxx-xxx-x-xx"},
    {TOK_MATPYR_X, "x---xxxxxx-xxx-x-xx"},      {TOK_CONDRGB_X, "x---xxxxxx-xxx-x-x-"},
    {TOK_FIXEDFILENAME, "xxx-xxxxxx-xxxxxxx-"}, {TOK_STASHTABLE_X, "x-x-x---------xxxx-"},
    {TOK_BIT, "x---x--------------"},           {TOK_DEPRECATED, "x---x--------------"},
};
// For these types only the presence of a field meaning is checked. Their missing handlers are not
// asserted here, so a type that gains handlers gets its operations checked only once it has a row
// in kMatrix.
constexpr int kLaterTypes[] = {TOK_LINK_X, TOK_REFERENCE_X, TOK_FUNCTIONCALL_X, TOK_UNPARSED_X,
                               TOK_EMBEDDEDSTRUCT};

// Turns the handler pointers of one entry into flags in the column order of MatrixRow::ops. The
// position in the list is the only link between a pointer and its column, so a new operation has
// to go in at the same place here and in every matrix string.
std::vector<bool> presentOps(const TokenTypeInfo& i) {
    const TokenOps& o = i.ops;
    // fieldmeaning and preread are members of the entry itself, while the other seventeen come
    // from its ops.
    return {i.fieldmeaning != nullptr, o.setdefault != nullptr,  o.destroy != nullptr,
            i.preread != nullptr,      o.parse != nullptr,       o.writetext != nullptr,
            o.writebin != nullptr,     o.readbin != nullptr,     o.senddiff != nullptr,
            o.recvdiff != nullptr,     o.freerecvids != nullptr, o.tostring != nullptr,
            o.fromstring != nullptr,   o.compare != nullptr,     o.memsize != nullptr,
            o.layout != nullptr,       o.copyalloc != nullptr,   o.copy != nullptr,
            o.byteswap != nullptr};
}

TEST(TokenTable, EveryTypeHasTheOperationsOfTheMatrix) {
    for (const MatrixRow& m : kMatrix) {
        std::string expected = m.ops;
        std::vector<bool> got = presentOps(*tokenTypeInfo(m.type));
        // Checked before the loop because the loop indexes expected by the positions of got. A
        // matrix string of the wrong length stops here instead of shifting columns or being read
        // past its end.
        ASSERT_EQ(expected.size(), got.size());
        for (size_t c = 0; c < got.size(); ++c)
            EXPECT_EQ(got[c], expected[c] == 'x') << "type " << m.type << " operation " << c;
    }
    for (int t : kLaterTypes)
        EXPECT_NE(tokenTypeInfo(t)->fieldmeaning, nullptr) << t;
}

// Runs each case both ways: from the type word to its kind, name and left-over flags, and then
// from the name back to a type word.
TEST(TokenTable, SchemaNamesFollowTheStorageKind) {
    struct Case {
        uint32_t type;
        StorageKind kind;
        const char* name;
        uint32_t rest;  // the type word the name leaves to be written as flags
    } cases[] = {
        {TOK_INT, STORE_SINGLE, "INT", TOK_INT},
        {TOK_INT | EARRAY, STORE_EARRAY, "INTARRAY", TOK_INT},
        {TOK_INT | FIXED_ARRAY | SERVER_ONLY, STORE_FIXED, "INTFIXEDARRAY", TOK_INT | SERVER_ONLY},
        {TOK_FIXEDSTRING, STORE_SINGLE, "FIXEDSTRING", TOK_FIXEDSTRING},
        {TOK_FIXEDSTRING | INDIRECT, STORE_PTR_SINGLE, "STRING", TOK_FIXEDSTRING},
        {TOK_FIXEDSTRING | INDIRECT | EARRAY | POOL_STRING, STORE_PTR_EARRAY, "STRINGARRAY",
         TOK_FIXEDSTRING | POOL_STRING},
        {TOK_EMBEDDEDSTRUCT | INDIRECT, STORE_PTR_SINGLE, "OPTIONALSTRUCT", TOK_EMBEDDEDSTRUCT},
        {TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, STORE_PTR_EARRAY, "STRUCT", TOK_EMBEDDEDSTRUCT},
        {TOK_FIXEDFILENAME | INDIRECT, STORE_PTR_SINGLE, "FILENAME", TOK_FIXEDFILENAME},
        // No name for the kind: the base name, and the flags stay.
        {TOK_U8 | EARRAY, STORE_EARRAY, "U8", TOK_U8 | EARRAY},
        {TOK_POINTER_X, STORE_SINGLE, "POINTER_X", TOK_POINTER_X},
        {TOK_BIT, STORE_SINGLE, "BIT", TOK_BIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table of one field, closed by an empty row. Only the type word matters to the name, so
        // offset, param and subtable stay zero.
        ParseTableRow rows[] = {{"f", c.type, 0, 0, nullptr, 0}, {}};
        EXPECT_EQ(tokenStoreGetStorageKind(c.type), c.kind);
        uint32_t rest = 0;
        EXPECT_STREQ(TokenTypeName(rows, 0, &rest), c.name);
        EXPECT_EQ(rest, c.rest);
        // Reading the name back gives the token type and the storage flags it stands for.
        uint32_t fromName = 0;
        ASSERT_TRUE(ParserTypeFromName(c.name, &fromName));
        // The name brings back the flags it stands for and rest supplies the others, so together
        // they must rebuild the word. INTFIXEDARRAY gives TOK_INT with FIXED_ARRAY, rest adds
        // SERVER_ONLY, and the result is the original type. With U8 the EARRAY flag comes from
        // rest, because the name does not express it.
        EXPECT_EQ(fromName | c.rest, c.type | (c.rest & kTokenTypeMask));
    }
    uint32_t word = 0;
    // Names are matched without regard to case: the schema name is STRINGARRAY.
    EXPECT_TRUE(ParserTypeFromName("stringarray", &word));
    EXPECT_EQ(word, TOK_FIXEDSTRING | INDIRECT | EARRAY);
    // An unknown name and a null name are both reported by the return value, so callers must test
    // it before using the word.
    EXPECT_FALSE(ParserTypeFromName("NOTATYPE", &word));
    EXPECT_FALSE(ParserTypeFromName(nullptr, &word));
}

// What param holds depends on the storage as well as on the type. For TOK_INT it is a default when
// single, an element count when fixed and nothing when growing; for TOK_FIXEDSTRING it is the
// buffer length in place but a default string behind a pointer.
TEST(TokenTable, FieldMeaningsOfParamAndSubtable) {
    struct Case {
        uint32_t type;
        int param, subtable;
    } cases[] = {
        {TOK_INT, FIELD_DEFAULT, FIELD_STATICDEFINELIST},
        {TOK_INT | FIXED_ARRAY, FIELD_NUM_ELEMENTS, FIELD_STATICDEFINELIST},
        {TOK_INT | EARRAY, FIELD_NONE, FIELD_STATICDEFINELIST},
        {TOK_FIXEDSTRING, FIELD_STRING_LENGTH, FIELD_STATICDEFINELIST},
        {TOK_FIXEDSTRING | INDIRECT, FIELD_DEFAULT_STRING, FIELD_STATICDEFINELIST},
        {TOK_FIXEDSTRING | INDIRECT | EARRAY, FIELD_NONE, FIELD_STATICDEFINELIST},
        {TOK_CURRENTFILE_X | INDIRECT, FIELD_DEFAULT_STRING, FIELD_STATICDEFINELIST},
        {TOK_FIXEDCHAR, FIELD_DEFAULT, FIELD_STATICDEFINELIST},
        {TOK_RAW, FIELD_SIZE, FIELD_NONE},
        {TOK_POINTER_X | INDIRECT, FIELD_SIZE_OFFSET, FIELD_NONE},
        {TOK_USEDFIELD_X | INDIRECT, FIELD_SIZE_OFFSET, FIELD_NONE},
        {TOK_LINK_X | INDIRECT, FIELD_DEFAULT_STRING, FIELD_LINK_DESC},
        {TOK_LINK_X | INDIRECT | EARRAY, FIELD_NONE, FIELD_LINK_DESC},
        {TOK_REFERENCE_X | INDIRECT, FIELD_DEFAULT_STRING, FIELD_DICTIONARYNAME},
        {TOK_EMBEDDEDSTRUCT, FIELD_STRUCT_SIZE, FIELD_SUBTABLE},
        {TOK_FUNCTIONCALL_X | INDIRECT | EARRAY, FIELD_NONE, FIELD_NONE},
        {TOK_STASHTABLE_X | INDIRECT, FIELD_NONE, FIELD_NONE},
        {TOK_END, FIELD_NONE, FIELD_NONE},
    };
    for (const Case& c : cases) {
        ParseTableRow rows[] = {{"f", c.type, 0, 0, nullptr, 0}, {}};
        // The last argument picks the column: 0 is param and 1 is subtable. std::hex only affects
        // how a failure prints the type word.
        EXPECT_EQ(tokenFieldMeaning(rows, 0, 0), c.param) << std::hex << c.type;
        EXPECT_EQ(tokenFieldMeaning(rows, 0, 1), c.subtable) << std::hex << c.type;
        // Only columns 0 and 1 carry a meaning, so the next index gives FIELD_NONE whatever the
        // type.
        EXPECT_EQ(tokenFieldMeaning(rows, 0, 2), FIELD_NONE);
    }
}

TEST(TokenTable, AbsentOperationsGiveTheirNeutralResults) {
    struct Record {
        void** lines;
    } a{}, b{};
    // UNPARSED has no handlers yet; its walker still answers every operation.
    const ParseTableRow rows[] = {{"Lines", TOK_UNPARSED_X | INDIRECT | EARRAY, 0, 0, nullptr, 0},
                                  {}};
    // By the matrix, BIT has only a field meaning and a parse handler. Each call below except
    // parse therefore asks the walker for an operation the type lacks, and it must return instead
    // of calling through a null pointer.
    const ParseTableRow single[] = {{"Bits", TOK_BIT, 0, 0, nullptr, 0}, {}};
    const TokenOps& walker = tokenWalker(single[0].type);
    // The same write buffer is handed to readbin below, which works because a BIT field neither
    // writes nor takes any bytes.
    SimpleBuf* buf = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    char text[8] = "x";
    EXPECT_EQ(walker.parse(nullptr, single, 0, &a, 0, nullptr), 0);
    EXPECT_EQ(walker.compare(single, 0, &a, &b, 0), 0);
    EXPECT_EQ(walker.memsize(single, 0, &a, 0), 0u);
    // The binary operations answer true with nothing transferred, so a field without a binary form
    // does not make its record fail. The text operations below answer false instead, as no text
    // was produced or consumed.
    EXPECT_TRUE(walker.writebin(buf, single, 0, &a, 0, &bytes, 0, 0));
    EXPECT_TRUE(walker.readbin(buf, single, 0, &a, 0, &bytes));
    EXPECT_FALSE(walker.tostring(single, 0, &a, 0, text, sizeof text));
    EXPECT_FALSE(walker.fromstring(single, 0, &a, 0, "1"));
    EXPECT_EQ(bytes, 0);
    // A growing array of a type without element handlers still costs its count.
    EXPECT_EQ(tokenWalker(rows[0].type).compare(rows, 0, &a, &b, 0), 0);
    // a.lines is null and counts as an empty array, so no element is visited and the count alone
    // goes out. bytes was still 0 after the BIT calls, which makes the total exactly 4.
    EXPECT_TRUE(tokenWalker(rows[0].type).writebin(buf, rows, 0, &a, 0, &bytes, 0, 0));
    EXPECT_EQ(bytes, 4);
    SimpleBufClose(buf);
}

// The count covers the rows before the terminator. A row ends the table only when its name is
// empty or null and its type is 0 too, so the five rows up to "}" count and the row after the end
// is not reached.
TEST(TokenTable, RowCountsIncludeEveryRowAndAreCached) {
    std::vector<ParseTableRow> rows = {
        {"Info", TOK_IGNORE | kTokenInfoRowBit, sizeof(int), 0, nullptr, 0},
        {"{", TOK_START, 0, 0, nullptr, 0},
        {"", TOK_INT, 0, 0, nullptr, 0},  // no name, but a type: not the end
        {nullptr, TOK_INT, 0, 0, nullptr, 0},
        {"}", TOK_END, 0, 0, nullptr, 0},
        {"", 0, 0, 0, nullptr, 0},
        {"AfterTheEnd", TOK_INT, 0, 0, nullptr, 0},
    };
    EXPECT_EQ(ParserTableRowCount(rows.data()), 5);
    // Puts a terminator at index 2, so a fresh count would be 2. The next call still answers 5,
    // which shows that changing a table in place does not update its count.
    rows[2] = ParseTableRow{};
    EXPECT_EQ(ParserTableRowCount(rows.data()), 5);  // answered from the cache
    // A table whose rows change needs this call before it is counted again; the new count then
    // stops after "Info" and "{".
    ParserTableForgetRowCount(rows.data());
    EXPECT_EQ(ParserTableRowCount(rows.data()), 2);
    // The vector's memory is released when the test ends. Dropping the entry keeps a later table
    // at the same address from being given this count.
    ParserTableForgetRowCount(rows.data());
    EXPECT_EQ(ParserTableRowCount(nullptr), 0);
}

}  // namespace
