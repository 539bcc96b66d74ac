// Fuzzes the behaviours: an input is the cache "behaviors.bin" (first byte even: the rest is the
// whole file; odd: a text of Behavior blocks written as the cache) or, with bit 1 also set, one
// ".bhvr" text file read by the text load. Every loaded behaviour is then looked up (the
// first-use derivations run), given an override copy of itself, and its colour path sampled
// and expanded; nothing may crash and every initialised one keeps its derived bounds.
#include "datasetfuzz.h"
#include "fx/fxbhvr.h"
#include "graphics/warnlog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void visit(const char* name, void*) {
    Behavior* b = fxGetBhvr(name);
    if (!b) return;
    fuzz::check(b->alpha != 0 && b->fadeInLength >= 1 && b->fadeOutLength >= 1);
    for (int i = 0; i < 3; ++i) fuzz::check(b->scale[i] != 0);
    uint8_t rgba[4];
    fxColorPathAt(&b->path, nullptr, float(b->path.stops[4].time) * 0.5f, rgba);
    fuzz::check(rgba[3] == 255);
    // Bounded: a path whose last time is huge is a table too large to expand here.
    if (b->path.stops[fxColorPathStopsInUse(&b->path) - 1].time < 100000) {
        const uint8_t tints[2][3] = {{1, 2, 3}, {200, 100, 50}};
        const std::vector<uint8_t> table = fxColorPathTable(&b->path, tints, true);
        fuzz::check(table.size() % 3 == 0 && !table.empty());
    }
    Behavior* copy = fxBhvrMakeOverride(b, b);
    fuzz::check(copy != nullptr);
    fxBhvrFreeCopy(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("fx-behaviors");
    static const bool once = (gfxWarningSetFolder("/tmp"), true);
    (void)once;
    {
        fuzz::ScratchGame::Visit write(game);
        game.remove("bin/behaviors.bin");
        game.remove("fx/fuzz/input.bhvr");
        if (size && (in[0] & 3) == 3) {
            game.put("fx/fuzz/input.bhvr", in + 1, size - 1);
        } else {
            fuzz::putDataSetBin(game, "behaviors.bin", ParseBehaviorList, sizeof(BehaviorList), in, size);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    fxLoadBehaviors();
    fxBhvrForEachName(&visit, nullptr);
    fxBhvrFreeAll();
    gfxWarningReset();
    return 0;
}
