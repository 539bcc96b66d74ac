// The arena maps and the map pick.
#include "bases/arenamaps.h"

#include <cstddef>

#include "bases/arenastruct.h"
#include "core/earray.h"
#include "file/parsetable.h"
#include "system/rand.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr int kCrtRandSpan = 32768;  // the runtime generator's values 0..32767

// One line: "map", then display name, file name, fewest and most players.
const ParseTableRow ParseArenaMap[] = {
    {"MapDisplayName", kString | STRUCTPARAM, offsetof(ArenaMap, MapDisplayName), 0, nullptr, 0},
    {"MapName", kString | STRUCTPARAM, offsetof(ArenaMap, MapName), 0, nullptr, 0},
    {"MinPlayers", TOK_INT | STRUCTPARAM, offsetof(ArenaMap, MinPlayers), 0, nullptr, 0},
    {"MaxPlayers", TOK_INT | STRUCTPARAM, offsetof(ArenaMap, MaxPlayers), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

ArenaMapList g_list;
// Holds borrowed pointers to the maps of g_list, so emptying or destroying it frees no map, and it
// must not be read once that list is gone.
ArenaMap** g_fitting = nullptr;  // the pick's working list, kept between calls

}  // namespace

const ParseTableRow ParseArenaMapList[] = {
    {"map", kList, offsetof(ArenaMapList, maps), sizeof(ArenaMap), ParseArenaMap, 0},
    {},
};

void arenaLoadMaps() {
    if (g_list.maps) return;
    ParserLoadFiles(nullptr, kArenaMapsFile, kArenaMapsBin, 0, ParseArenaMapList, &g_list, nullptr, nullptr, nullptr);
    if (!g_list.maps) arenaError("Error loading mapnames\n");
}

ArenaMap** arenaMaps() { return g_list.maps; }

bool arenaMapsReadText(const char* text) {
    arenaMapsResetForTests();
    return ParserReadText(text, ParseArenaMapList, &g_list);
}

void arenaPickMap(ArenaEvent* event) {
    const int n = eaSize(&g_list.maps);
    if (!event || n == 0) return;
    eaSetSize(&g_fitting, 0);
    // An index outside 0 to n-1, or the random marker, falls through to the pick below instead of
    // failing.
    if (event->mapIndex >= 0 && event->mapIndex < n && event->mapIndex != kArenaMapRandom) {
        arenaCopyText(event->mapName, kArenaMapNameSize, g_list.maps[event->mapIndex]->MapName);
        return;
    }
    // A solo Swiss draw is sized as a pair however many have entered: with 16 players, a map for 2
    // to 4 fits and one for 8 to 16 does not.
    const int group = event->tournamentType == kArenaTournamentSwissDraw && event->teamType == kArenaTeamSingle
                          ? 2
                          : event->numPlayers;
    for (int i = 0; i < n; ++i) {
        ArenaMap* m = g_list.maps[i];
        if (m->MinPlayers <= group && group <= m->MaxPlayers) eaPush(&g_fitting, m);
    }
    const int k = eaSize(&g_fitting);
    // Scales the random value to an index from 0 to k-1. With k = 3, a value of 10922 gives 32766
    // / 32768 = 0, 10923 gives 1 and 32767 gives 2. Dividing before multiplying would always give
    // 0, and the 64-bit product cannot overflow. When no map suits the group, the first map in the
    // file is used.
    const ArenaMap* picked = k > 0 ? g_fitting[int64_t(k) * crtRand() / kCrtRandSpan] : g_list.maps[0];
    arenaCopyText(event->mapName, kArenaMapNameSize, picked->MapName);
}

void arenaMapsResetForTests() {
    StructClearFields(ParseArenaMapList, &g_list);
    g_list = ArenaMapList{};
    eaDestroy(&g_fitting);
}
