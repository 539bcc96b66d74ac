// Fuzzes the date parsers with arbitrary texts (dates reach them from data files and commands).
#include "fuzzutil.h"
#include "system/timing.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    timeParseDate(text.c_str());
    timeParseUsDate(text.c_str());
    return 0;
}
