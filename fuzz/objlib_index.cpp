// Fuzzes the object-library index: a library file of any text under "object_library" is
// scanned for its "Def" lines and the index written to "bin/defnames.bin"; the next look reads
// that bin back. Both give the same names, each found again in the index.
#include "datasetfuzz.h"
#include "world/objlib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("objlib");
    game.remove("bin/defnames.bin");
    game.put("object_library/fuzz/piece.rootnames", in, size);
    fuzz::ScratchGame::Visit read(game);
    fuzz::check(!UpdateObjectLibraryBin(true));  // no bin yet: built from the scan
    // An empty name (a "Def" line whose name begins with a NUL byte) comes back from the bin as
    // no name: the two compare alike.
    auto nameAt = [](int i) {
        const char* name = objectLibraryNameAt(i);
        return std::string(name ? name : "");
    };
    std::vector<std::string> scanned;
    for (int i = 0; i < objectLibraryNameCount(); ++i) scanned.push_back(nameAt(i));
    UpdateObjectLibraryBin(true);
    fuzz::check(objectLibraryNameCount() == int(scanned.size()));
    for (int i = 0; i < objectLibraryNameCount(); ++i) {
        fuzz::check(scanned[size_t(i)] == nameAt(i));
        if (!scanned[size_t(i)].empty()) fuzz::check(objectLibraryFindEntry(scanned[size_t(i)].c_str()) != nullptr);
    }
    return 0;
}
