// The shader manager without a context: the assembly preprocessors, the compiled-program cache,
// failure reports and error programs.
#include "platform/media/cglayer.h"
#include "renderthread/shaderfixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using rttest::errors;
using rttest::fakeGl;
using rttest::ShaderTest;

// A program with nothing wrong in its text, so a refusal can come only from the error that the
// fake GL is told to raise.
const char* kGoodFp = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

// A dropped line is not removed. Its first character is overwritten with '#', which makes it a
// comment, so "ab" becomes "#b". Text length and line numbers stay the same, and later error
// positions still match the source.
TEST_F(ShaderTest, ConditionalBlocksNeutraliseTheLinesTheyDrop) {
    // This is the only name the test defines itself. The cases also rely on ARBFP, NO_FPRENDER and
    // "true" holding without it.
    shaderAddDefine("ON");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#ifdef ON\na\n#else\nb\n#endif\n", "#ifdef ON\na\n#else\n#\n#endif\n"},
        {"#ifdef OFF|ON\na\n#endif\n", "#ifdef OFF|ON\na\n#endif\n"},
        {"#ifndef ON\na\n#endif\nc\n", "#ifndef ON\n#\n#endif\nc\n"},
        // The first branch taken: an elif whose test is true still drops its lines.
        {"#ifdef ON\na\n#elif ON\nb\n#else\nc\n#endif\n", "#ifdef ON\na\n#elif ON\n#\n#else\n#\n#endif\n"},
        {"#ifdef OFF\na\n#elif ARBFP\nb\n#else\nc\n#endif\n", "#ifdef OFF\n#\n#elif ARBFP\nb\n#else\n#\n#endif\n"},
        // Nested under a dropped block nothing comes back, whatever it tests.
        {"#ifdef OFF\n#ifdef ON\nx\n#else\ny\n#endif\n#endif\n", "#ifdef OFF\n#ifdef ON\n#\n#else\n#\n#endif\n#endif\n"},
        {"#ifdef true\na\n#endif\n#ifdef NO_FPRENDER\nb\n#endif\n", "#ifdef true\na\n#endif\n#ifdef NO_FPRENDER\nb\n#endif\n"},
        {"#ifdef OFF\n\r\nab\n#endif\n", "#ifdef OFF\n\r\n#b\n#endif\n"},
    };
    for (const Case& c : cases) {
        // The preprocessor edits the string in place, so each case works on a copy.
        std::string text = c.text;
        shaderPreProcessIfDefs(&text, "t.fp");
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // A define in a kept block joins the set; one in a dropped block does not.
    std::string text = "#define KEPT\n#ifdef OFF\n#define DROPPED\n#endif\n";
    shaderPreProcessIfDefs(&text, "t.fp");
    // Defined as KEPT but looked up in lower case: the search ignores case.
    EXPECT_TRUE(shaderHasDefine("kept"));
    EXPECT_FALSE(shaderHasDefine("DROPPED"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(ShaderTest, ASecondOuterEndifIsReportedAndEndsTheScan) {
    // The second #endif has nothing to close. The OFF block after it would normally lose its "c"
    // line, so finding that line intact shows that the scan stopped.
    std::string text = "#ifdef OFF\na\n#endif\n#endif\nb\n#ifdef OFF\nc\n#endif\n";
    shaderPreProcessIfDefs(&text, "shaders/arb/t.fp");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("#endif without matching #ifdef"), std::string::npos) << errors()[0];
    // Nothing after the stray directive was touched.
    EXPECT_EQ(text, "#ifdef OFF\n#\n#endif\n#endif\nb\n#ifdef OFF\nc\n#endif\n");
}

TEST_F(ShaderTest, DeeplyNestedBlocksStopWithAReport) {
    std::string text;
    // None of these blocks is ever closed, so other complaints would be possible too. The first
    // report must be the one about depth.
    for (int i = 0; i < 5000; ++i) text += "#ifdef A\n";
    shaderPreProcessIfDefs(&text, "deep.fp");
    ASSERT_FALSE(errors().empty());
    EXPECT_NE(errors()[0].find("nested too deeply"), std::string::npos);
}

TEST_F(ShaderTest, MacrosExpandTheirFirstCallOfALine) {
    // The text holds two traps: a second call on the same line, here inside a comment, and SCALED,
    // which merely begins with the macro's name.
    std::string text =
        "#macro SCALE(dst, src, k)\nMUL dst, src, k;\nADD dst, dst, k;\n#endmacro\n"
        "SCALE(r0, r1, 2) # then SCALE(a, b, c)\nMOV r0, SCALED;\n";
    shaderPreProcessMacros(&text);
    // The definition disappears and the arguments replace the parameters in both body lines. The
    // rest of the calling line follows the last body line unchanged. Once the text is rewritten,
    // its lines end in "\r\n".
    EXPECT_EQ(text, "MUL r0, r1, 2;\r\nADD r0, r0, 2; # then SCALE(a, b, c)\r\nMOV r0, SCALED;\r\n");
    std::string plain = "MOV r0, r1;\n";
    shaderPreProcessMacros(&plain);
    EXPECT_EQ(plain, "MOV r0, r1;\n");  // nothing defined or expanded: the text stays as it was
}

TEST_F(ShaderTest, IncludesInsertTheFileAndReportMissingOnes) {
    write("shaders/arb/common.fph", "PARAM k = {1, 2, 3, 4};");
    // Covers an indented include with quotes, a directive with blanks after the '#', an unquoted
    // name and a last line without a newline.
    std::string text = "!!ARBfp1.0\n  #include \"common.fph\"\n#  ifdef X\n#include missing.fph\nEND";
    shaderPreProcessIncludes("shaders/arb/t.fp", &text, "shaders/arb");
    // The blanks before and after '#' are gone, the missing include leaves no line behind, and END
    // gains a line end.
    EXPECT_EQ(text, "!!ARBfp1.0\r\nPARAM k = {1, 2, 3, 4};\r\n#ifdef X\r\nEND\r\n");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Include file not found: \"shaders/arb/missing.fph\""), std::string::npos) << errors()[0];
}

