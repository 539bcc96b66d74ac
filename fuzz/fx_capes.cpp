// Fuzzes the cape definitions: an input is the cache "capes.bin" (first byte even: the rest is
// the whole file; odd: a text of Cape blocks written as the cache) or, with bit 1 also set, one
// ".cape" text file read by the text load. Every loaded cape is then looked up by name and, with
// no models to find, initialised on an instance; nothing may crash.
#include "datasetfuzz.h"
#include "core/earray.h"
#include "fx/clothwind.h"
#include "fx/fxcapes.h"
#include "fx/fxengine.h"
#include "graphics/warnlog.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("fx-capes");
    static const bool once = (gfxWarningSetFolder("/tmp"), errorSetCallback(&quiet), true);
    (void)once;
    {
        fuzz::ScratchGame::Visit write(game);
        game.remove("bin/capes.bin");
        game.remove("fx/fuzz/input.cape");
        const std::string wind = "WindInfo\nName DEFAULT\nWorldFactor 1\nEnd\n";
        game.put("cloth/WindInfo.txt", wind.data(), wind.size());
        if (size && (in[0] & 3) == 3) {
            game.put("fx/fuzz/input.cape", in + 1, size - 1);
        } else {
            fuzz::putDataSetBin(game, "capes.bin", ParseCapeList, sizeof(CapeList), in, size);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    clothLoadWindInfo();
    fxLoadCapes();
    std::vector<std::string> names;
    for (const char* n : {"fuzz/input.cape", "FX/fuzz/INPUT.cape", "", "x"}) names.push_back(n);
    for (const std::string& name : names) {
        const Cape* c = capeGetInfo(name.c_str());
        if (!c) continue;
        fuzz::check(!c->isFlag || c->pointYScale != 0);
        FxParams params;
        fxInitFxParams(&params);
        params.costumeHarness = "NONE";
        FxCapeInst* inst = capeInstCreate();
        capeInit(name.c_str(), inst, nullptr, &params);
        capeUpdateParams(inst, &params);
        capeInstFree(inst);
    }
    fuzz::check(capeInstCount() == 0);
    fxCapesFreeAll();
    clothInfoFreeAll();
    gfxWarningReset();
    return 0;
}
