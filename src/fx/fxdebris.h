// Debris: physics geometry nodes that outlive their effect as pieces lying in the world, moved
// by the physics scene, kept in a bounded queue and a proximity grid, and faded out when pushed
// out by newer pieces. The limit follows the "physicsQuality" setting.
#pragma once

#include <cstdint>

#include "graphics/lighting.h"
#include "system/mathutil.h"

struct FxGeo;
struct GfxNode;
struct GridIdxList;

struct FxDebris {
    GfxNode* node;
    uint32_t nodeId;
    uint32_t bodyId;  // 0 once released
    Vec3 scale;
    int32_t cell[3];
    GridIdxList* gridEntry;
    uint32_t owner;  // the owner effect's handle, 0 none
    SeqLight light;  // its own, lit once where it was made, when its node carried one
};

// The limit of a "physicsQuality" value (0 -> 0, 1 -> 150, 2 -> 350, 3 -> 500, 4 -> 750), or
// the fallback for any other value.
int fxDebrisLimitFor(int quality, int fallback);
void fxDebrisSetLimit(int quality, int fallback);
void fxDebrisInit();
void fxDebrisFreeAll();
// Takes over a destroyed node's body and graphics node; false (nothing taken) with a limit of 0.
bool fxDebrisAdopt(GfxNode* node, uint32_t nodeId, uint32_t bodyId, const Vec3 scale, uint32_t owner);
void fxUpdateDebris();
// An explosion: the debris bodies near the position are pushed, then nearby effects.
void fxDebrisApplyForce(const Vec3 position, float radius, float power, float jitter, float centripetal, int kind,
                        const Mat4* pose);
int fxDebrisCount();
int fxDebrisLimit();
int fxDebrisFading();
// The grid cell of a position: rounded to integers, each divided by 8 with the sign kept.
void fxDebrisCell(const Vec3 pos, int32_t out[3]);

// What debris asks of the physics wrapper and the world around it (tests may replace them).
struct FxDebrisEnv {
    bool (*physicsActive)();
    bool (*bodyKnown)(uint32_t body);
    bool (*bodyAsleep)(uint32_t body);
    void (*bodyPose)(uint32_t body, Mat4 out);
    void (*releaseBody)(uint32_t body);
    void (*pushBody)(uint32_t body, const Vec3 centre, float radius, float power, float jitter, float centripetal,
                     int kind, const Mat4* pose);
    bool (*ownerAlive)(uint32_t owner);
    bool (*playerPosition)(Vec3 out);
};
FxDebrisEnv& fxDebrisEnv();