TEST_F(ShaderTest, AFailingAssemblyProgramIsReportedWithItsLineAndReplaced) {
    // Counting from 0, column 7 of the third line is the S of SYNTAX_ERROR, which is the position
    // the report has to give.
    write("shaders/arb/bad.fp", "!!ARBfp1.0\nTEMP a;\nMOV a, SYNTAX_ERROR;\nEND\n");
    write("shaders/arb/error.fp", "!!ARBfp1.0\nMOV result.color, {1, 0, 1, 1};\nEND\n");
    shaderAddDefine("BIT_SHADOWMAP");
    testing::internal::CaptureStdout();
    // The result is false because the requested program failed, even though slot 7 ends up with a
    // usable error program.
    EXPECT_FALSE(loadProgramARB(kShaderKindFragment, "shaders/arb/bad.fp", GL_FRAGMENT_PROGRAM_ARB, 7));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shader Compilation failure in shaders/arb/bad.fp\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Defines: 'BIT_SHADOWMAP'\n"), std::string::npos) << out;
    EXPECT_NE(out.find("line 3, column 7: error"), std::string::npos) << out;
    // The failing line, then a caret under column 7 (column + 1 blanks, then " ^").
    EXPECT_NE(out.find("unexpected IDENTIFIER\r\nMOV a, SYNTAX_ERROR;\r\n         ^\r\n"), std::string::npos) << out;
    // The error program now fills the same slot.
    EXPECT_EQ(fakeGl().texts[7], "!!ARBfp1.0\nMOV result.color, {1, 0, 1, 1};\nEND\n");
}

