// Fuzzes the particle system definitions: an input is the cache "particles.bin" (first byte
// even: the rest is the whole file; odd: a text of System blocks written as the cache) or, with
// bit 1 also set, one ".part" text file read by the text load. Every loaded definition is then
// prepared and a system of it made, run for a few updates and its quads built; nothing may
// crash, and every system keeps its ring within its capacity.
#include "datasetfuzz.h"
#include "app/cmdgamevars.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "graphics/warnlog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void exercise(ParticleSystemInfo* info) {
    partPrepareSystemInfo(info);
    fuzz::check(info->alpha[0] != 0 && info->alpha[1] != 0 && info->visDist != 0);
    fuzz::check(!(info->fadeOutBy > info->fadeOutStart + 256));
    for (int l = 0; l < 2; ++l) fuzz::check(info->layers[l].columns > 0);
    // The in-place texts always end inside their buffers, whatever the cache or text held.
    fuzz::check(strnlen(info->dieLikeThis, kPartDieLikeThisSize) < size_t(kPartDieLikeThisSize));
    for (int l = 0; l < 2; ++l)
        fuzz::check(strnlen(info->textureName[l], kPartTextureNameSize) < size_t(kPartTextureNameSize));
    // A kick start runs "TimeToFull" updates at once: bounded here.
    if (!(std::fabs(info->timeToFull) < 200)) info->timeToFull = 0;
    int id = -1;
    ParticleSystem* s = partCreateSystem(&id, info->name, 0, 7, 2, 1);
    if (!s) return;
    fuzz::check(s->capacity >= 1 && s->capacity <= kPartMaxParticles);
    partKickStartSystem(s);
    static std::vector<float> positions(size_t(kPartSharedVertices) * 3);
    static std::vector<uint8_t> colors(size_t(kPartSharedVertices) * 4);
    for (int i = 0; i < 6; ++i) {
        if (!partUpdateSystem(s, 1, 1)) break;
        fuzz::check(s->count >= 0 && s->count <= s->capacity);
        partBuildVertices(s, positions.data(), colors.data(), 1, 1);
        partCalculatePerformanceAlphaFade(s);
    }
    if (partSystemValid(s, id)) partKillSystem(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("particle-systems");
    static const bool once = (gfxWarningSetFolder("/tmp"), identityMat4(cam_info.mat), identityMat4(cam_info.viewMat),
                              g_gameVars.maxparticles = 5000, true);
    (void)once;
    {
        fuzz::ScratchGame::Visit write(game);
        game.remove("bin/particles.bin");
        game.remove("fx/fuzz/input.part");
        if (size && (in[0] & 3) == 3) {
            game.put("fx/fuzz/input.part", in + 1, size - 1);
        } else {
            fuzz::putDataSetBin(game, "particles.bin", ParseParticleSystemInfoList, sizeof(ParticleSystemInfoList),
                                in, size);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    partEngineInit();
    partPreloadSystems();
    for (int i = 0; i < partSystemInfoCount(); ++i) exercise(partSystemInfoAt(i));
    partEngineShutdown();
    partFreeSystemInfos();
    gfxWarningReset();
    return 0;
}
