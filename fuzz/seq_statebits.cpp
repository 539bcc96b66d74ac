// Fuzzes the sequencers' state bits of "seqstatebits.bin" (any file, or one made from a text of
// "StateBit" lines): the built-in states keep their numbers, and every state the table holds is
// found again by its name. Files with more states than the table takes end the program by
// design; they are left out.
#include "anim/seqstate.h"
#include "core/earray.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("statebits");
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "seqstatebits.bin", ParseStateBitFiles, sizeof(StateBitFiles), in, size);
        StateBitFiles peek;
        StructInitFields(sizeof peek, &peek, ParseStateBitFiles);
        ParserReadBinaryFile(nullptr, nullptr, game.diskPath("bin/seqstatebits.bin").c_str(), ParseStateBitFiles,
                             &peek, nullptr);
        const int count = eaSize(&peek.bits);
        StructClearFields(ParseStateBitFiles, &peek);
        if (count + kSeqBuiltinStateCount >= kSeqMaxStates) return 0;
    }
    fuzz::ScratchGame::Visit read(game);
    seqStateBitsResetForTests();
    seqLoadStateBits();
    fuzz::check(seqStateCount() >= kSeqBuiltinStateCount && seqStateCount() <= kSeqMaxStates);
    for (int i = 0; i < seqStateCount(); ++i) {
        const char* name = seqGetStateName(i);
        fuzz::check(name && seqGetStateNumberFromName(name) == i);
    }
    uint32_t state[kSeqStateWords] = {};
    seqSetStateFromString(state, "RUN JUMP NOSUCHSTATE");
    seqStateBitsResetForTests();
    return 0;
}
