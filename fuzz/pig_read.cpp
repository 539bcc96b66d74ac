// Fuzzes the pig archive reader with arbitrary files (archives arrive from outside): damage is
// answered with an error code, never a crash, and every entry of an accepted archive reads
// without reaching outside the file, stored or packed, whole or in random ranges.
#include "file/pig.h"
#include "fuzzutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static const std::string file =
        (fuzz::tempPath("vtr_fuzz_pig_read.pigg")).string();
    static const std::string path = "/" + file;   // the file layer's form of an absolute disk path
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    if (PigFileReadChecked(pig, path.c_str(), &error) == 0) {
        std::vector<uint8_t> buffer;
        for (int i = 0; i < PigFileGetNumFiles(pig) && i < 64; ++i) {
            PigFileGetFileName(pig, i);
            uint32_t length = 0;
            PigFileGetHeaderData(pig, i, &length);
            const PigFileHeader* h = &pig->fileHeaders[i];
            if (h->size > (1 << 22)) continue;
            buffer.resize(h->size + 1);
            pigReadEntryByHeader(pig, h, buffer.data(), 0, h->size, false);
            pigReadEntryByHeader(pig, h, buffer.data(), h->size / 3, h->size / 2, true);
            pigReadEntryByHeader(pig, h, buffer.data(), h->size / 4, h->size / 4, false);
        }
        PigFileVerifyChecksums(pig);
    }
    PigFileDestroy(pig);
    std::free(pig);
    return 0;
}
