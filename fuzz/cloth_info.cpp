// Fuzzes the cloth wind and collision files: an input is "cloth/WindInfo.txt" (first byte bit 1
// clear) or "cloth/ColInfo.txt" (set); bit 2 set: the text file, else its cache (written from the
// rest as text by the cache writer when bit 0 is set, else the raw bytes). Every loaded wind
// entry then blows on a small cloth and every collision type is set up, updated and applied to
// it; nothing may crash, and winds of moderate values must leave the cloth finite (absurd values
// from a file, and shapes of absurd sizes, may not: the solver squares them).
#include "datasetfuzz.h"
#include "core/earray.h"
#include "fx/cloth.h"
#include "fx/clothwind.h"
#include "graphics/warnlog.h"
#include "system/error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void quiet(const char*) {}

void step(Cloth* c, bool mustStayFinite) {
    for (int i = 0; i < 3; ++i) ClothUpdate(c, 1.0f / 30.0f);
    for (int i = 0; mustStayFinite && i < c->count; ++i)
        for (int k = 0; k < 3; ++k) fuzz::check(std::isfinite(c->current[i][k]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("cloth-info");
    static const bool once = (gfxWarningSetFolder("/tmp"), errorSetCallback(&quiet), true);
    (void)once;
    const bool col = size && (in[0] & 2);
    const bool text = size && (in[0] & 4);
    {
        fuzz::ScratchGame::Visit write(game);
        for (const char* f : {"bin/clothWindInfo.bin", "bin/clothColInfo.bin", "cloth/WindInfo.txt", "cloth/ColInfo.txt"})
            game.remove(f);
        if (text) {
            game.put(col ? "cloth/ColInfo.txt" : "cloth/WindInfo.txt", in + 1, size - 1);
        } else if (col) {
            fuzz::putDataSetBin(game, "clothColInfo.bin", ParseClothColInfoList, sizeof(ClothColInfoList), in, size);
        } else {
            fuzz::putDataSetBin(game, "clothWindInfo.bin", ParseClothWindInfoList, sizeof(ClothWindInfoList), in, size);
        }
    }
    fuzz::ScratchGame::Visit read(game);
    clothLoadInfo();

    ClothLodSet* set = ClothLodSetCreate();
    ClothLodSetAddLevel(set, 3, 0);
    Cloth* c = set->objects[0]->cloth;
    ClothAllocParticles(3, 3, c);
    for (int i = 0; i < 9; ++i) {
        const float p[3] = {float(i % 3), -float(i / 3), 0};
        ClothSetParticle(c, p, i, i < 3 ? 0.f : 1.f);
    }
    ClothBuildConstraints(c, 1, 0, nullptr);
    Mat4 m;
    identityMat4(m);
    ClothWindMotion motion{};
    motion.wearerDir[2] = -1;
    motion.wearerSpeed = 10;
    clothWindUpdate();
    bool moderate = true;
    for (const char* name : {"DEFAULT", "FREEZE", "BACKRUN", "JUMPFALL", "JUMPUP", "HOP", "FLAG", "TAIL"}) {
        const ClothWindInfo* w = clothFindWindInfo(name);
        for (float v : {w ? w->gravity : 0, w ? w->ripple : 0, w ? w->worldFactor : 0, w ? w->localFactor : 0,
                        w ? w->minWind : 0})
            moderate = moderate && std::fabs(v) < 1000;
        fuzz::check(clothWindApply(c, w, m, m, &motion) <= 3);
        fuzz::check(c->windSpeed >= 0 && c->windSpeed <= 2);
        step(c, moderate);
    }
    ClothBodySetup body{};
    const Vec3 scale = {1, 0.75f, 1};
    for (const char* type : {"male", "flag", "huge", ""}) {
        for (int level = 0; level < 4; ++level) {
            clothNodeSetupCollisions(set, &body, 0, scale, type);
            fuzz::check(c->collidableCount <= kClothColBones);
            clothNodeUpdateCollisions(1, &body, type, level, c, m, nullptr, true, true);
            clothNodeApplyCollisions(1, c, level);
            step(c, false);
        }
    }
    ClothLodSetDestroy(set);
    clothInfoFreeAll();
    gfxWarningReset();
    return 0;
}
