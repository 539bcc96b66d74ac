// Fuzzes the vision phase names as the definition load reads them from their caches
// "bin/visionPhases.bin" and "bin/visionPhasesExclusive.bin": the input is cut at its first NUL
// byte into the two (the second absent without a NUL), each the cache (its first byte even) or a
// text of names made into one (odd). Every name of both lists then reads to its end, and the
// check passes exactly when the ordinary list fits its mask.
#include "character/visionphases.h"
#include "core/earray.h"
#include "core/sharedmem.h"
#include "datasetfuzz.h"
#include "textparser/structops.h"

#include <cstring>
#include <string>

namespace {

volatile size_t g_sink;

void put(const fuzz::ScratchGame& game, const char* bin, const std::string& part) {
    fuzz::putDataSetBin(game, bin, ParseVisionPhaseNames, sizeof(VisionPhaseNames),
                        reinterpret_cast<const uint8_t*>(part.data()), part.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("vision-phases");
    static const bool privately = (sharedMemorySetMode(kSharedMemoryOff), true);
    (void)privately;
    const fuzz::TwoParts parts = fuzz::splitAtZero(in, size);
    {
        fuzz::ScratchGame::Visit write(game);
        put(game, "visionPhases.bin", parts.first);
        if (parts.hasRest) put(game, "visionPhasesExclusive.bin", parts.rest);
        else game.remove("bin/visionPhasesExclusive.bin");
    }
    fuzz::ScratchGame::Visit read(game);
    load_VisionPhaseNames();
    for (const VisionPhaseNames* names : {&g_VisionPhaseNames, &g_VisionPhaseNamesExclusive})
        for (int i = 0; i < eaSize(&names->ppchNames); ++i)
            if (names->ppchNames[i]) g_sink = std::strlen(names->ppchNames[i]);
    fuzz::check(visionphases_Check(&g_VisionPhaseNames) == (eaSize(&g_VisionPhaseNames.ppchNames) <= kVisionPhaseMax));
    for (VisionPhaseNames* names : {&g_VisionPhaseNames, &g_VisionPhaseNamesExclusive}) {
        StructClearFields(ParseVisionPhaseNames, names);
        *names = VisionPhaseNames{};
    }
    return 0;
}
