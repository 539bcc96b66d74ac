// Fuzzes the root names of a library's ".rootnames" file: every name found is a whole word of
// the input, holds no blank and does not end in '&'.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "anim/georeload.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    char** names = nullptr;
    geoReloadParseRootNames(text.data(), int(text.size()), &names);
    for (int i = 0; i < eaSize(&names); ++i) {
        const char* name = names[i];
        const size_t n = std::strlen(name);
        fuzz::check(n > 0 && name[n - 1] != '&');
        fuzz::check(!std::strpbrk(name, " \t\r\n"));
        fuzz::check(text.find(name) != std::string::npos);
    }
    geoReloadFreeNames(&names);
    return 0;
}
