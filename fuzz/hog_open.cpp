// Fuzzes opening a hog archive (archives arrive from outside) on a temporary copy: the header,
// the replay of the operation journal, the "?DataList" file and its journal, the file and EA
// lists and the repairs they lead to are answered with an error code or an archive whose every
// entry reads without reaching outside the file, never a crash or an end of the program.
#include "file/hog.h"
#include "file/pig.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static const std::string file =
        (fuzz::tempPath("vtr_fuzz_hog_open.hogg")).string();
    static const std::string path = "/" + file;   // the file layer's form of an absolute disk path
    static const bool quiet = (errorSetCallback(fuzz::quiet), true);
    (void)quiet;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HogFile* hog = hogFileAlloc();
    HogOpenError error{};
    if (hogFileReadChecked(hog, path.c_str(), &error) == 0) {
        std::vector<uint8_t> buffer;
        int count = hogFileGetNumFiles(hog);
        for (int i = 0; i < count && i < 64; ++i) {
            hogFileGetFileName(hog, i);
            uint32_t length = 0;
            hogFileGetHeaderData(hog, i, &length);
            uint32_t logical = 0, packed = 0;
            hogFileGetFileSize(hog, i, &logical, &packed);
            if (logical > (1u << 22) || !pigUnpackedSizePossible(logical, packed)) continue;
            buffer.resize(size_t(logical) + 1);
            hogFileReadEntry(hog, i, buffer.data(), 0, logical);
            hogFileReadEntry(hog, i, buffer.data(), logical / 3, logical / 2);
            HogFileRecord record{};
            if (hogFileGetRecord(hog, i, &record))
                fuzz::check(record.size == 0 || record.offset + record.size <= hogFileGetArchiveSize(hog));
        }
        hogFileGetFragmentation(hog);
    }
    hogFileDestroy(hog);
    return 0;
}
