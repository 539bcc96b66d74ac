// Fuzzes the assembly path's preprocessors (includes, macros, conditional blocks) over one
// program text whose includes are virtual: every include name answers the input's second part.
#include "fuzzutil.h"
#include "renderthread/rtshader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string g_include;

bool virtualInclude(const char* path, std::string* out) {
    if (path[0] == 'x') return false;  // names beginning with x are missing files
    *out = g_include;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text up to the first zero byte is the program, what follows the include files' text.
    fuzz::TwoParts parts = fuzz::splitAtZero(data, size);
    std::string text = parts.first;
    g_include = parts.rest;
    shaderSetFileReader(&virtualInclude);
    shaderPreProcessIncludes("shaders/arb/fuzz.fp", &text, "shaders/arb");
    shaderPreProcessMacros(&text);
    const std::size_t expanded = text.size();
    shaderPreProcessIfDefs(&text, "shaders/arb/fuzz.fp");
    // Conditional blocks only overwrite characters; they never move text.
    fuzz::check(text.size() == expanded);
    resetPreprocess();
    return 0;
}
