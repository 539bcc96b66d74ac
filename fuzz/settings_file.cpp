// Fuzzes the settings-file parser: any bytes load without harm, and what is kept saves and
// loads back unchanged.
#include "fuzzutil.h"
#include "platform/settingsstore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string first, second;
    settingsParseText(reinterpret_cast<const char*>(data), size, &first);
    if (settingsParseText(first.data(), first.size(), &second) != 0) __builtin_trap();
    if (first != second) __builtin_trap();
    return 0;
}
