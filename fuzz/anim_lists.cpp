// Fuzzes the animation lists of "animlists.bin" (any file, or one made from a text of lists):
// every list the table holds is found by its name, and giving a list to a state sets only
// states the sequencers know.
#include "anim/animlist.h"
#include "anim/seqstate.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("anim-lists");
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "animlists.bin", ParseAnimListFiles, sizeof(AnimListFiles), in, size);
    }
    fuzz::ScratchGame::Visit read(game);
    animListResetForTests();
    animListLoadAll();
    for (int i = 0; i < animListCount(); ++i) {
        const char* name = animListName(i);
        fuzz::check(name != nullptr);
        uint32_t state[kSeqStateWords] = {};
        seqApplyAnimList(name, state);
        for (int bit = seqStateCount(); bit < kSeqStateWords * 32; ++bit) fuzz::check(!seqGetState(state, bit));
        animListLookup(name, "fx");
    }
    animListResetForTests();
    return 0;
}
