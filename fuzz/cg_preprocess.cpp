// Fuzzes the Cg layer's preprocessor and program creation: directives, #if expressions, macros
// and includes (virtual, any name answers the input's second part, so an include may include
// itself until the depth bound stops it).
#include "fuzzutil.h"
#include "platform/media/cglayer.h"
#include "platform/media/cgpre.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string g_include;

bool virtualInclude(void*, const char* name, std::string* out) {
    if (name[0] == 'x') return false;
    *out = g_include;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TwoParts parts = fuzz::splitAtZero(data, size);
    const std::string text = parts.first;
    g_include = parts.rest;
    CgPreprocessInput in;
    in.text = text.c_str();
    in.defines = {{"SKIN", "1"}, {"LIT", "LIT"}, {"EMPTY", ""}};
    in.include = &virtualInclude;
    std::string out, error;
    bool ok = cgPreprocess(in, &out, &error);
    fuzz::check(ok || !error.empty());

    static CgContext* context = cgCreateContext();
    cgSetCompilerIncludeString(context, "a.cgh", g_include.c_str());
    const char* args[] = {"-DBIT_HIGH_QUALITY", "-posinv", "-profileopts", "MaxLocalParams=8", nullptr};
    for (int profile : {kCgProfileArbVp1, kCgProfileArbFp1}) {
        CgProgram* program = cgCreateProgram(context, kCgSource, text.c_str(), profile, "main", args);
        cgDestroyProgram(program);
    }
    cgGetError();
    return 0;
}
