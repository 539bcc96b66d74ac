// The parser's self-test: every step succeeds on the built-in structure, the records it reads
// hold the defined values, the bin file is made from the text it wrote, and a run replaces
// the records of the run before.
#include "textparser/parsertest.h"

#include "file/conprint.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string g_console;

class ParserSelfTest : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        put("data/placeholder.txt", "");
        start();
        std::filesystem::create_directories(dir.file("tmp"));
        g_console.clear();
        conSetLinePrinter([](const char* line) { g_console += std::string(line) + "\n"; });
    }
    void TearDown() override {
        conSetLinePrinter(nullptr);
        parserSelfTestReset();
        GameFolder::TearDown();
    }
    // A disk path from the game folder, as the client gives its scratch folder.
    int run() { return ParserRunSelfTest("./tmp"); }
};

TEST_F(ParserSelfTest, EveryStepSucceedsAndTheRecordsHoldTheDefinedValues) {
    EXPECT_EQ(run(), 0) << g_console;
    EXPECT_EQ(g_console,
              "setting up textparser defines & clearing old structs ..success\n"
              "loading from test string ..success\n"
              "writing test file ..success\n"
              "reading test file ..success\n"
              "comparing file to test string ..success\n"
              "getting precompiled result from .bin file ..success\n"
              "comparing bin file to text file ..success\n"
              "writing schema to disk ..success\n"
              "reading schema from disk ..success\n"
              "writing schema to disk again ..success\n"
              "using schema to load text ..success\n"
              "writing to disk using schema ..success\n"
              "\n"
              "Finished!\n");

    const ParserTestHolder* a = parserSelfTestHolder(0);
    ASSERT_EQ(eaSize(&a->blocks), 2);
    const ParserTestBlock* first = a->blocks[0];
    EXPECT_EQ(first->maskfield, 15u);  // flagEight through the context chain
    EXPECT_STREQ(first->definefield, "Metal");
    EXPECT_EQ(eaSize(&first->floatarray), 10);
    EXPECT_FLOAT_EQ(first->testinitfloat, -1);  // the default
    ASSERT_EQ(eaSize(&first->singlelinestruct), 2);
    EXPECT_STREQ(first->singlelinestruct[1]->text, "Roreduzaro Tal");
    ASSERT_EQ(eaSize(&first->structintarray), 3);
    EXPECT_EQ(eaSize(&first->structintarray[0]->values), 3);
    EXPECT_EQ(eaSize(&first->structintarray[1]->values), 0);
    const ParserTestBlock* second = a->blocks[1];
    EXPECT_EQ(second->maskfield, 0x80000001u);
    EXPECT_STREQ(second->definefield, "Quelvarin");
    EXPECT_FLOAT_EQ(second->testinitfloat, 2.5f);
    EXPECT_EQ(eaSize(&second->functioncall), 1);

    // The numbers-only text reads into the same records as the one with define names.
    ParserTestHolder numbers{};
    ASSERT_TRUE(ParserReadText(parserSelfTestText(1), kParserTestRootTable, &numbers));
    EXPECT_EQ(StructCompare(kParserTestRootTable, a, &numbers), 0);
    StructClearFields(kParserTestRootTable, &numbers);

    // B came from the text file, C from the bin made from B.
    EXPECT_EQ(StructCompare(kParserTestRootTable, a, parserSelfTestHolder(2)), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/bin/parsertest.bin")));
    for (const char* name : {kParserTestText, kParserTestFromFile, kParserTestFromBin, kParserTestSchema,
                             kParserTestSchema2, kParserTestFromSchema})
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("tmp/") + name))) << name;
    EXPECT_EQ(vtrtest::readFile(dir.file("tmp/parsertest.fromfile.txt")),
              vtrtest::readFile(dir.file("tmp/parsertest.frombin.txt")));
}

TEST_F(ParserSelfTest, ARunReplacesTheRecordsOfTheRunBefore) {
    ASSERT_EQ(run(), 0) << g_console;
    ASSERT_EQ(run(), 0) << g_console;
    for (int which = 0; which < 3; ++which) EXPECT_EQ(eaSize(&parserSelfTestHolder(which)->blocks), 2) << which;
}

TEST_F(ParserSelfTest, AFolderThatCannotBeWrittenFailsItsStepsAndTheRunGoesOn) {
    EXPECT_GT(ParserRunSelfTest("./missing/folder"), 0);
    EXPECT_NE(g_console.find("writing test file ..failed!\n"), std::string::npos) << g_console;
    EXPECT_NE(g_console.find("Finished!\n"), std::string::npos);
}

}  // namespace
