// Fuzzes the chest geometry links as the costume code loads them at start-up, from their cache
// "bin/chestGeoLink.bin": the input is the cache (first byte even) or a text of links made into
// one (odd). The links of any wearer are then the first entry's list, and every name in it reads
// to its end.
#include "core/earray.h"
#include "core/sharedmem.h"
#include "costume/costumeapply.h"
#include "datasetfuzz.h"

#include <cstring>

namespace {

volatile size_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("chest-geo-links");
    static const bool privately = (sharedMemorySetMode(kSharedMemoryOff), true);
    (void)privately;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "chestGeoLink.bin", ParseChestGeoLinkList, sizeof(ChestGeoLinkList), in, size);
    }
    fuzz::ScratchGame::Visit read(game);
    chestGeoLink_Load();
    if (const char* const* links = costume_ChestGeoLinks(nullptr)) {
        for (int i = 0; i < eaSize(&links); ++i)
            if (links[i]) g_sink = std::strlen(links[i]);
    }
    chestGeoLink_Clear();
    return 0;
}
