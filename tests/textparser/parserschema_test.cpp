// The table registry, schemas written from tables and tables built back from them, defaults
// taken from a default record, and BIT rows placed at run time.
#include "textparser/parserschema.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/staticdefine.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "textparser/alltypes.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

namespace {

using vtrtest::ErrorCapture;

// ---- The registry ----

const ParseTableRow kRegistered[] = {{"A", TOK_INT, 0, 0, nullptr, 0}, {}};
// This table stays out of the registry for the whole run: the test below expects a null answer for
// it, although kNamedElsewhere points at it.
const ParseTableRow kOther[] = {{"B", TOK_INT, 0, 0, nullptr, 0}, {}};
// Reached only through the info row of kWithInfoRow. Its table member is kOther and not the table
// that carries the row, so a lookup that returns this very address must have followed the row's
// pointer and cannot have searched by table.
const ParseTableInfo kNamedElsewhere = {kOther, 4, "Other"};
// An info row keeps the pointer to its registry entry in the subtable column. It stands first,
// ahead of the real columns.
const ParseTableRow kWithInfoRow[] = {
    {"WithInfo", TOK_IGNORE | kTokenInfoRowBit, 8, 0, &kNamedElsewhere, 0},
    {"C", TOK_INT, 0, 0, nullptr, 0},
    {},
};
// The same kind of row with a null entry pointer. It marks a table that has an info row but
// nothing to answer with, so the lookup has to come back null.
const ParseTableRow kBareInfoRow[] = {
    {"Bare", TOK_IGNORE | kTokenInfoRowBit, 8, 0, nullptr, 0},
    {},
};

// The tables have static storage because the registry keeps their address (info->table is compared
// with kRegistered) and the entry outlives this test.
TEST(TableRegistry, TablesAreFoundByAddressAndTheFirstEntryStays) {
    EXPECT_TRUE(ParserRegisterTableInfo(kRegistered, 12, "Registered"));
    // A second registration of the same address still returns true, but it changes nothing: the
    // size read back below is 12 and not 99, and the name is the first one.
    EXPECT_TRUE(ParserRegisterTableInfo(kRegistered, 99, "Again"));
    const ParseTableInfo* info = ParserTableInfo(kRegistered);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->table, kRegistered);
    EXPECT_EQ(info->size, 12u);
    EXPECT_STREQ(info->name, "Registered");
    // Unregistered: an info row answers with the entry it points to.
    EXPECT_EQ(ParserTableInfo(kWithInfoRow), &kNamedElsewhere);
    EXPECT_EQ(ParserTableInfo(kBareInfoRow), nullptr);
    EXPECT_EQ(ParserTableInfo(kOther), nullptr);
    EXPECT_EQ(ParserTableInfo(nullptr), nullptr);
}

// ---- Schemas ----

constexpr StaticDefine kKinds[] = {staticDefineIntRows(), staticDefineInt("Ember", 2),
                                   staticDefineEnd()};

