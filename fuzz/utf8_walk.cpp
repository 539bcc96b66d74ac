// Fuzzes UTF-8 walking, validity, conversions and name stripping on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzutil.h"
#include "core/stringutil.h"
#include "system/error.h"

namespace {

// The short-buffer conversion below reports an error every run; keep it off the output.
void ignoreError(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact heap copy, terminated at the first NUL, so any step past the end is caught.
    errorSetCallback(ignoreError);
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* p = text.data();
    const size_t length = std::strlen(p);

    int steps = 0;
    for (const char* q = p; *q; q = utf8Next(q)) {
        fuzz::check(q < p + length);
        ++steps;
    }
    fuzz::check(steps == utf8StrLen(p));
    fuzz::check(utf8Advance(p, steps) == p + length);
    fuzz::check(utf8Advance(p, steps + 1) == nullptr);
    bool oldForms = false;  // 0xF8..0xFF: validity and walking count their lengths differently
    for (const char* q = p; *q; ++q) oldForms |= static_cast<unsigned char>(*q) >= 0xF8;
    if (utf8IsValid(p) && !oldForms) {
        // A valid text has no lone continuation bytes: every step starts a character.
        for (const char* q = p; *q; q = utf8Next(q)) fuzz::check((static_cast<unsigned char>(*q) & 0xC0) != 0x80);
    }

    int units = utf8ToWide(0, p, nullptr);
    std::vector<char16_t> wide(size_t(units) + 1);
    fuzz::check(utf8ToWide(units + 1, p, wide.data()) == units);
    fuzz::check(utf8ToWide(units, p, wide.data()) == 0);  // one unit short: reported, nothing written
    fuzz::check(utf8ToWide(units + 1, p, wide.data()) == units);
    int bytes = wideToUtf8(0, wide.data(), nullptr);
    std::vector<char> back(size_t(bytes) + 1);
    fuzz::check(wideToUtf8(bytes + 1, wide.data(), back.data()) == bytes);

    std::string stripped(p);
    strStripInvalidNameChars(stripped.data());
    fuzz::check(std::strlen(stripped.c_str()) <= length && !nameHasExtendedChars(stripped.c_str()));
    std::string korean(p);
    strStripInvalidKoreanNameChars(korean.data());
    fuzz::check(!strHasInvalidKoreanNameChars(korean.c_str()));

    std::string cut(p);
    utf8RemoveChars(steps / 3, cut.data(), steps / 2 + 1);
    fuzz::check(std::strlen(cut.c_str()) <= length);
    return 0;
}
