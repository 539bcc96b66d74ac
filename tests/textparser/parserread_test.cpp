// Reading records from text: keywords and rows, the opening line's values, braces, the end of
// field lines, unknown keywords, the error reports and the outcome, escaped records in longer
// texts, and function-call trees.
#include "textparser/parserread.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "core/staticdefine.h"
#include "core/stuffbuff.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "system/error.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

namespace {

constexpr StaticDefine kRanks[] = {staticDefineIntRows(), staticDefineInt("Novice", 1),
                                   staticDefineInt("Adept", 7), staticDefineEnd()};

struct Hero {
    char* name;
    int rank;
    int level;
    int shadowed;
    float speed;
    int power;
    int* list;
    int32_t usedSize;
    uint32_t* used;
};

enum HeroRow {
    kInfo,
    kName,
    kStart,
    kLevel,
    kShadowed,
    kAlias,
    kSpeed,
    kPower,
    kList,
    kUsed,
    kEnd,
};

const ParseTableRow kHero[] = {
    {"Level", TOK_IGNORE | kTokenInfoRowBit, sizeof(Hero), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Hero, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Hero, level), 0, nullptr, 0},
    {"LEVEL", TOK_INT, offsetof(Hero, shadowed), 0, nullptr, 0},
    {"Lvl", TOK_INT | REDUNDANTNAME, offsetof(Hero, level), 0, nullptr, 0},
    // An odd precision byte (bit 24) is no info row: the field reads like any other.
    {"Speed", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Hero, speed), 0, nullptr, 0},
    {"Power", TOK_INT, offsetof(Hero, power), 0, kRanks, 0},
    {"List", TOK_INT | EARRAY, offsetof(Hero, list), 0, nullptr, 0},
    {"Used", TOK_USEDFIELD_X | INDIRECT, offsetof(Hero, used), offsetof(Hero, usedSize), nullptr,
     0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

bool used(const Hero& h, int row) {
    return h.used && (h.used[row / 32] >> (row % 32)) & 1;
}

class ReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorResetCallSites();
        parserClearErrorFlag();
        StructInitFields(sizeof hero, &hero, kHero);
    }
    void TearDown() override {
        StructClearFields(kHero, &hero);
        parserClearErrorFlag();
    }
    bool read(const std::string& text) { return ParserReadText(text.c_str(), kHero, &hero); }
    // The tokens left after the record, line breaks as "|".
    std::string rest(Tokenizer* tok) {
        std::string out;
        while (const char* t = tokenizerGet(tok, false))
            out += t == kTokenizerEndOfLine ? "|" : std::string(t) + " ";
        return out;
    }

    Hero hero{};
    vtrtest::ErrorCapture errors;
};

TEST_F(ReadTest, KeywordsSelectTheFirstRowOfTheirName) {
    EXPECT_TRUE(read("Orsavi\n{\n\tlEvEl 4\n\tSpeed 2.5\n\tPower Adept\n}\n"));
    EXPECT_STREQ(hero.name, "Orsavi");
    EXPECT_EQ(hero.level, 4);
    EXPECT_EQ(hero.shadowed, 0);  // the second row of the same name is never reached
    EXPECT_EQ(hero.speed, 2.5f);
    EXPECT_EQ(hero.power, 7);  // through the row's define list
    EXPECT_EQ(errors.count(), 0u);

    // An alias keyword reads into the storage it shares; a STRUCTPARAM value can stand on a
    // field line of its own; defines apply only to the row that lists them.
    EXPECT_FALSE(read("x\nLvl 9\nName Veraviri\nList Adept 3\n"));
    EXPECT_EQ(hero.level, 9);
    EXPECT_STREQ(hero.name, "Veraviri");
    ASSERT_GE(eaSize(&hero.list), 1);
    EXPECT_EQ(hero.list[eaSize(&hero.list) - 1], 3);
    EXPECT_TRUE(errors.saw("got Adept, expected integer value"));
}

