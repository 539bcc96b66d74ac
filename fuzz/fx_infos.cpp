// Fuzzes the effect definitions: an input is the cache "fxinfo.bin" (first byte even: the rest
// is the whole file; odd: a text of FxInfo blocks written as the cache) or, with bit 1 also
// set, one ".fx" text file read by the text load. Every loaded definition is then looked up
// (the first-use checks and derivations run), asked for flags through its children, and given
// its dominant hue; nothing may crash and every initialised one keeps at most 30 inputs.
#include "datasetfuzz.h"
#include "fx/fxinfo.h"
#include "graphics/warnlog.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("fx-infos");
    static const bool once = (gfxWarningSetFolder("/tmp"), true);
    (void)once;
    {
        fuzz::ScratchGame::Visit write(game);
        game.remove("bin/fxinfo.bin");
        game.remove("fx/fuzz/input.fx");
        if (size && (in[0] & 3) == 3) {
            game.put("fx/fuzz/input.fx", in + 1, size - 1);
        } else {
            fuzz::putDataSetBin(game, "fxinfo.bin", ParseFxInfoList, sizeof(FxInfoList), in, size);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    fxLoadFxInfos();
    for (int i = 0; i < fxInfoCount(); ++i) {
        FxInfo* listed = fxInfoAt(i);
        fuzz::check(listed != nullptr);
        FxInfo* info = fxGetFxInfo(listed->name);
        if (!info) continue;
        fuzz::check(info->derived && info->derived->inputNames.size() <= size_t(kFxMaxInputs));
        fxInfoHasFlags(info, kFxIsArmor);
        fxInfoComputeHue(info);
    }
    fxInfoFreeAll();
    gfxWarningReset();
    return 0;
}
