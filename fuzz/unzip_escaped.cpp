// Fuzzes the reader of zipped escaped strings (they travel in demo files and data texts) with
// arbitrary texts, and checks that any text zips and unzips back to itself.
#include "fuzzutil.h"
#include "system/textutil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* out = unzipEscapedString(text.c_str());
    if (!out) __builtin_trap();

    std::string plain = text.c_str();
    std::string zipped = zipStringEscaped(plain.c_str());
    if (plain != unzipEscapedString(zipped.c_str())) __builtin_trap();
    return 0;
}
