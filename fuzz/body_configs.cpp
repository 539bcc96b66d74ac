// Fuzzes the body screens' data: the default body configurations of "defaultBodyCfg.bin" and the
// menu animations of "menuAnimations.bin" (each any file, or one made from a text of
// definitions; the input is cut at its first NUL byte into the two). Every configuration is
// found, applied, animated to its end and turned into a costume and back;
// every animation poses a sequencer with only bits the sequencers know.
#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/creation.h"
#include "core/earray.h"
#include "core/sharedmem.h"
#include "costume/costume.h"
#include "datasetfuzz.h"
#include "entity/entity.h"
#include "widgets/uidialog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("body-configs");
    static const bool privately = (sharedMemorySetMode(kSharedMemoryOff), true);
    (void)privately;
    const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(in, 0, size));
    const size_t first = cut ? size_t(cut - in) : size;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, kBodyConfigBin, ParseBodyConfigList, sizeof(BodyConfigList), in, first);
        if (cut) {
            fuzz::putDataSetBin(game, kMenuAnimationBin, ParseMenuAnimationList, sizeof(MenuAnimationList), cut + 1,
                                size - first - 1);
        } else {
            game.remove(std::string("bin/") + kMenuAnimationBin);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    bodyConfigResetForTests();
    creationStateResetForTests();
    defaultBodyCfgLoad();
    const int configs = eaSize(&bodyConfigs().configs);
    BodyWeights weights;
    for (int i = 0; i < configs; ++i) {
        const BodyConfig* c = bodyConfigs().configs[i];
        for (int type = 0; type < 3; ++type) {
            const int found = bodyConfigFind(c->build, type);
            fuzz::check(found < configs);
        }
        bodyConfigApply(-1, i);
        for (int tick = 0; tick < 40 && bodySlidersAnimating(); ++tick) bodySliderStep();
        Costume costume{};
        bodySlidersToCostume(&costume, creation().bodySliders, creation().bodyType, weights);
        float back[kCreationBodySliders] = {};
        bodySlidersFromCostume(&costume, back, creation().bodyType, weights);
        // Physique goes through unchanged, whatever the file held.
        const float physique = creation().bodySliders[kSliderPhysique];
        fuzz::check(std::isnan(physique) || back[kSliderPhysique] == physique);
    }
    menuAnimationsLoad();
    Entity e{};
    SeqInst seq{};
    e.seq = &seq;
    for (int i = 0; i < eaSize(&menuAnimations().animations); ++i) {
        bool once = true;
        previewPose(&e, i, &once);
        fuzz::check(!once);
        for (int bit = seqStateCount(); bit < kSeqStateWords * 32; ++bit) fuzz::check(!seqGetState(seq.state, bit));
    }
    dialogClearQueue(0);
    bodyConfigResetForTests();
    return 0;
}
