// Fuzzes the colour picker's reading of typed colour numbers: any text gives at most three
// numbers, bytes written back as the picker's "RGB: %d %d %d" numbers read as themselves, and a
// path-like prefix up to the last backslash never counts.
#include "devtools/editcolour.h"
#include "fuzzutil.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint8_t out[3] = {7, 7, 7};
    const int count = editColourParseNumbers(text.c_str(), out);
    fuzz::check(count >= 0 && count <= 3);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%d %d %d", out[0], out[1], out[2]);
    uint8_t again[3] = {0, 0, 0};
    fuzz::check(editColourParseNumbers(shown, again) == 3);
    fuzz::check(again[0] == out[0] && again[1] == out[1] && again[2] == out[2]);
    const std::string prefixed = std::string("c:\\any\\path\\") + shown;
    uint8_t third[3] = {0, 0, 0};
    fuzz::check(editColourParseNumbers(prefixed.c_str(), third) == 3 && third[2] == out[2]);
    return 0;
}