TEST_F(ReadTest, UsedBitsNameTheRowsRead) {
    EXPECT_TRUE(read("Kesuno\nLvl 3\nSpeed 1\n"));
    ASSERT_EQ(hero.usedSize, 4);  // (11 rows / 32) + 1 words
    EXPECT_TRUE(used(hero, kName));
    EXPECT_TRUE(used(hero, kAlias));
    EXPECT_TRUE(used(hero, kSpeed));
    EXPECT_FALSE(used(hero, kLevel));
    EXPECT_FALSE(used(hero, kPower));
}

TEST_F(ReadTest, TheInfoRowIsNoKeyword) {
    // The info row is named "Level" too; the real Level row answers instead.
    EXPECT_TRUE(read("x\nLevel 5\n"));
    EXPECT_EQ(hero.level, 5);
}

TEST_F(ReadTest, ProblemsAreReportedAndReadingGoesOn) {
    struct Case {
        const char* why;
        const char* text;
        bool ok;
        const char* message;  // null: no report at all
        int level;            // Level after the read
    };
    const Case cases[] = {
        {"a missing closing brace ends with the input, silently", "x\n{\nLevel 2\n", true, nullptr,
         2},
        {"a token after the opening brace", "x\n{ Level 3\nLevel 4\n}", false,
         "Parser: extra parameter value Level in , line 2", 4},
        {"one value too many", "x\nLevel 5 6\nLevel 7\n", false,
         "Parser: extra parameter value 6 in , line 2", 7},
        {"a number that is not the whole token", "x\nLevel 12abc\n", false,
         "Parser: got 12abc, expected integer value in , line 2", 12},
        {"a value missing from its line names that line", "x\nLevel\nSpeed 3\n", false,
         "Parser: missing parameter value in , line 2", 0},
        {"an unknown keyword, reported and skipped", "x\nStrength 4\nLevel 8\n", false,
         "Parser: unrecognized token Strength in , line 2", 8},
        {"a bad value on the opening line does not fail the record", "\"open\nLevel 1\n", true,
         "Tokenizer: no end of string found in , line 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StructClearFields(kHero, &hero);
        StructInitFields(sizeof hero, &hero, kHero);
        errors.clear();
        errorResetCallSites();
        parserClearErrorFlag();
        EXPECT_EQ(read(c.text), c.ok);
        EXPECT_EQ(hero.level, c.level);
        if (c.message) {
            EXPECT_TRUE(errors.saw(c.message)) << (errors.count() ? errors.texts()[0] : "");
        } else {
            EXPECT_EQ(errors.count(), 0u);
        }
        // A failed record leaves the flag set for whoever reads the enclosing record.
        EXPECT_TRUE(c.ok || parserErrorFlag());
    }
}

TEST_F(ReadTest, EmptyAndMissingTexts) {
    EXPECT_FALSE(ParserReadText(nullptr, kHero, &hero));
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_FALSE(ParserReadText("", kHero, &hero));
    EXPECT_TRUE(errors.saw("Empty string passed into TokenizerCreateString()"));
}

TEST_F(ReadTest, WithoutACallbackAnUnknownKeywordEndsTheRecord) {
    Tokenizer* tok = TokenizerCreateString("x\nLevel 2\nOther 3\nLevel 4\n", -1);
    EXPECT_TRUE(ParserReadTokenizer(tok, kHero, &hero, nullptr));
    EXPECT_EQ(hero.level, 2);
    EXPECT_EQ(rest(tok), "Other 3 |Level 4 ");  // left for the caller
    EXPECT_EQ(errors.count(), 0u);
    tokenizerDestroy(tok);

    // A callback that answers 0 stops the record too, after it consumed the keyword.
    tok = TokenizerCreateString("x\nOther 3\nLevel 5\n", -1);
    auto stop = [](Tokenizer* t, const char* token, void* rec) {
        EXPECT_STREQ(token, "Other");
        EXPECT_NE(rec, nullptr);
        tokenizerGet(t, true);
        return 0;
    };
    EXPECT_TRUE(ParserReadTokenizer(tok, kHero, &hero, stop));
    EXPECT_EQ(rest(tok), "3 |Level 5 ");
    tokenizerDestroy(tok);
}

TEST_F(ReadTest, EscapedRecordsInsideLongerTexts) {
    char* text = nullptr;
    estrCopyCString(&text, "before ");
    Hero source{};
    StructInitFields(sizeof source, &source, kHero);
    source.name = strdup("Name \"with\" quotes & more");
    source.level = 6;
    ParserWriteTextEscaped(&text, kHero, &source);
    estrAppendCString(&text, " after");

    const char* cursor = text;
    EXPECT_TRUE(ParserReadTextEscaped(&cursor, kHero, &hero));
    EXPECT_STREQ(cursor, " after");
    EXPECT_STREQ(hero.name, source.name);
    EXPECT_EQ(hero.level, 6);
    EXPECT_EQ(errors.count(), 0u);

    // Nothing more to read: the cursor stays.
    const char* at = cursor;
    EXPECT_FALSE(ParserReadTextEscaped(&cursor, kHero, &hero));
    EXPECT_EQ(cursor, at);
    const char* open = "x <&Level 3";
    cursor = open;
    EXPECT_FALSE(ParserReadTextEscaped(&cursor, kHero, &hero));
    EXPECT_EQ(cursor, open);
    const char* empty = "<&&> rest";
    cursor = empty;
    EXPECT_FALSE(ParserReadTextEscaped(&cursor, kHero, &hero));
    EXPECT_EQ(cursor, empty);
    EXPECT_TRUE(errors.saw("Empty string passed into TokenizerCreateString()"));

    StructClearFields(kHero, &source);
    estrDestroy(&text);
}

TEST(ValueReaders, AddressesOfZeroOnlyAsWritten) {
    vtrtest::ErrorCapture errors;
    parserClearErrorFlag();
    EXPECT_EQ(parserParseIP("0.0.0.0", nullptr), 0u);
    EXPECT_EQ(parserParseIP("10.1.2.3", nullptr), 0x0302010Au);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_FALSE(parserErrorFlag());
    // Starting with a digit, it is no host name: refused without a lookup.
    EXPECT_EQ(parserParseIP("300.1.2.3", nullptr), 0u);
    EXPECT_TRUE(errors.saw("Parser: got 300.1.2.3, expected IP String in the form of x.x.x.x"));
    EXPECT_TRUE(parserErrorFlag());
    parserClearErrorFlag();
}

class ReadFiles : public vtrtest::GameFolder {};

TEST_F(ReadFiles, ErrorsInTextReadFromStringsSkipTheFileStatusLookup) {
    // A string that includes a file: the error names that file, but the text read is not one
    // the version control knows.
    put("data/defs/bad.txt", "Level oops\n");
    put("data/defs/hero.txt", "x\nLevel oops\n");
    start();
    vtrtest::ErrorCapture errors;
    Hero hero{};
    EXPECT_FALSE(ParserReadText("x\ninclude defs/bad.txt\n", kHero, &hero));
    ASSERT_TRUE(errors.saw("got oops, expected integer value in defs/bad.txt, line 1"));
    EXPECT_FALSE(errors.saw("Last Author/Status:"));   // no version-control tool is configured
    StructClearFields(kHero, &hero);

    // Read from a tokenizer over the file itself, the lookup is made.
    errors.clear();
    errorResetCallSites();
    Tokenizer* tok = tokenizerCreateFile("defs/hero.txt", false);
    ASSERT_NE(tok, nullptr);
    EXPECT_FALSE(ParserReadTokenizer(tok, kHero, &hero, nullptr));
    tokenizerDestroy(tok);
    EXPECT_TRUE(errors.saw("File: defs/hero.txt"));
    EXPECT_FALSE(errors.saw("Last Author/Status:"));
    StructClearFields(kHero, &hero);
    parserClearErrorFlag();
}

// ---- Function calls ----

// The tree in the writer's form, for comparing.
std::string callText(FunctionCallNode* const* nodes) {
    StuffBuff buffer{};
    growBufInit(0, &buffer);
    FileWrapper* out = fileOpenStuffBuff(&buffer);
    parserWriteFunctionCall(out, nodes);
    std::string s = buffer.text ? std::string(buffer.text, size_t(buffer.length)) : "";
    x_fclose(out);
    growBufFree(&buffer);
    return s;
}

struct CallRead {
    bool ok;
    FunctionCallNode** nodes = nullptr;
    std::string rest;
};
CallRead readCall(const std::string& text) {
    CallRead r{};
    Tokenizer* tok = TokenizerCreateString(text.c_str(), -1);
    r.ok = parserReadFunctionCall(tok, &r.nodes);
    while (const char* t = tokenizerGet(tok, false))
        r.rest += t == kTokenizerEndOfLine ? "|" : std::string(t) + " ";
    tokenizerDestroy(tok);
    return r;
}

TEST(FunctionCall, PartsBuildTheTree) {
    vtrtest::ErrorCapture errors;
    CallRead r = readCall("a(b c(d)) e\nnext");
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(eaSize(&r.nodes), 2);
    EXPECT_STREQ(r.nodes[0]->text, "a");
    ASSERT_EQ(eaSize(&r.nodes[0]->children), 2);
    EXPECT_STREQ(r.nodes[0]->children[0]->text, "b");
    EXPECT_EQ(r.nodes[0]->children[0]->children, nullptr);
    EXPECT_STREQ(r.nodes[0]->children[1]->text, "c");
    ASSERT_EQ(eaSize(&r.nodes[0]->children[1]->children), 1);
    EXPECT_STREQ(r.nodes[0]->children[1]->children[0]->text, "d");
    EXPECT_STREQ(r.nodes[1]->text, "e");
    EXPECT_EQ(r.rest, "|next ");  // the line ends the value
    EXPECT_EQ(callText(r.nodes), "a( b, c( d ) ), e");
    FunctionCallFreeArray(&r.nodes);
    EXPECT_EQ(errors.count(), 0u);
}

TEST(FunctionCall, WrittenTreesReadBack) {
    vtrtest::ErrorCapture errors;
    const char* texts[] = {
        "a( b, c( d ) ), e",
        "\"two words\"( \"(\", \")\", \"a(b\" )",      // texts that hold parentheses are quoted
        "<&say \\\"hi\\\"&>( x, \"\" )",                 // the escaped form, and an empty text
        "f( g( h( i( j ) ) ) )",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CallRead r = readCall(text);
        EXPECT_TRUE(r.ok);
        std::string again = callText(r.nodes);
        CallRead back = readCall(again);
        EXPECT_EQ(callText(back.nodes), again);
        FunctionCallFreeArray(&r.nodes);
        FunctionCallFreeArray(&back.nodes);
    }
    CallRead quoted = readCall("\"(\"( \")\" )");
    ASSERT_EQ(eaSize(&quoted.nodes), 1);
    EXPECT_STREQ(quoted.nodes[0]->text, "(");
    ASSERT_EQ(eaSize(&quoted.nodes[0]->children), 1);
    EXPECT_STREQ(quoted.nodes[0]->children[0]->text, ")");
    FunctionCallFreeArray(&quoted.nodes);
    EXPECT_EQ(errors.count(), 0u);
}

TEST(FunctionCall, AnOpeningWithoutANameIsRefused) {
    vtrtest::ErrorCapture errors;
    parserClearErrorFlag();
    CallRead r = readCall("(a b) c\nnext");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.nodes, nullptr);
    EXPECT_EQ(r.rest, "|next ");  // the rest of the line is skipped
    EXPECT_TRUE(errors.saw("Parser: open paren without function name in , line 1"));
    EXPECT_TRUE(parserErrorFlag());

    // A closing parenthesis at the top level ends the value there.
    r = readCall("a ) b\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(callText(r.nodes), "a");
    EXPECT_EQ(r.rest, "b ");
    FunctionCallFreeArray(&r.nodes);

    // "(" after a closed call opens more children of the same node.
    r = readCall("a(b) (c)");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(callText(r.nodes), "a( b, c )");
    FunctionCallFreeArray(&r.nodes);

    // Calls nested past the limit are refused rather than exhausting the stack.
    errors.clear();
    std::string deep;
    for (int i = 0; i < kFunctionCallDepthMax + 5; ++i)
        deep += "f(";
    r = readCall(deep + "\nnext");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(errors.saw("Parser: function call nested too deeply in , line 1"));
    EXPECT_EQ(r.rest, "|next ");
    FunctionCallFreeArray(&r.nodes);
    parserClearErrorFlag();
}

}  // namespace
