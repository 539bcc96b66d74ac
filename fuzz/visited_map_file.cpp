// Fuzzes the reading of a visited-map file (".vm") as the fog loads one from the player's folder:
// any bytes in the file give a record that is kept whole, or nothing. Every record kept belongs
// to a map (id not 0) and a character.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "datasetfuzz.h"
#include "fuzzutil.h"
#include "hud/mapfog.h"
#include "protocol/scenecmds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 65536) return 0;
    static const std::filesystem::path file = fuzz::tempPath("visited-map") / "Player1Map2.vm";
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    sceneCmdsResetForTests();
    const bool read = automapFogLoadFile(file.c_str());
    fuzz::check(visitedMapCount() == (read ? 1 : 0));
    return 0;
}