TEST_F(ShaderTest, GlErrorsThatDoNotFailTheProgram) {
    write("shaders/arb/ok.fp", kGoodFp);
    write("shaders/arb/ok.vp", "!!ARBvp1.0\nEND\n");
    // This error program is broken on purpose. If its own failure were reported, its name would
    // appear in the captured output.
    write("shaders/arb/error.fp", "!!ARBfp1.0\nSYNTAX_ERROR\nEND\n");
    write("shaders/arb/error.vp", "!!ARBvp1.0\nEND\n");
    struct Case {
        const char* what;
        int kind;
        // failNext is how many of the coming loads the fake refuses, so 1 lets the retry through
        // and 2 defeats it as well. The position is where the error lies in the text, with -1 for
        // nowhere.
        int failNext;
        GLenum failWith;
        GLint position;
        bool loaded;
    } cases[] = {
        {"the second try succeeds", kShaderKindFragment, 1, GL_INVALID_OPERATION, 0, true},
        {"both tries fail", kShaderKindFragment, 2, GL_INVALID_OPERATION, 0, false},
        {"an enum error the text did not cause", kShaderKindFragment, 2, GL_INVALID_ENUM, -1, true},
        {"an enum error at a place in the text", kShaderKindFragment, 2, GL_INVALID_ENUM, 4, false},
        {"an enum error of a vertex program", kShaderKindVertex, 2, GL_INVALID_ENUM, -1, false},
    };
    for (const Case& c : cases) {
        // The fake keeps its state between cases, so all three values are set again each time.
        fakeGl().failNext = c.failNext;
        fakeGl().failWith = c.failWith;
        fakeGl().failPosition = c.position;
        testing::internal::CaptureStdout();
        const char* path = c.kind == kShaderKindVertex ? "shaders/arb/ok.vp" : "shaders/arb/ok.fp";
        GLenum target = c.kind == kShaderKindVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        EXPECT_EQ(loadProgramARB(c.kind, path, target, 9), c.loaded) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        // Compares two truth values: a report must appear exactly when the load failed, so a
        // tolerated error has to stay silent too.
        EXPECT_EQ(out.find("Shader Compilation failure") != std::string::npos, !c.loaded) << c.what;
        // A failing error program is never reported in its turn.
        EXPECT_EQ(out.find("error.fp"), std::string::npos) << c.what;
    }
}

TEST_F(ShaderTest, AMissingFileIsReportedAndGetsTheErrorProgram) {
    write("shaders/arb/error.vp", "!!ARBvp1.0\nMOV result.color, {1, 0, 1, 1};\nEND\n");
    // Captured only to keep the console quiet. The message under test is read from the error list.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadProgramARB(kShaderKindVertex, "shaders/arb/none.vp", GL_VERTEX_PROGRAM_ARB, 3));
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0], "Error loading shaders/arb/none.vp");
    EXPECT_NE(fakeGl().texts[3].find("{1, 0, 1, 1}"), std::string::npos);
}

TEST_F(ShaderTest, TheSyntheticPerformanceProgramHasTheAskedInstructionCount) {
    // No file of the name below is written. The option replaces the program text altogether, so
    // nothing needs to be read.
    rtShaderOptions().perfTestInstructions = 7;
    EXPECT_TRUE(loadProgramARB(kShaderKindFragment, "shaders/arb/any.fp", GL_FRAGMENT_PROGRAM_ARB, 4));
    // Three MOVs and four LRPs make the seven instructions asked for, with the declarations and
    // END left out of the count. Each LRP reads the component written by the one before it, so
    // they form a chain.
    EXPECT_EQ(fakeGl().texts[4],
              "!!ARBfp1.0\nPARAM const0 = program.env[0];\nTEMP a;\nMOV a, const0;\n"
              "LRP a.x, a.y, a, 1;\nLRP a.w, a.x, a, 1;\nLRP a.z, a.w, a, 1;\nLRP a.y, a.z, a, 1;\n"
              "MOV result.color.xyz, a;\nMOV result.color.w, 1;\nEND\n");
}

// ---- The Cg path and its cache

class CgCache : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        rtSetShaderModeValue(1);
        // The slots have to exist before a load can fill one. Eight are enough for numbers 2 and 3
        // used below.
        cgSlotsAllocate(kShaderKindFragment, 8);
        write("shaders/cgfx/errorfp.cg", "!!ARBfp1.0\nMOV result.color, {1, 0, 1, 1};\nEND\n");
        // The colour comes from a header, so the tests can change the compiled result without
        // editing the program file.
        write("shaders/cgfx/shared.cgh", "#define TINT {0.5, 0.5, 0.5, 1}\n");
        write("shaders/cgfx/tintfp.cg", "!!ARBfp1.0\n#include \"shared.cgh\"\nMUL result.color, fragment.color, TINT;\nEND\n");
    }
    bool load(int slot, const char* define = nullptr) {
        // A define lasts for one load only. After the load with BIT_CUBEMAP, a plain load into
        // slot 2 finds its old entry again.
        if (define) shaderAddDefine(define);
        testing::internal::CaptureStdout();
        bool ok = loadProgramCG(kShaderLoadCg, "shaders/cgfx/tintfp.cg", kShaderKindFragment, 0, slot);
        // Kept in a member so that a failing assertion can print what the loader said.
        output_ = testing::internal::GetCapturedStdout();
        return ok;
    }
    std::string output_;
};

