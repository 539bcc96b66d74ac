// Fuzzes the ".tec" reader and its "result" expressions: blocks, keywords, flags, scales and
// texture slots of any text, then each expression of the input on its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "renderthread/rttexenv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TexEnvProgram program;
    std::string error;
    texEnvParseProgram(text.c_str(), &program, &error);
    TexEnvCombiner combiner;
    texEnvCompileExpression(text.c_str(), size % 2 != 0, &combiner, &error);
    return 0;
}
