// Fuzzes reading "version.ini", a file anyone may change: any bytes are read whole as a file
// and the version word is found or refused, never read past the text nor written past the
// answer's room.
#include "system/fsutil.h"
#include "system/version.h"
#include "fuzzutil.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (fuzz::tempPath("vtr_fuzz_version.ini")).string();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::size_t length = 0;
    char* text = fsReadRegularFile(file.c_str(), SIZE_MAX, &length);
    fuzz::check(text && length == size && text[length] == '\0');
    // The whole room and a small one, which cuts the word.
    for (std::size_t room : {std::size_t(kVersionIniTextSize), std::size_t(4), std::size_t(1)}) {
        char out[kVersionIniTextSize];
        std::memset(out, 'x', sizeof out);
        if (!readVersionEntry(text, out, room)) continue;
        std::size_t n = std::strlen(out);
        fuzz::check(n > 0 && n < room);
        for (std::size_t i = 0; i < n; ++i) fuzz::check(!std::isspace(static_cast<unsigned char>(out[i])));
    }
    std::free(text);
    return 0;
}
