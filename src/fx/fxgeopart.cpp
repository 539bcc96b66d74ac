// The effect nodes' side of their particle systems: each frame's emitter matrix, targets, hidden
// flag and alpha, the colour tables retinted from the effect's tints, and the particle pass's
// reach into the graphics tree for systems drawn as a graphics node's model.
#include "fx/fxgeo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/gfxtree.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxinfo.h"
#include "fx/particle.h"
#include "fx/partinfo.h"
#include "graphics/camera.h"
#include "renderer/treewalk.h"
#include "system/color.h"

namespace {

// The node's i-th system while it is still the one the node made; the slot forgets it otherwise,
// so a reused record is never fed by its old node.
ParticleSystem* systemAt(FxGeo* node, int i) {
    auto* s = static_cast<ParticleSystem*>(node->particles[i]);
    if (s && !partSystemValid(s, node->particleIds[i])) node->particles[i] = s = nullptr;
    return s;
}

// A target node's world position, in the system's space when its particles live in it.
void placeTarget(uint32_t target, const Mat4 toLocal, Vec3 out) {
    const Vec3* m = target ? fxGeoGetWorldMat(target) : nullptr;
    if (!m) return;
    if (toLocal) mulVecMat4(toLocal, m[3], out);
    else copyVec3(out, m[3]);
}

float wrapDegrees(float h) { return std::fmod(h + 360.f, 360.f); }

// Count 1: every colour of the definition's table moved round the hue circle by the offset and
// its saturation and value scaled by the tint's (a grey tint or offset leaves greys).
std::vector<uint8_t> hueShifted(const ParticleSystemInfo* d, const float shift[3]) {
    std::vector<uint8_t> out(size_t(d->colorTableLength) * 3);
    for (int e = 0; e < d->colorTableLength; ++e) {
        const uint8_t* c = d->colorTable + 3 * e;
        const float rgb[3] = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f};
        float hsv[3], moved[3], back[3];
        rgbToHsv(rgb, hsv);
        hsvMul(hsv, moved, shift);
        hsvToRgb(moved, back);
        for (int k = 0; k < 3; ++k) out[size_t(3 * e + k)] = floatToByte(back[k]);
    }
    return out;
}

// The effect definition's dominant hue, worked out now when the effect was made without it.
float dominantHue(FxInfo* info, const FxParams* params) {
    if (!info) return kColorNoHue;
    if ((!info->derived || !info->derived->hueDone) && !(params->flags & kFxParamUseTints)) fxInfoComputeHue(info);
    return info->derived && info->derived->hueDone ? float(info->derived->hue) : kColorNoHue;
}

// The particle pass's view of the node a system is drawn as.
bool nodeViewDepthSquared(GfxNode* node, float* out) {
    if (!node || !node->model) return false;
    Mat4 world;
    gfxTreeFindWorldSpaceMat(node, world);
    Vec3 view;
    mulVecMat4(cam_info.viewMat, world[3], view);
    *out = view[2] * view[2];
    return true;
}

// The node's model alone at the system's emitter matrix: a copy of the node without its
// siblings and children goes through the tree's immediate draw.
void drawNodeAt(GfxNode* node, const Mat4 mat) {
    if (!node || !node->model) return;
    GfxNode alone = *node;
    alone.next = nullptr;
    alone.child = nullptr;
    fxCopyMat4(mat, alone.mat);
    gfxTreeDrawNodeSky(&alone, &cam_info.viewMat[0][0]);
}

}  // namespace

bool fxGeoGfxHidden(const FxGeo* node) {
    for (const GfxNode* g = fxGeoGfxNode(node); g; g = g->parent)
        if (g->flags & kGfxNodeHidden) return true;
    return false;
}

void fxGeoUpdateParticles(FxGeo* node, int hidden, int forgetPrevPos, int alpha, float timeScale) {
    if (!node) return;
    const Vec3* world = fxGeoGetWorldMat(node->handle);
    if (!world) return;
    for (int i = 0; i < node->particleCount; ++i) {
        ParticleSystem* s = systemAt(node, i);
        if (!s) continue;
        s->timeScale = timeScale;
        fxCopyMat4(world, s->emitterMat);
        Mat4 inverse;
        const bool local = s->info && s->info->worldOrLocalPosition == 1 && invertMat4(world, inverse);
        placeTarget(node->pMagnet, local ? inverse : nullptr, s->magnetPos);
        placeTarget(node->pOther, local ? inverse : nullptr, s->otherPos);
        s->hidden = hidden;
        if (forgetPrevPos) s->forgetPrevPos = 1;
        s->effectAlpha = uint8_t(std::clamp(alpha, 0, 255));
    }
}

void fxGeoUpdateAndDrawParticles(FxGeo* node) {
    if (!node) return;
    for (int i = 0; i < node->particleCount; ++i) {
        ParticleSystem* s = systemAt(node, i);
        if (s && s->info) partUpdateAndDrawSystem(s);
    }
}

void fxGeoRetintParticles(const FxParams* params, FxGeo* node, FxInfo* info) {
    if (!params || !node || params->tintCount == 0) return;
    if (params->tintCount == 2) {
        const uint8_t tints[2][3] = {{params->tints[0][0], params->tints[0][1], params->tints[0][2]},
                                     {params->tints[1][0], params->tints[1][1], params->tints[1][2]}};
        for (int i = 0; i < node->particleCount; ++i) {
            ParticleSystem* s = systemAt(node, i);
            if (!s || !s->info) continue;
            const std::vector<uint8_t> table =
                fxColorPathTable(&s->info->colors, tints, s->info->blendMode == kPartBlendSubtractiveInverse);
            partSetOwnColors(s, table.data(), int(table.size() / 3));
        }
        return;
    }
    const float primary[3] = {params->tints[0][0] / 255.f, params->tints[0][1] / 255.f, params->tints[0][2] / 255.f};
    float tint[3];
    rgbToHsv(primary, tint);
    const float hue = dominantHue(info, params);
    const float shift[3] = {tint[0] == kColorNoHue || hue == kColorNoHue ? kColorNoHue : wrapDegrees(tint[0] - hue),
                            tint[1], 0.9f * tint[2] + 0.1f};
    for (int i = 0; i < node->particleCount; ++i) {
        ParticleSystem* s = systemAt(node, i);
        if (!s || !s->info || (s->info->flags & kPartIgnoreFxTint) || s->info->colorTableLength <= 0) continue;
        const std::vector<uint8_t> table = hueShifted(s->info, shift);
        partSetOwnColors(s, table.data(), s->info->colorTableLength);
    }
}

void fxGeoInstallPartHooks() {
    PartHooks hooks = partHooks();
    hooks.nodeViewDepthSquared = &nodeViewDepthSquared;
    hooks.drawNode = &drawNodeAt;
    partSetHooks(hooks);
}