// Read from a single keyword line: X is a STRUCTPARAM and the row that ends the record is the line
// break, so "Mark 4" is a whole record with x = 4.
struct Mark {
    int x;
};
const ParseTableRow kMark[] = {
    {"X", TOK_INT | STRUCTPARAM, offsetof(Mark, x), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The storage of level and speed is each named by two rows of kSmall, Grade and Pace being the
// aliases. The other members have one row each.
struct Small {
    int level;
    float speed;
    char* name;
    int pos[3];
    void* zone;
    int kind;
    Mark** marks;
};
// The meaning of the fourth column changes with the type: a default number for Level, a default
// text for Name, an element count for Pos and the record size for Mark.
// SchemaFilesAreWrittenAndReadBack picks rows by index (0, 1, 4, 6, 7 and 8), so a row added or
// moved here shifts those numbers too.
const ParseTableRow kSmall[] = {
    {"Level", TOK_INT | PERSIST, offsetof(Small, level), 3, nullptr,
     FORMAT_PERCENT | FORMAT_LVWIDTH(12) | FORMAT_UI_LEFT},
    {"Speed", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENTHS), offsetof(Small, speed), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Small, name), intptr_t("Aru Vell"), nullptr, 0},
    {"Pos", TOK_INT | FIXED_ARRAY | TOK_MINBITS(6), offsetof(Small, pos), 3, nullptr, 40},
    {"Zone", TOK_REFERENCE_X | INDIRECT, offsetof(Small, zone), 0, "Zones", 0},
    {"Kind", TOK_INT, offsetof(Small, kind), 0, kKinds, 0},
    {"Mark", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Small, marks), sizeof(Mark), kMark,
     0},
    {"Pace", TOK_F32 | REDUNDANTNAME, offsetof(Small, speed), 0, nullptr, 0},
    {"Grade", TOK_INT | REDUNDANTNAME, offsetof(Small, level), 0, nullptr, 0},
    {},
};

// Goes from table to descriptor to text. The descriptor is itself a record with its own parse
// table, so the ordinary text writer prints it and the ordinary clear releases it.
std::string schemaText(const ParseTableRow* table) {
    ParseInfoDescriptor descriptor{};
    EXPECT_TRUE(ParserDescribeSchema(table, &descriptor));
    char* text = nullptr;
    ParserWriteTextString(&text, kParseInfoDescriptorTable, &descriptor);
    std::string s = text ? text : "";
    // The text was copied into s above, so the string and the descriptor can both be released
    // before returning.
    estrDestroy(&text);
    StructClearFields(kParseInfoDescriptorTable, &descriptor);
    return s;
}

