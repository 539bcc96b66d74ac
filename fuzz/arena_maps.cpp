// Fuzzes the arena map list as the arena window loads it, from its cache "bin/arenamaps.bin": the
// input is the cache (first byte even) or a text of map lines made into one (odd). Every event
// size then picks a map, and each pick names one of the loaded maps within the event's name
// field.
#include "bases/arenamaps.h"
#include "bases/arenastruct.h"
#include "core/earray.h"
#include "datasetfuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("arena-maps");
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, kArenaMapsBin, ParseArenaMapList, sizeof(ArenaMapList), in, size);
    }
    fuzz::ScratchGame::Visit read(game);
    arenaMapsResetForTests();
    arenaLoadMaps();
    ArenaMap** maps = arenaMaps();
    const int n = eaSize(&maps);
    for (int players : {0, 1, 2, 8, 1 << 30}) {
        ArenaEvent event{};
        event.numPlayers = players;
        event.mapIndex = players == 2 && n ? n - 1 : kArenaMapRandom;
        arenaPickMap(&event);
        fuzz::check(std::memchr(event.mapName, 0, kArenaMapNameSize) != nullptr);
        if (n && event.mapName[0]) {
            bool known = false;
            for (int i = 0; i < n; ++i)
                known = known || (maps[i]->MapName &&
                                  std::strncmp(maps[i]->MapName, event.mapName, kArenaMapNameSize - 1) == 0);
            fuzz::check(known);
        }
    }
    arenaMapsResetForTests();
    return 0;
}
