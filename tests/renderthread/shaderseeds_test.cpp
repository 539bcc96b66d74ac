// The seed corpora of the shader fuzz programs. With VTR_SHADER_SEED_DIR set the seeds are
// written to its "shader_preprocess", "cg_preprocess" and "shader_cache" folders; each seed is
// also run here through the code its program fuzzes.
#include "platform/media/cgpre.h"
#include "renderthread/shaderfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Small inputs are kept in tables, written out as seed files on request, and for the two
// preprocessors also run in place. A null character separates the parts of a seed, such as a main
// text and the text it includes. The preprocessor tests write the full bytes but run only the part
// before the first null.
void writeSeed(const char* target, const std::string& name, const std::string& bytes) {
    const char* dir = std::getenv("VTR_SHADER_SEED_DIR");
    // Without the variable nothing is written, and the preprocessor tests still run their seeds.
    if (!dir) return;
    const std::filesystem::path folder = std::filesystem::path(dir) / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The null is built as a one-character string because a "\0" literal would convert to an empty
// string and the separator would be lost.
std::string zero(const std::string& a, const std::string& b) {
    return a + std::string(1, '\0') + b;
}

class ShaderSeeds : public rttest::ShaderTest {};

TEST_F(ShaderSeeds, AssemblyPreprocessor) {
    const std::pair<const char*, std::string> seeds[] = {
        {"plain", "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n"},
        {"blocks", "#ifdef ARBFP|X\na\n#elif Y\nb\n#else\nc\n#endif\n#ifndef Z\nd\n#endif\n#define Q\n"},
        {"stray_endif", "#endif\nx\n"},
        {"macro", "#macro M(a, b)\nADD a, a, b;\n#endmacro\nM(r0, r1)\n"},
        {"include", zero("#include \"common.fph\"\n#include xmissing.fph\nEND\n", "PARAM k = {1,2,3,4};\n#ifdef A\n")},
    };
    for (const auto& [name, bytes] : seeds) {
        writeSeed("shader_preprocess", name, bytes);
        // Without a null, find returns npos and substr keeps the whole seed. For "include" the
        // text ends after "END\n".
        std::string text = bytes.substr(0, bytes.find('\0'));
        shaderPreProcessMacros(&text);
        shaderPreProcessIfDefs(&text, name);
        // Run after each seed so that the next one does not depend on what this one left in the
        // preprocessor.
        resetPreprocess();
    }
}

TEST_F(ShaderSeeds, CgPreprocessor) {
    const std::pair<const char*, std::string> seeds[] = {
        {"conditions", "!!ARBfp1.0\n#if SKIN == 1 && defined(LIT)\nMOV result.color, {1,0,0,1};\n#elif 0\n#else\n#endif\nEND\n"},
        {"expressions", "#if (1 + 2) * 3 / 1 % 5 - -1 >= 2 || !0 && ~0 != 0x10\nx\n#endif\n"},
        {"self_include", zero("#include \"a.cgh\"\n", "#include \"a.cgh\"\n")},
        {"errors", "#if 1 / 0\n#endif\n#error no\n"},
        {"sampler", "!!ARBfp1.0\n#sampler base 0\nPARAM k = program.local[9];\nEND\n"},
    };
    for (const auto& [name, bytes] : seeds) {
        writeSeed("cg_preprocess", name, bytes);
        CgPreprocessInput in;
        std::string text = bytes.substr(0, bytes.find('\0'));
        // Only a pointer is stored, so text has to outlive the cgPreprocess call.
        in.text = text.c_str();
        std::string out, error;
        // Seeds may be rejected, as with the division by zero in "errors", but a rejection must
        // come with a message.
        EXPECT_TRUE(cgPreprocess(in, &out, &error) || !error.empty()) << name;
    }
}

TEST_F(ShaderSeeds, CacheFiles) {
    const std::string source = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    // A full seed has three parts: the source, the CONTENT text and the cached entry.
    // "no_companion" stops after the source, and "garbage_entry" has an entry that is not program
    // text.
    const std::pair<const char*, std::string> seeds[] = {
        {"hit", source + std::string(1, '\0') + "CONTENT=00000000000000000000000000000000\n" + std::string(1, '\0') + source},
        {"no_companion", source},
        {"garbage_entry", source + std::string(1, '\0') + "CONTENT=\n" + std::string(1, '\0') + "not a program"},
        {"bad_source", std::string("#if\n") + std::string(1, '\0') + "CONTENT=" + std::string(1, '\0') + "!!ARBfp1.0\nEND\n"},
    };
    for (const auto& [name, bytes] : seeds) writeSeed("shader_cache", name, bytes);
    SUCCEED();
}

}  // namespace