// Fixes the exact text. The top table is called root, and a sub-table is called after its parent
// and the column that holds it, hence root.Mark. A format number without a name goes out as
// FORMAT_RAW, and a keyword that is a line break is written in the escaped <& &> form.
TEST(Schemas, EveryRowIsAColumnOfOptions) {
    EXPECT_EQ(schemaText(kSmall),
              "ParseInfo root\r\n"
              "{\r\n"
              "\tColumn NAME( Level ), INT, PERSIST, DEFAULT( 3 ), FORMAT( PERCENT ), "
              "LVWIDTH( 12 ), FORMAT_UI_LEFT\r\n"
              "\tColumn NAME( Speed ), F32, FLOAT_ROUNDING( TENTHS )\r\n"
              "\tColumn NAME( Name ), STRING, DEFAULT_STRING( \"Aru Vell\" )\r\n"
              "\tColumn NAME( Pos ), INTFIXEDARRAY, MINBITS( 6 ), NUM_ELEMENTS( 3 ), "
              "FORMAT_RAW( 40 )\r\n"
              "\tColumn NAME( Zone ), REFERENCE, DICTIONARYNAME( Zones )\r\n"
              "\tColumn NAME( Kind ), INT, STATICDEFINELIST\r\n"
              "\tColumn NAME( Mark ), STRUCT, SUBTABLE( root.Mark )\r\n"
              // Aliases name the row whose storage they share, the first row too.
              "\tColumn NAME( Pace ), F32, REDUNDANTNAME( Speed )\r\n"
              "\tColumn NAME( Grade ), INT, REDUNDANTNAME( Level )\r\n"
              "}\r\n"
              "\r\n"
              "\r\n"
              "ParseInfo root.Mark\r\n"
              "{\r\n"
              "\tColumn NAME( X ), INT, STRUCTPARAM\r\n"
              "\tColumn NAME( <&\\n&> ), END\r\n"
              "}\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
}

// Builds the tables of a schema text; an empty list when it fails.
struct Built {
    // Reads the text into a descriptor and builds the tables from it. The build runs even when the
    // read reports failure, and each result is kept apart, so a test can tell a text that did not
    // parse from a description that could not be built.
    explicit Built(const std::string& text) {
        ParseInfoDescriptor descriptor{};
        parsed = ParserReadText(text.c_str(), kParseInfoDescriptorTable, &descriptor);
        ok = ParseInfoFromDescriptor(&descriptor, &tables, &size);
        // The descriptor is released while the tables live on. Tests read names, default texts and
        // dictionary names from the tables afterwards, so these must not point into the
        // descriptor.
        StructClearFields(kParseInfoDescriptorTable, &descriptor);
    }
    // Runs after failed builds as well, when the list is empty. Records made with a built table
    // have to be cleared before this, since clearing them walks the table.
    ~Built() { ParseInfoFreeTables(&tables); }
    // A copy would hold the same table list, and both destructors would free it.
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    // The root table comes first in the list, whatever its place in the text. Null after a failed
    // build, so check ok before indexing the result.
    const ParseTableRow* root() const { return eaSize(&tables) ? tables[0] : nullptr; }

    bool parsed = false;
    bool ok = false;
    ParseTableRow** tables = nullptr;
    size_t size = 0;
};

// The built table matches the original row for row: keyword, type word, count or default,
// format, the storage it was laid out at, and (depth first) its sub-tables.
void expectSameTable(const ParseTableRow* built, const ParseTableRow* original, int depth = 0) {
    // Bounds the recursion, so a table that holds itself ends in a test failure instead of an
    // endless descent. A failed ASSERT leaves only this call; the callers go on with their next
    // row.
    ASSERT_LT(depth, 4);
    int n = ParserTableRowCount(original);
    // The loop indexes both tables with the same i, so unequal lengths have to stop the comparison
    // here, before it reads past the shorter one.
    ASSERT_EQ(ParserTableRowCount(built), n);
    for (int i = 0; i < n; ++i) {
        const ParseTableRow& b = built[i];
        const ParseTableRow& o = original[i];
        SCOPED_TRACE(o.name);
        EXPECT_STREQ(b.name, o.name);
        EXPECT_EQ(b.type, o.type);
        EXPECT_EQ(b.format, o.format);
        // Offsets are compared for rows with a layout operation, for earrays and for aliases. For
        // other rows the offset in the original is not required to come back.
        if (tokenTypeOfRow(o).ops.layout || tokenHandlerFamily(o.type) == kTokenFamilyEArray ||
            (o.type & REDUNDANTNAME)) {
            EXPECT_EQ(b.offset, o.offset);
        }
        // Asks what the param column means for this row before comparing it. A default text is a
        // pointer that differs between the two tables, so its characters are compared; counts,
        // sizes and default numbers are compared as values. IGNORE rows are left out.
        int meaning = tokenFieldMeaning(original, i, 0);
        if (meaning == FIELD_DEFAULT_STRING) {
            EXPECT_STREQ(reinterpret_cast<const char*>(b.param),
                         reinterpret_cast<const char*>(o.param));
        } else if (meaning != FIELD_NONE && tokenTypeOf(o.type) != TOK_IGNORE) {
            EXPECT_EQ(b.param, o.param);
        }
        // Column 1 of the meaning is the subtable pointer. The built table points to its own
        // sub-table, so the two are compared by content, one level deeper.
        if (tokenFieldMeaning(original, i, 1) == FIELD_SUBTABLE && o.subtable) {
            expectSameTable(static_cast<const ParseTableRow*>(b.subtable),
                            static_cast<const ParseTableRow*>(o.subtable), depth + 1);
        }
        // Here the same pointer holds a dictionary's name, again a separate copy in the built
        // table, so the text counts and not the address.
        if (tokenFieldMeaning(original, i, 1) == FIELD_DICTIONARYNAME) {
            EXPECT_STREQ(static_cast<const char*>(b.subtable),
                         static_cast<const char*>(o.subtable));
        }
    }
}

// A full round trip: table to schema text, text to built table, then both tables used on the same
// record, then the built table back to schema text.
TEST(Schemas, TablesBuiltFromASchemaHaveTheOriginalsLayout) {
    Built built(schemaText(alltypes::kTable));
    ASSERT_TRUE(built.parsed);
    ASSERT_TRUE(built.ok);
    EXPECT_EQ(built.size, sizeof(alltypes::AllTypes));
    EXPECT_EQ(eaSize(&built.tables), 3);  // the record, its parts and its lines
    expectSameTable(built.root(), alltypes::kTable);

    // The built table handles a record of the original layout field for field.
    alltypes::AllTypes rec{}, copy{};
    StructInitFields(sizeof rec, &rec, alltypes::kTable);
    ASSERT_TRUE(ParserReadText(alltypes::kAllTypesText, alltypes::kTable, &rec));
    // The copy is made through the built table from a record filled through the original one. This
    // works only because size and offsets agree; a field laid out elsewhere would show up in the
    // comparison on the next line.
    StructCopy(&copy, built.root(), &rec, built.size);
    EXPECT_EQ(StructCompare(alltypes::kTable, &rec, &copy), 0);
    // Equal totals show that what hangs off the record, such as strings, arrays and nested
    // records, is counted alike by both tables.
    EXPECT_EQ(StructGetMemoryUsage(built.root(), &copy, built.size),
              StructGetMemoryUsage(alltypes::kTable, &rec, sizeof rec));
    // Each record is cleared with the table that filled it, and this one while built still exists.
    StructClearFields(built.root(), &copy);
    StructClearFields(alltypes::kTable, &rec);

    // And its schema is the original's but for the define lists, which are not described.
    std::string again = schemaText(built.root());
    std::string first = schemaText(alltypes::kTable);
    // Cuts every STATICDEFINELIST option out of the original's text, searching again after each
    // cut until none is left. The rest must then match to the last character.
    for (std::string* s : {&first}) {
        for (size_t at; (at = s->find(", STATICDEFINELIST")) != std::string::npos;)
            s->erase(at, std::strlen(", STATICDEFINELIST"));
    }
    EXPECT_EQ(again, first);
}

// Root points to itself and to root.Kid, which points back to root. Sizing has to treat such a
// field as one pointer, whatever it points to, or it would never finish. Next is given before root
// is complete and Kids before root.Kid is seen, so links can only be settled after all tables are
// read.
TEST(Schemas, StructuresThatHoldThemselvesByPointerAreSized) {
    Built built(
        "ParseInfo root\n{\nColumn NAME( Id ), INT\nColumn NAME( Next ), OPTIONALSTRUCT, "
        "SUBTABLE( root )\nColumn NAME( Kids ), STRUCT, SUBTABLE( root.Kid )\n}\n"
        "ParseInfo root.Kid\n{\nColumn NAME( Back ), OPTIONALSTRUCT, SUBTABLE( root )\n"
        "Column NAME( Flag ), U8\n}\n");
    ASSERT_TRUE(built.ok);
    const ParseTableRow* root = built.root();
    // The int takes bytes 0 to 3 and the gap up to 8 aligns Next; Kids follows at 16 and ends at
    // 24. The numbers assume 8-byte pointers.
    EXPECT_EQ(built.size, 24u);  // int, then two pointers
    EXPECT_EQ(root[1].offset, 8u);
    // For a struct column param is the size of the record pointed to, here root's own 24 bytes.
    EXPECT_EQ(root[1].param, 24);
    EXPECT_EQ(root[2].param, 16);  // a pointer and a byte, rounded to the pointer
    // The link goes to the very same table and not to a copy of it.
    EXPECT_EQ(root[1].subtable, root);
}

// A bad option costs only itself: the table is still built, the column stays and exactly one
// report is made. Options are judged against the type named so far, which is why DEFAULT( 3 )
// ahead of INT is refused while the same option after INT is valid.
TEST(Schemas, BadOptionsAreReportedAndLeftOut) {
    struct Case {
        const char* column;
        const char* report;
    } cases[] = {
        {"DEFAULT( 3 ), INT",
         "Invalid option DEFAULT passed to ParseInfoFromTable.  You may need to state the "
         "correct type first"},
        {"INT, SUBTABLE( root )",
         "Option SUBTABLE passed to an invalid field type in ParseInfoFromTable.  You may need to "
         "state the correct type first"},
        {"INT, DEFAULT", "No param given to option DEFAULT in ParseInfoFromTable"},
        {"INT, DEFAULT( three )", "Invalid param three to DEFAULT in ParseInfoFromTable"},
        {"INT, NAME", "Name not given parameter in ParseInfoFromTable"},
        {"INT, REDUNDANTNAME", "REDUNDANTNAME not given parameter in ParseInfoFromTable"},
        {"F32, FLOAT_ROUNDING( HALVES )", "Invalid param HALVES to FLOAT_ROUNDING in ParseInfoFromTable"},
        {"F32, FLOAT_ROUNDING", "FLOAT_ROUNDING missing parameter in ParseInfoFromTable"},
        {"INT, MINBITS( 0 )", "Invalid param 0 to MINBITS in ParseInfoFromTable"},
        {"INT, MINBITS", "MINBITS missing parameter in ParseInfoFromTable"},
        {"INT, LVWIDTH( 256 )", "Invalid param 256 to LVWIDTH in ParseInfoFromTable"},
        {"INT, LVWIDTH", "LVWIDTH missing parameter in ParseInfoFromTable"},
        {"INT, FORMAT( FANCY )", "Invalid param FANCY to FORMAT in ParseInfoFromTable"},
        {"INT, FORMAT", "FORMAT missing parameter in ParseInfoFromTable"},
        {"INT, FORMAT_RAW( x )", "Invalid param x to FORMAT_RAW in ParseInfoFromTable"},
        {"INT, FORMAT_RAW", "FORMAT_RAW missing parameter in ParseInfoFromTable"},
        {"INT, \"\"", "Invalid format encountered in ParseInfoFromTable"},
        {"INT, DICTIONARYNAME( Zones )",
         "Invalid option DICTIONARYNAME passed to ParseInfoFromTable.  You may need to state the "
         "correct type first"},
        {"INT, INDIRECT", "Invalid type for column 2 of root in ParseInfoFromTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ErrorCapture errors;
        // The column under test is the second one, after a plain U8. The report for INDIRECT
        // counts from one and so says column 2, while the row is at index 1 below.
        Built built(std::string("ParseInfo root\n{\nColumn NAME( A ), U8\nColumn NAME( B ), ") +
                    c.column + "\n}\n");
        ASSERT_TRUE(built.ok);
        // If the report is missing, the first captured one is printed; the count is tested so that
        // an empty list is not indexed.
        EXPECT_TRUE(errors.saw(c.report)) << (errors.count() ? errors.texts()[0] : "");
        EXPECT_EQ(errors.count(), 1u);
        const ParseTableRow& row = built.root()[1];
        EXPECT_STREQ(row.name, "B");
        // What was refused is not stored: no default, precision, format or storage flag.
        EXPECT_EQ(row.param, 0);
        // With the type bits masked off nothing may remain, so this covers precision, rounding,
        // storage and option flags in one check.
        EXPECT_EQ(row.type & ~kTokenTypeMask, 0u);
        EXPECT_EQ(row.format, 0u);
    }
    // Unknown words are no options at all.
    ErrorCapture errors;
    // An unknown word neither reports nor leaves a trace in the type word, unlike a known option
    // with a bad parameter.
    Built quiet("ParseInfo root\n{\nColumn NAME( A ), INT, SHINY\n}\n");
    ASSERT_TRUE(quiet.ok);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(quiet.root()[0].type, uint32_t(TOK_INT));
}

TEST(Schemas, OptionsGivenUnderAnEarlierTypeNameDoNotOutliveIt) {
    // Type names are ORed: what an earlier one let the column set must not become a default
    // text, a define list or a dictionary of the final type.
    Built built(
        "ParseInfo root\n{\nColumn NAME( A ), INT, DEFAULT( 3 ), STRING\n"
        "Column NAME( B ), REFERENCE, DICTIONARYNAME( Zones ), INT16\n}\n");
    ASSERT_TRUE(built.ok);
    const ParseTableRow* root = built.root();
    EXPECT_EQ(tokenTypeOf(root[0].type), TOK_CURRENTFILE_X);  // INT | STRING
    // DEFAULT( 3 ) was accepted while the column was an INT. Once the final type is known the 3
    // has to go, or later code could take it for something other than a number.
    EXPECT_EQ(root[0].param, 0);
    EXPECT_EQ(tokenTypeOf(root[1].type), TOK_STASHTABLE_X);  // REFERENCE | INT16
    EXPECT_EQ(root[1].subtable, nullptr);
    // The record is sized at run time from the build. Initialising and clearing it shows that no
    // leftover param or subtable is followed as a pointer.
    std::vector<char> rec(built.size);
    StructInitFields(built.size, rec.data(), root);  // no default text to read
    StructClearFields(root, rec.data());
}

// Unlike a bad option, each of these makes the whole build fail, with no tables handed out. Some
// faults are in the links (no root, a missing sub-table or alias target), others in the sizes: a
// record that contains itself has no finite size, and 20000 ints would take 80000 bytes. The last
// case shows that a table root does not refer to is checked as well.
TEST(Schemas, SchemasThatCannotBeBuiltFailWhole) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"ParseInfo top\n{\nColumn NAME( A ), INT\n}\n",
         "Could not find root parse table in ParseInfoFromDescriptor"},
        {"ParseInfo root\n{\nColumn NAME( A ), STRUCT\n}\n",
         "Missing subtable from TOK_STRUCT in ParseInfoFixupSubtablePointers"},
        {"ParseInfo root\n{\nColumn NAME( A ), STRUCT, SUBTABLE( root.Gone )\n}\n",
         "Invalid subtable reference root.Gone.  Missing target table"},
        {"ParseInfo root\n{\nColumn NAME( A ), INT\nColumn NAME( B ), INT, REDUNDANTNAME( C )\n}\n",
         "REDUNDANTNAME given name of invalid field C.  This doesn't not match another field in "
         "the struct."},
        // An alias must store what the field it names stores.
        {"ParseInfo root\n{\nColumn NAME( A ), INT\nColumn NAME( B ), STRING, REDUNDANTNAME( A )\n}\n",
         "REDUNDANTNAME given name of invalid field A."},
        {"ParseInfo root\n{\nColumn NAME( A ), EMBEDDEDSTRUCT, SUBTABLE( root )\n}\n",
         "ParseInfoFromDescriptor: root holds itself in place"},
        {"ParseInfo root\n{\nColumn NAME( A ), FIXEDCHAR, DEFAULT( 2000000 )\n}\n",
         "ParseInfoFromDescriptor: field A of root has an invalid size 2000000"},
        {"ParseInfo root\n{\nColumn NAME( A ), FIXEDSTRING\n}\n",
         "ParseInfoFromDescriptor: field A of root has an invalid size 0"},
        {"ParseInfo root\n{\nColumn NAME( A ), INTFIXEDARRAY, NUM_ELEMENTS( 20000 )\n}\n",
         "ParseInfoFromDescriptor: structure root is too large"},
        {"ParseInfo root\n{\nColumn NAME( A ), INT\n}\nParseInfo root.Empty\n{\n}\n",
         "ParseInfoFromDescriptor: table root.Empty has no columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorCapture errors;
        Built built(c.text);  // everything built on the way is freed (the leak checker sees)
        EXPECT_FALSE(built.ok);
        // A failed build leaves the list empty and not partly filled, so a caller has nothing to
        // release.
        EXPECT_EQ(eaSize(&built.tables), 0);
        // Only the presence of the expected report is checked here; further reports for the same
        // text are allowed.
        EXPECT_TRUE(errors.saw(c.report)) << (errors.count() ? errors.texts()[0] : "");
    }
}

