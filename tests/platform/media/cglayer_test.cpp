// The Cg layer without a GL: its preprocessor, its options and the programs it makes.
#include "platform/media/cglayer.h"
#include "platform/media/cgpre.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Runs source text through cgPreprocess and compares the output or the reported message, then
// creates programs in a context and checks their assembly, parameters and error codes. run()
// serves the cases that need no include files; it folds a refusal into the string "FAILED", so one
// comparison covers both outcome and text. The include cases fill CgPreprocessInput themselves and
// use Includes as an in-memory file table, reached through the user pointer. The program cases
// create a context first and destroy their programs before it.
std::string run(const std::string& text, std::vector<std::pair<std::string, std::string>> defines = {},
                std::string* error = nullptr) {
    CgPreprocessInput in;
    in.text = text.c_str();
    in.defines = std::move(defines);
    std::string out, err;
    bool ok = cgPreprocess(in, &out, &err);
    if (error) *error = err;
    return ok ? out : "FAILED";
}

TEST(CgPreprocess, ConditionsKeepOnlyTheTakenBranch) {
    struct Case {
        const char* condition;
        std::vector<std::pair<std::string, std::string>> defines;
        bool kept;
    } cases[] = {
        {"#ifdef A", {{"A", ""}}, true},
        {"#ifdef A", {}, false},
        {"#ifndef A", {}, true},
        {"#if A", {{"A", "0"}}, false},
        {"#if A", {{"A", "2"}}, true},
        {"#if defined(A) && !defined(B)", {{"A", ""}}, true},
        {"#if defined A || defined B", {{"B", ""}}, true},
        {"#if SKIN == 1", {{"SKIN", "1"}}, true},
        {"#if LIT == MODE", {{"LIT", "3"}, {"MODE", "3"}}, true},
        {"#if LIT >= 2 && LIT < 4", {{"LIT", "3"}}, true},
        {"#if (1 + 2) * 3 == 9", {}, true},
        {"#if UNDEFINED_NAME", {}, false},
        {"#if 0x10 == 16", {}, true},
    };
    // Both branches sit in one text, so a case fails if the wrong branch survives and also if the
    // right one is lost. A name without a define counts as 0, which is why UNDEFINED_NAME selects
    // OTHER. A define with an empty value still satisfies #ifdef and defined.
    for (const Case& c : cases) {
        std::string text = std::string("!!ARBfp1.0\n") + c.condition + "\nKEPT\n#else\nOTHER\n#endif\nEND\n";
        std::string out = run(text, c.defines);
        EXPECT_EQ(out.find("KEPT") != std::string::npos, c.kept) << c.condition << "\n" << out;
        EXPECT_EQ(out.find("OTHER") != std::string::npos, !c.kept) << c.condition;
    }
}

TEST(CgPreprocess, ElifChainsTakeTheFirstTrueBranchOnly) {
    std::string text = "#if A == 1\none\n#elif A == 2\ntwo\n#elif A >= 2\nthree\n#else\nfour\n#endif\n";
    // With A = 2 the second and the third condition both hold, and only the earlier one may give
    // output. A = 5 fails the first two and reaches A >= 2. Without a define A reads as 0 and
    // falls through to #else. Directive lines leave no blank lines behind.
    EXPECT_EQ(run(text, {{"A", "2"}}), "two\n");
    EXPECT_EQ(run(text, {{"A", "5"}}), "three\n");
    EXPECT_EQ(run(text, {}), "four\n");
    // A nested block under a dropped branch stays dropped whatever it tests.
    EXPECT_EQ(run("#if 0\n#if 1\nx\n#endif\n#else\ny\n#endif\n"), "y\n");
}

TEST(CgPreprocess, MacrosExpandWholeWordsAndCommentsGo) {
    std::string out = run("#define SCALE 2.0\n#define TWICE SCALE\nMUL r, r, TWICE; // note\nMOV SCALED, 1; /* x */\n# a comment\n");
    EXPECT_EQ(out, "MUL r, r, 2.0; \nMOV SCALED, 1;  \n");
    // A macro that names itself does not loop.
    EXPECT_EQ(run("#define A A\nA\n"), "A\n");
    // The value holds commas and braces and still goes in as one piece of text.
    EXPECT_EQ(run("MOV r, X;\n", {{"X", "{1, 0, 0, 1}"}}), "MOV r, {1, 0, 0, 1};\n");
}

TEST(CgPreprocess, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"a\n#endif\n", "program(2) : error: #endif without #if"},
        {"#if 1\n", "#if without #endif"},
        {"#else\n", "#else without #if"},
        {"#if 1\n#else\n#else\n#endif\n", "#else after #else"},
        {"#if 1 / 0\n#endif\n", "division by zero"},
        {"#if (1\n#endif\n", "missing ')'"},
        {"#if\n#endif\n", "without an expression"},
        {"#define F(x) x\n", "parameters are not supported"},
        {"#error stop here\n", "#error stop here"},
        {"#include \"none.cgh\"\n", "could not open include file \"none.cgh\""},
        {"#include none\n", "#include expects"},
    };
    // Messages are matched as substrings; the first case also pins the line, 2, where the stray
    // #endif stands. run() sets no include callback, so none.cgh ends as a file that could not be
    // opened.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(run(c.text, {}, &error), "FAILED") << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

struct Includes {
    std::map<std::string, std::string> files;
    // Static, so that its address can be passed as a plain callback; user brings the Includes
    // object back. An unknown name returns false and leaves *text untouched.
    static bool read(void* user, const char* name, std::string* text) {
        auto& files = static_cast<Includes*>(user)->files;
        auto it = files.find(name);
        if (it == files.end()) return false;
        *text = it->second;
        return true;
    }
};