TEST_F(CgCache, EntriesFollowTheSlotTheDefinesAndTheSource) {
    ASSERT_TRUE(load(2)) << output_;
    std::vector<std::string> first = cacheFiles("tintfp.cg.");
    ASSERT_EQ(first.size(), 2u);  // the compiled text and its companion
    const CgProgramSlot* slot = cgSlot(2);
    ASSERT_NE(slot->program, nullptr);
    EXPECT_STREQ(slot->name, "tintfp.cg");
    // The stored text is the finished program, with the header merged in and TINT replaced by its
    // value.
    EXPECT_STREQ(cgGetProgramString(slot->program, kCgCompiledProgram),
                 "!!ARBfp1.0\nMUL result.color, fragment.color, {0.5, 0.5, 0.5, 1};\nEND\n");

    // The same program in another slot: a second entry, since the slot is part of the key.
    ASSERT_TRUE(load(3));
    // Each entry consists of two files, so the count goes from 2 to 4 here and to 6 with the extra
    // define.
    EXPECT_EQ(cacheFiles("tintfp.cg.").size(), 4u);
    // A define more: a new name again.
    ASSERT_TRUE(load(3, "BIT_CUBEMAP"));
    EXPECT_EQ(cacheFiles("tintfp.cg.").size(), 6u);

    // New source text: the same entry rewritten, its CONTENT line new.
    std::string companion;
    // Three entries exist by now, and the name alone does not tell which slot each belongs to. The
    // HANDLE line in the companion singles out the one for slot 2.
    for (const std::string& f : cacheFiles("tintfp.cg."))
        if (f.find(".txt") != std::string::npos && read(f).find("HANDLE=2") != std::string::npos) companion = f;
    ASSERT_FALSE(companion.empty());
    std::string before = read(companion);
    // rfind with position 0 tests only the start of the string, so this means "begins with".
    EXPECT_EQ(before.rfind("CONTENT=", 0), 0u);
    EXPECT_NE(before.find("======= BUILD HINTS =======\nHANDLE=2\nPROFILE=arbfp1\n==== CGC COMPILE FLAGS ====\n"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("-O3\n-fastprecision\n-DNO_FPRENDER\n-DARBVP\n-DARBFP\n"), std::string::npos) << before;
    write("shaders/cgfx/tintfp.cg", "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
    ASSERT_TRUE(load(2));
    // Still six files: the source text is not part of the file name, so a change rewrites the
    // entry instead of leaving an outdated one beside it.
    EXPECT_EQ(cacheFiles("tintfp.cg.").size(), 6u);
    EXPECT_NE(read(companion), before);
    // Cutting the four characters of ".txt" off the companion's name gives the name of the
    // compiled text.
    EXPECT_EQ(read(companion.substr(0, companion.size() - 4)), "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
}

TEST_F(CgCache, AHitSkipsTheCompilerAndADamagedEntryCostsOnlyACompile) {
    ASSERT_TRUE(load(2));
    std::string entry;
    // There has been a single load, so the one file that is not a companion is the compiled text.
    for (const std::string& f : cacheFiles("tintfp.cg."))
        if (f.find(".txt") == std::string::npos) entry = f;
    ASSERT_FALSE(entry.empty());
    // A hit: the stored text is what loads.
    std::ofstream(entry, std::ios::binary) << "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
    // The planted colour differs from what the source compiles to, so finding it proves that the
    // compiler was skipped. The temporary stream has already closed the file at the end of its
    // statement.
    ASSERT_TRUE(load(2));
    EXPECT_NE(std::string(cgGetProgramString(cgSlot(2)->program, kCgCompiledProgram)).find("{0, 1, 0, 1}"),
              std::string::npos);
    // Damaged: the driver refuses the stored text, the source compiles and the entry is good again.
    std::ofstream(entry, std::ios::binary) << "!!ARBfp1.0\nSYNTAX_ERROR\n";
    ASSERT_TRUE(load(2)) << output_;
    EXPECT_NE(read(entry).find("{0.5, 0.5, 0.5, 1}"), std::string::npos);
    // The cache switched off: the compiler runs, and still writes the entry.
    rtShaderOptions().shaderCache = &kRtShaderOptionOff;
    // This text is valid and would load if it were read, so its replacement shows that the lookup
    // was bypassed.
    std::ofstream(entry, std::ios::binary) << "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
    ASSERT_TRUE(load(2));
    EXPECT_NE(read(entry).find("{0.5, 0.5, 0.5, 1}"), std::string::npos);
}

TEST_F(CgCache, AReadOnlyCacheStillBuildsEveryProgram) {
    namespace fs = std::filesystem;
    fs::create_directories(shaderCacheFolder());
    // Without write permission no entry can be created. The load must treat that as a lost cache
    // write and not as a failed program.
    fs::permissions(shaderCacheFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(load(2)) << output_;
    EXPECT_NE(cgSlot(2)->program, nullptr);
    // Write permission has to come back so that the folder can be emptied later. The checks above
    // use EXPECT, so this line is reached even when they fail.
    fs::permissions(shaderCacheFolder(), fs::perms::owner_all);
}

TEST_F(CgCache, AnEditedHeaderEmptiesTheCache) {
    shaderCacheRebuild();  // stamps for the headers as they are
    ASSERT_TRUE(load(2));
    ASSERT_EQ(cacheFiles("tintfp.cg.").size(), 2u);
    ASSERT_EQ(cacheFiles("shared.cgh.txt").size(), 1u);
    shaderCacheCheckHeaders();  // unchanged: the entries stay
    EXPECT_EQ(cacheFiles("tintfp.cg.").size(), 2u);
    write("shaders/cgfx/shared.cgh", "#define TINT {1, 1, 1, 1}\n");
    shaderCacheCheckHeaders();
    // An entry's key does not show a header change, so one edited header removes the compiled
    // entries.
    EXPECT_TRUE(cacheFiles("tintfp.cg.").empty());
    std::string stamp = read(cacheFiles("shared.cgh.txt")[0]);
    EXPECT_EQ(stamp.rfind("CONTENT=", 0), 0u);
    // "CONTENT=" has 8 characters, followed by 32 hexadecimal digits for a 16-byte digest and a
    // newline.
    EXPECT_EQ(stamp.size(), 8u + 32u + 1u);
    // The next load (after the reload that forgets the include texts) compiles with the new header.
    shaderSetsDelete();
    ASSERT_TRUE(load(2));
    EXPECT_NE(std::string(cgGetProgramString(cgSlot(2)->program, kCgCompiledProgram)).find("{1, 1, 1, 1}"),
              std::string::npos);
}

TEST_F(CgCache, ACompileErrorIsReportedAndTheErrorProgramFillsTheSlot) {
    // The #if without an expression is on the second line, which is the line number expected in
    // the compiler's message.
    write("shaders/cgfx/tintfp.cg", "!!ARBfp1.0\n#if\n#endif\nEND\n");
    EXPECT_FALSE(load(2));
    EXPECT_NE(output_.find("Error compiling CgFX Shader tintfp.cg"), std::string::npos) << output_;
    EXPECT_NE(output_.find("program(2) : error: #if without an expression"), std::string::npos) << output_;
    EXPECT_NE(output_.find("Shader Compilation failure in shaders/cgfx/tintfp.cg"), std::string::npos);
    // The slot is never left empty after a failure. Its name shows that the error program took it
    // over.
    ASSERT_NE(cgSlot(2)->program, nullptr);
    EXPECT_STREQ(cgSlot(2)->name, "errorfp.cg");
}

TEST_F(CgCache, CacheFileNamesStayInsideTheCacheFolder) {
    // The twelve bytes not listed are zero, which gives the long tail of zeros in the expected
    // name.
    uint8_t digest[16] = {0x01, 0x02, 0x03, 0x04};
    std::string name = shaderCacheFileName("shaders/cgfx/effects/blurfp.cg", digest);
    // The shaders/cgfx prefix is dropped but the effects subfolder stays. The first four digest
    // bytes are printed in reverse order, as 04030201.
    EXPECT_EQ(name, shaderCacheFolder() + "/effects/blurfp.cg.04030201000000000000000000000000");
    // A path that climbs out with ".." gets an empty string instead of a file name.
    EXPECT_EQ(shaderCacheFileName("shaders/cgfx/../../escape.cg", digest), "");
    // Each source root has a cache of its own.
    std::string before = shaderCacheFolder();
    rtSetShaderPath((dir_ + "/other").c_str());
    EXPECT_NE(shaderCacheFolder(), before);
}

}  // namespace
