// Fuzzes the map loader over map text given from memory: any text builds a world (or nothing)
// and the world resets cleanly. The game folder holds two maps that import each other and a
// library piece, so inputs can reach import cycles and placeholders; defs placed inside
// themselves come from the inputs.
#include "world/maploader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/estring.h"
#include "file/file.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/mapwriter.h"

namespace {

void put(const std::filesystem::path& p, const char* text) {
    std::filesystem::create_directories(p.parent_path());
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        const std::filesystem::path root = fuzz::tempPath("vtr_fuzz_map_text");
        put(root / "maps/A.txt",
            "Version 2\nImport maps/B.txt\nDef grpA\n\tGroup grpShared\n\tEnd\nEnd\n");
        put(root / "maps/B.txt",
            "Version 2\nImport maps/A.txt\nImport MAPS/a.txt\nRef grpA\nEnd\n");
        // A data folder of its own (the working folder stays: the corpus is read from it).
        fileDataDirInit();
        fileAddDataDir(root.c_str());
        return true;
    }();
    (void)setUp;
    if (size > (1 << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    groupLoadRawMem(text.c_str());
    groupRecalcAll();
    char* out = nullptr;
    groupSaveAllToString(&out);
    fuzz::check(out != nullptr);
    estrDestroy(&out);
    groupResetWorld();
    return 0;
}
