// Fuzzes the boost tables as the definition load reads them from their caches in "bin/": the
// first byte's low three bits pick one of the seven ("combine_chances.bin" ...
// "exemplar_handicaps.bin"), and the rest is that cache (its first byte even) or a text made into
// one (odd); the other six are absent. The look-ups over the loaded tables then answer for every
// level difference, and the handicap for any level indexes and magnitude.
#include "character/boost.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <string>

namespace {

struct File {
    const char* bin;
    const ParseTableRow* table;
    size_t rootSize;
};
const File kFiles[] = {
    {"combine_chances.bin", ParseCombineChances, sizeof(BoostTableFile)},
    {"combine_same_set_chances.bin", ParseCombineChances, sizeof(BoostTableFile)},
    {"boost_effect_above.bin", ParseBoostEffectiveness, sizeof(BoostTableFile)},
    {"boost_effect_below.bin", ParseBoostEffectiveness, sizeof(BoostTableFile)},
    {"combine_booster_chances.bin", ParseCombineChances, sizeof(BoostTableFile)},
    {"boost_effect_boosters.bin", ParseBoostEffectiveness, sizeof(BoostTableFile)},
    {"exemplar_handicaps.bin", ParseExemplarHandicaps, sizeof(ExemplarHandicapFile)},
};

volatile float g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    (void)fuzz::kQuietRun;
    if (size < 1 || size > 65536) return 0;
    static const fuzz::ScratchGame game("boost-tables");
    const File& file = kFiles[(in[0] & 7) % 7];
    {
        fuzz::ScratchGame::Visit write(game);
        for (const File& f : kFiles) game.remove(std::string("bin/") + f.bin);
        fuzz::putDataSetBin(game, file.bin, file.table, file.rootSize, in + 1, size - 1);
    }
    fuzz::ScratchGame::Visit read(game);
    load_BoostTables();
    for (int d : {-100000, -51, -1, 0, 1, 49, 1 << 30}) g_sink = boost_EffectivenessByLevelDiff(d, 0);
    for (int i : {-1, 0, 1, 50, 1 << 30})
        for (int j : {-1, 0, 3, 1 << 30})
            for (float x : {-1.0f, 0.0f, 0.5f, 1e30f}) g_sink = Handicap(i, j, x);
    boostTables() = BoostTables{};
    return 0;
}