// The same round trip as above, but through a file and with a table that has aliases, a dictionary
// and a default text.
TEST(Schemas, SchemaFilesAreWrittenAndReadBack) {
    vtrtest::TempDir dir;
    std::string path = "/" + dir.file("small.schema.txt");  // a disk path
    ASSERT_TRUE(ParserWriteSchema(kSmall, path.c_str()));
    ParseTableRow** tables = nullptr;
    size_t size = 0;
    ASSERT_TRUE(ParserReadSchema(path.c_str(), &tables, &size));
    EXPECT_EQ(size, sizeof(Small));
    // One table for root and one for root.Mark, in that order.
    ASSERT_EQ(eaSize(&tables), 2);
    EXPECT_STREQ(static_cast<const char*>(tables[0][4].subtable), "Zones");
    // The Mark row points into the same list, so the sub-table is released with the list and not
    // on its own.
    EXPECT_EQ(tables[0][6].subtable, tables[1]);
    // Aliases share the storage of the rows they name.
    EXPECT_EQ(tables[0][7].offset, tables[0][1].offset);
    EXPECT_EQ(tables[0][8].offset, tables[0][0].offset);

    // The built table reads text into a record of its own size.
    std::vector<char> rec(size);
    // Initialising through the built table gives name its default, which shows that the default
    // text survived the trip through the file.
    StructInitFields(size, rec.data(), tables[0]);
    EXPECT_STREQ(reinterpret_cast<Small*>(rec.data())->name, "Aru Vell");
    // Grade is an alias of Level, so the 7 replaces the default 3 in level. Each Mark line appends
    // one record to the earray.
    EXPECT_TRUE(ParserReadText("Grade 7\nMark 4\nMark 5\n", tables[0], rec.data()));
    auto* small = reinterpret_cast<Small*>(rec.data());
    EXPECT_EQ(small->level, 7);
    ASSERT_EQ(eaSize(&small->marks), 2);
    EXPECT_EQ(small->marks[1]->x, 5);
    // The record goes first: clearing it walks tables[0], which the next call frees.
    StructClearFields(tables[0], rec.data());
    ParseInfoFreeTables(&tables);
    // The list pointer is reset by the free, so the same variable can be handed to the read of a
    // missing file below.
    EXPECT_EQ(tables, nullptr);
    EXPECT_FALSE(ParserReadSchema(("/" + dir.file("missing.txt")).c_str(), &tables, &size));
}

