// The text parser's self-test.
#include "textparser/parsertest.h"

#include "core/staticdefine.h"
#include "file/conprint.h"
#include "file/file.h"
#include "system/osutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/parserschema.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

#include <cstddef>
#include <string>

namespace {

DefineContext* g_intDefines = nullptr;
DefineContext* g_textDefines = nullptr;

// Plain name rows: the context adders take rows up to the first without a name.
const StaticDefine kIntDefines[] = {
    staticDefineInt("flagEight", 8),
    staticDefineInt("flagSixteen", 16),
    staticDefineEnd(),
};
const StaticDefine kTextDefines[] = {
    staticDefineText("Foo", "Bar"),
    staticDefineText("Good", "Food"),
    staticDefineText("Holy", "Metal"),
    staticDefineEnd(),
};
// The flag names of the field, then the text context, which leads on to the integer one.
const StaticDefine kMaskDefines[] = {
    staticDefineIntRows(),
    staticDefineInt("flagOne", 1),
    staticDefineInt("flagTwo", 2),
    staticDefineInt("flagFour", 4),
    staticDefineContext(&g_textDefines),
    staticDefineEnd(),
};
const StaticDefine kTextFieldDefines[] = {
    staticDefineContext(&g_textDefines),
    staticDefineEnd(),
};

const ParseTableRow kLineTable[] = {
    {"Number", TOK_INT | STRUCTPARAM, offsetof(ParserTestLine, number), 0, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(ParserTestLine, text), 0, nullptr, 0},
    {"Value", TOK_F32 | STRUCTPARAM, offsetof(ParserTestLine, value), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kIntsTable[] = {
    {"Values", TOK_INT | EARRAY | STRUCTPARAM, offsetof(ParserTestInts, values), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kBlockTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"maskfield", TOK_FLAGS, offsetof(ParserTestBlock, maskfield), 0, kMaskDefines, 0},
    {"definefield", TOK_FIXEDSTRING | INDIRECT, offsetof(ParserTestBlock, definefield), 0, kTextFieldDefines, 0},
    {"floatarray", TOK_F32 | EARRAY, offsetof(ParserTestBlock, floatarray), 0, nullptr, 0},
    {"testinitfloat", TOK_F32, offsetof(ParserTestBlock, testinitfloat), -1, nullptr, 0},
    {"intarray", TOK_INT | EARRAY, offsetof(ParserTestBlock, intarray), 0, nullptr, 0},
    {"singlelinestruct", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParserTestBlock, singlelinestruct),
     sizeof(ParserTestLine), kLineTable, 0},
    {"structintarray", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParserTestBlock, structintarray),
     sizeof(ParserTestInts), kIntsTable, 0},
    {"functioncall", TOK_FUNCTIONCALL_X | INDIRECT | EARRAY, offsetof(ParserTestBlock, functioncall), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The lines both texts share: a comment after values and on a line of its own, one-line
// records with and without values, and a second record with a call whose quoted arguments
// hold parentheses.
#define PARSERTEST_FIRST_BODY                                       \
    "\tfloatarray 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 // ten numbers\n" \
    "\t// a line that is only a comment\n"                         \
    "\tintarray 3 1 4 1 5 9\n"                                     \
    "\tsinglelinestruct 7 Veraviri 0.25\n"                         \
    "\tsinglelinestruct 11 \"Roreduzaro Tal\" 2.75\n"             \
    "\tstructintarray 4 8 15\n"                                    \
    "\tstructintarray\n"                                           \
    "\tstructintarray 23\n"                                        \
    "}\n"                                                          \
    "\n"
#define PARSERTEST_SECOND_RECORD                                                \
    "TestBlock\n"                                                              \
    "{\n"                                                                      \
    "\tmaskfield 2147483648, 1\n"                                              \
    "\tdefinefield Quelvarin\n"                                                \
    "\ttestinitfloat 2.5\n"                                                    \
    "\tfunctioncall Ovandir( \"left (side)\", \"a ) b\", Nuvo( Kez ) )\n"     \
    "}\n"

// Define names in the first record, which the contexts turn into values...
constexpr const char kTestText1[] =
    "TestBlock\n"
    "{\n"
    "\tmaskfield flagOne, flagTwo, flagFour, flagEight\n"
    "\tdefinefield Holy\n" PARSERTEST_FIRST_BODY PARSERTEST_SECOND_RECORD;
// ...and the same records with those values written out.
constexpr const char kTestText2[] =
    "TestBlock\n"
    "{\n"
    "\tmaskfield 1, 2, 4, 8\n"
    "\tdefinefield Metal\n" PARSERTEST_FIRST_BODY PARSERTEST_SECOND_RECORD;

#undef PARSERTEST_FIRST_BODY
#undef PARSERTEST_SECOND_RECORD

ParserTestHolder g_holders[3] = {};

void freeDefines() {
    if (g_textDefines) defineContextDestroy(g_textDefines);
    if (g_intDefines) defineContextDestroy(g_intDefines);
    g_textDefines = g_intDefines = nullptr;
}

int g_failures = 0;

// A step's title and its outcome make one console line.
void outcome(const char* title, bool ok) {
    conPrintf("%s%s", title, ok ? "success\n" : "failed!\n");
    if (!ok) ++g_failures;
}

void comparison(const char* title, const ParserTestHolder& a, const ParserTestHolder& b) {
    bool same = StructCompare(kParserTestRootTable, &a, &b) == 0;
    conPrintf("%s%s", title, same ? "success\n" : "different!\n");
    if (!same) ++g_failures;
}

}  // namespace

const ParseTableRow kParserTestRootTable[] = {
    {"TestBlock", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParserTestHolder, blocks), sizeof(ParserTestBlock),
     kBlockTable, 0},
    {},
};

int ParserRunSelfTest(const char* folder) {
    g_failures = 0;
    const std::string base = std::string(folder && folder[0] ? folder : ".") + "/";
    const std::string textPath = base + kParserTestText;
    ParserTestHolder& a = g_holders[0];
    ParserTestHolder& b = g_holders[1];
    ParserTestHolder& c = g_holders[2];

    freeDefines();
    g_intDefines = defineContextCreate(nullptr);
    DefineAddIntList(kIntDefines, g_intDefines);
    g_textDefines = defineContextCreate(g_intDefines);
    DefineAddStrList(kTextDefines, g_textDefines);
    for (ParserTestHolder& h : g_holders) StructClearFields(kParserTestRootTable, &h);
    outcome("setting up textparser defines & clearing old structs ..", true);

    outcome("loading from test string ..", ParserReadText(kTestText1, kParserTestRootTable, &a));

    outcome("writing test file ..", ParserWriteTextFile(textPath.c_str(), kParserTestRootTable, &a) != 0);

    // The text is loaded first and the bin written from it: a load that names a bin reads the
    // bin alone, so naming it here would never read the file just written.
    bool read = ParserLoadFiles(nullptr, textPath.c_str(), nullptr, PARSER_NOSHAREDMEMORY, kParserTestRootTable, &b,
                                nullptr, nullptr, nullptr);
    char binPath[kFilePathSize * 2];
    const std::string binGamePath = std::string(kParserBinFolder) + kParserTestBin;
    bool binWritten = read && fileLocateWrite(binGamePath.c_str(), binPath, sizeof binPath) &&
                      (mkdirtree(binPath), true) &&
                      ParserWriteBinaryFile(nullptr, binPath, kParserTestRootTable, &b, nullptr, 0);
    outcome("reading test file ..", read && binWritten);
    ParserWriteTextFile((base + kParserTestFromFile).c_str(), kParserTestRootTable, &b);
    comparison("comparing file to test string ..", a, b);

    outcome("getting precompiled result from .bin file ..",
            ParserLoadFiles(nullptr, textPath.c_str(), kParserTestBin, 0, kParserTestRootTable, &c, nullptr, nullptr,
                            nullptr));
    ParserWriteTextFile((base + kParserTestFromBin).c_str(), kParserTestRootTable, &c);
    comparison("comparing bin file to text file ..", b, c);

    outcome("writing schema to disk ..", ParserWriteSchema(kParserTestRootTable, (base + kParserTestSchema).c_str()));

    ParseTableRow** tables = nullptr;
    size_t rootSize = 0;
    outcome("reading schema from disk ..", ParserReadSchema((base + kParserTestSchema).c_str(), &tables, &rootSize));
    if (tables && tables[0]) {
        const ParseTableRow* root = tables[0];
        outcome("writing schema to disk again ..", ParserWriteSchema(root, (base + kParserTestSchema2).c_str()));
        // The holder is a pointer's size: a schema-built root must fit it.
        ParserTestHolder d{};
        if (rootSize <= sizeof d) {
            outcome("using schema to load text ..", ParserReadText(kTestText2, root, &d));
        } else {
            conPrintf("using schema to load text ..failed - I need a larger block than it was stored in??\n");
            ++g_failures;
        }
        outcome("writing to disk using schema ..",
                ParserWriteTextFile((base + kParserTestFromSchema).c_str(), root, &d) != 0);
        StructClearFields(root, &d);
    }

    conPrintf("\n");
    ParseInfoFreeTables(&tables);
    freeDefines();
    conPrintf("Finished!\n");
    return g_failures;
}

const ParserTestHolder* parserSelfTestHolder(int which) {
    return which >= 0 && which < 3 ? &g_holders[which] : nullptr;
}

const char* parserSelfTestText(int which) { return which == 0 ? kTestText1 : kTestText2; }

void parserSelfTestReset() {
    for (ParserTestHolder& h : g_holders) StructClearFields(kParserTestRootTable, &h);
    freeDefines();
}
