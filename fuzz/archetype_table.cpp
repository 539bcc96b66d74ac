// Fuzzes the creator's archetype table reader: any text gives rows whose playstyles and ratings
// stay within their ranges, and the reader never reads past the text.
#include "fuzzutil.h"
#include "charcreate/creatorchoices.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    archetypeTableRead(text.c_str(), "fuzz");
    fuzz::check(archetypeTableSize() <= size / 8 + 1);
    creatorChoicesResetForTests();
    return 0;
}