// ---- Defaults from a default record ----

struct Geometry {
    char* name;
    int size;
    float alpha;
    int* frames;
    int line;
    int32_t usedSize;
    uint32_t* used;
};
// Used records which rows a text has named, and its param is the offset of usedSize, the member
// that goes with the bit array. StructApplyDefaultsFrom depends on this row and returns false for
// a table without one.
const ParseTableRow kGeometry[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Geometry, name), 0, nullptr, 0},
    {"Size", TOK_INT, offsetof(Geometry, size), 0, nullptr, 0},
    {"Alpha", TOK_F32, offsetof(Geometry, alpha), 0, nullptr, 0},
    {"Frames", TOK_INT | EARRAY, offsetof(Geometry, frames), 0, nullptr, 0},
    {"Scale", TOK_INT | REDUNDANTNAME, offsetof(Geometry, size), 0, nullptr, 0},
    {"LineNum", TOK_LINENUM, offsetof(Geometry, line), 0, nullptr, 0},
    {"Used", TOK_USEDFIELD_X | INDIRECT, offsetof(Geometry, used), offsetof(Geometry, usedSize),
     nullptr, 0},
    {},
};

// The record names Alpha and, through Scale, Size; Name and Frames are missing and must be filled
// in. The default record's 0.5 and 8 must not replace the 0.25 and 3 that were given.
TEST(DefaultsFrom, FieldsTheTextDidNotNameComeFromTheDefaultRecord) {
    Geometry defaults{}, rec{};
    StructInitFields(sizeof defaults, &defaults, kGeometry);
    StructInitFields(sizeof rec, &rec, kGeometry);
    ASSERT_TRUE(ParserReadText("Name Standard\nSize 8\nAlpha 0.5\nFrames 1, 2, 3\n", kGeometry,
                               &defaults));
    // Named through an alias of its storage, Size counts as given.
    ASSERT_TRUE(ParserReadText("Alpha 0.25\nScale 3\n", kGeometry, &rec));
    // Line numbers and used bits describe the record itself. Both are noted before the call to
    // show that the default record's values are not copied over them.
    rec.line = 17;
    uint32_t* bits = rec.used;
    EXPECT_TRUE(StructApplyDefaultsFrom(kGeometry, &rec, &defaults));
    EXPECT_STREQ(rec.name, "Standard");
    EXPECT_NE(rec.name, defaults.name);  // a copy of its own
    EXPECT_EQ(rec.size, 3);
    EXPECT_FLOAT_EQ(rec.alpha, 0.25f);
    ASSERT_EQ(eaSize(&rec.frames), 3);
    EXPECT_EQ(rec.frames[2], 3);
    EXPECT_EQ(rec.line, 17);
    EXPECT_EQ(rec.used, bits);

    // A record read from no text takes every field.
    Geometry blank{};
    // Initialised but not read into, so no used bit is set and size comes out as the default 8.
    StructInitFields(sizeof blank, &blank, kGeometry);
    EXPECT_TRUE(StructApplyDefaultsFrom(kGeometry, &blank, &defaults));
    EXPECT_EQ(blank.size, 8);
    EXPECT_EQ(StructApplyDefaultsFrom(kMark, &blank, &defaults), false);  // no used-field row
    // All three records are cleared separately, which works only because texts and arrays were
    // copied and not shared.
    for (Geometry* g : {&defaults, &rec, &blank})
        StructClearFields(kGeometry, g);
}