TEST(CgPreprocess, IncludesNestAndTheirDepthIsBounded) {
    Includes inc;
    inc.files["a.cgh"] = "#include \"b.cgh\"\nA\n";
    inc.files["b.cgh"] = "#define FROM_B 7\n";
    inc.files["self.cgh"] = "#include \"self.cgh\"\n";
    CgPreprocessInput in;
    in.include = &Includes::read;
    in.user = &inc;
    std::string out, error;
    // The macro is defined two levels down and stays in force after both includes end, so FROM_B
    // becomes 7 in the outer text. b.cgh itself adds no output.
    in.text = "#include \"a.cgh\"\nX FROM_B\n";
    ASSERT_TRUE(cgPreprocess(in, &out, &error)) << error;
    EXPECT_EQ(out, "A\nX 7\n");
    // self.cgh includes itself without a guard, so the depth bound has to end the recursion with
    // an error. The angle-bracket form reaches the same callback.
    in.text = "#include <self.cgh>\n";
    EXPECT_FALSE(cgPreprocess(in, &out, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(CgProgram, OptionsShapeTheCompiledAssembly) {
    CgContext* context = cgCreateContext();
    // The string is registered under the name that vp includes, so it has to be set before the
    // program is created.
    cgSetCompilerIncludeString(context, "shared.cgh", "#define COLOR {0, 1, 0, 1}\n");
    const char* vp = "!!ARBvp1.0\n#include \"shared.cgh\"\n#ifdef LIT\nMOV result.color, COLOR;\n#endif\nEND\n";
    // The list ends at nullptr. -DLIT keeps the MOV line, -posinv adds the OPTION line right after
    // the header, and -O3 leaves no trace in the expected text.
    const char* args[] = {"-DLIT", "-posinv", "-O3", nullptr};
    CgProgram* program = cgCreateProgram(context, kCgSource, vp, kCgProfileArbVp1, "main", args);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context);
    EXPECT_STREQ(cgGetProgramString(program, kCgCompiledProgram),
                 "!!ARBvp1.0\nOPTION ARB_position_invariant;\nMOV result.color, {0, 1, 0, 1};\nEND\n");
    cgDestroyProgram(program);

    // The compiled text comes back unchanged as an object program.
    program = cgCreateProgram(context, kCgObject, "!!ARBfp1.0\nPARAM k = program.local[3];\n#sampler base 2\nEND\n",
                              kCgProfileArbFp1, "main", nullptr);
    ASSERT_NE(program, nullptr);
    const CgParameter* k = cgGetNamedParameter(program, "k");
    ASSERT_NE(k, nullptr);
    // program.local[3] is reported as space 1, index 3; the #sampler line as space 2, with its
    // number as the index.
    EXPECT_EQ(k->space, 1);
    EXPECT_EQ(k->index, 3);
    const CgParameter* base = cgGetNamedParameter(program, "base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->space, 2);
    EXPECT_EQ(base->index, 2);
    cgDestroyProgram(program);
    cgDestroyContext(context);
}

TEST(CgProgram, RefusalsRaiseTheirErrors) {
    CgContext* context = cgCreateContext();
    // Takes away any error left from creating the context, so that the cases below see only their
    // own.
    cgGetError();
    const char* fp = "!!ARBfp1.0\nMOV result.color, program.local[5];\nEND\n";
    struct Case {
        const char* text;
        int profile;
        std::vector<const char*> args;
        int error;
    } cases[] = {
        {fp, 7010, {}, kCgUnknownProfileError},  // only the ARB profiles exist
        {fp, kCgProfileArbVp1, {}, kCgCompilerError},  // a fragment program under a vertex profile
        {fp, kCgProfileArbFp1, {"-profileopts", "MaxLocalParams=4"}, kCgCompilerError},
        {fp, kCgProfileArbFp1, {"-profileopts", "MaxInstructions=2048,MaxLocalParams=4,NumTemps=512"}, kCgCompilerError},
        {"!!ARBfp1.0\n#if\n#endif\nEND\n", kCgProfileArbFp1, {}, kCgCompilerError},
    };
    for (const Case& c : cases) {
        // The case is const, so its list is copied before the closing nullptr is added; an empty
        // list becomes a lone nullptr.
        std::vector<const char*> args = c.args;
        args.push_back(nullptr);
        EXPECT_EQ(cgCreateProgram(context, kCgSource, c.text, c.profile, "main", args.data()), nullptr);
        EXPECT_EQ(cgGetError(), c.error) << c.profile;
        EXPECT_STRNE(cgGetLastListing(context), "");
    }
    // The program reads local 5, which needs six locals, 0 to 5. A limit of 4 refuses it above,
    // and 6 is the smallest limit that can hold it.
    const char* enough[] = {"-profileopts", "MaxLocalParams=6", nullptr};
    CgProgram* program = cgCreateProgram(context, kCgSource, fp, kCgProfileArbFp1, "main", enough);
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(cgGetError(), kCgNoError);
    cgDestroyProgram(program);
    cgDestroyContext(context);
}

TEST(CgProgram, DriverErrorsReadAsLineAndColumn) {
    // Only the wording of the position changes, char to column; the numbers and the message stay.
    // A null message gives an empty string.
    EXPECT_EQ(cgNormalizeProgramError("line 3, char 7: error: syntax error"), "line 3, column 7: error: syntax error");
    EXPECT_EQ(cgNormalizeProgramError(nullptr), "");
}

}  // namespace