// ---- BIT rows ----

TEST(BitRows, UnplacedRowsTakeTheFirstSetBitOfTheMask) {
    // Not const, since the fixup writes offset and param into the rows. Fixed already has a place,
    // and Count has the unplaced offset but is not a BIT row; neither may be touched.
    ParseTableRow table[] = {
        {"Lit", TOK_BIT, kBitRowUnplaced, 0, nullptr, 0},
        {"Fixed", TOK_BIT, 3, 2, nullptr, 0},
        {"Count", TOK_INT, kBitRowUnplaced, 0, nullptr, 0},
        {"Dark", TOK_BIT, kBitRowUnplaced, 0, nullptr, 0},
        {},
    };
    uint8_t mask[kBitRowMaskBytes] = {};
    ParseTableFixupBitRow(table, mask);  // no bit set: nothing moves
    EXPECT_EQ(table[0].offset, kBitRowUnplaced);
    mask[5] = 0x30;  // bits 44 and 45: the first is 44
    // A set bit in a later byte, which must lose to the one in byte 5.
    mask[20] = 0x01;
    ParseTableFixupBitRow(table, mask);
    // Both unplaced rows receive the same bit; the second does not move on to bit 45. Bit 44 is 5
    // * 8 + 4, so offset is the byte, 5, and param the bit within it, 4.
    for (int i : {0, 3}) {
        EXPECT_EQ(table[i].offset, 5u);
        EXPECT_EQ(table[i].param, 4);
    }
    EXPECT_EQ(table[1].offset, 3u);
    EXPECT_EQ(table[1].param, 2);
    EXPECT_EQ(table[2].offset, kBitRowUnplaced);
}

}  // namespace
