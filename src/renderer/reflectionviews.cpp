/*
 * Picks the planar reflections to render, sets up their mirrored views, and hands the render
 * thread the planes and textures that water and buildings sample. Scene code offers scored planes
 * during the main view; reflectionUpdate then turns the best ones into listed views and clears the
 * scores for the next round. The plane parameters it queues come from the choice of its previous
 * call. waterTexturesUpdate reads the resulting view list, so its record follows whatever
 * reflectionUpdate last decided. Screen grabs for water and for the whole frame use separate
 * records in the shared state.
 */
#include "renderer/reflectionviews.h"

#include "app/cmdgamevars.h"
#include "core/standin.h"
#include "renderer/cubemapviews.h"
#include "renderer/rtreeview.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtreflmenu.h"
#include "system/mathutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

ReflectionCandidates g_candidates;
ReflectionState g_state;
ReflectionDebugHooks g_debug;

// Moves the normal by the rotation alone and one point of the plane by the full matrix, then
// rebuilds the distance from the two. The point -d * n lies on the plane only for a unit normal.
// Example: (0, 1, 0, -5) gives the point (0, 5, 0); a view that shifts y by -2 makes it (0, 3, 0),
// so the result is (0, 1, 0, -3).
void planeToView(const float view[12], const float plane[4], float out[4]) {
    Mat4 m;
    std::memcpy(m, view, sizeof m);
    const Vec3 n = {plane[0], plane[1], plane[2]};
    const Vec3 p = {-plane[3] * n[0], -plane[3] * n[1], -plane[3] * n[2]};
    Vec3 n2, p2;
    mulVecMat3(m, n, n2);
    mulVecMat4(m, p, p2);
    out[0] = n2[0];
    out[1] = n2[1];
    out[2] = n2[2];
    out[3] = -(n2[0] * p2[0] + n2[1] * p2[1] + n2[2] * p2[2]);
}

// The menu values are reached through pointers that may be null; the fallback then decides, such
// as 512 for the building texture size.
int menuInt(int32_t* p, int fallback) {
    return p ? *p : fallback;
}

float menuFloat(float* p, float fallback) {
    return p ? *p : fallback;
}

uint32_t whiteName() {
    BasicTexture* w = texWhite();
    return w ? uint32_t(w->id) : 0;
}

// A ring of grab textures: re-made when its size changes; growth forces that many re-allocations.
void resizeRing(int want, int& count, uint32_t* names) {
    want = std::clamp(want, 0, kGrabTextures);
    if (want == count) return;
    for (int i = 0; i < count; ++i) rdrQueue4(RDRCMD_TEX_DELETE, names[i]);
    // Slots past the new size are zeroed, so the whole array can be copied into a command without
    // carrying deleted names.
    for (int i = 0; i < kGrabTextures; ++i) names[i] = i < want ? rdrAllocTexName() : 0;
    if (want > count) g_state.pendingAllocations += want - count;
    count = want;
}

void gridSizes(RtScreenGrab& g, bool& changed) {
    const RdrFrameInputs& in = rdrFrameInputs();
    const int tw = reflectionTextureSize(in.renderWidth, in.nonPowerOfTwo);
    const int th = reflectionTextureSize(in.renderHeight, in.nonPowerOfTwo);
    const bool fp = (in.viewFlags & kRdrViewFloatingPoint) && in.fpRender;
    // Compared before the record is overwritten below; afterwards the old sizes are gone. A switch
    // of floating-point rendering counts as a change too, since the storage format depends on it.
    changed = tw != g.textureWidth || th != g.textureHeight || in.renderWidth != g.copyWidth ||
              in.renderHeight != g.copyHeight || fp != ((g.flags & kGrabFloat) != 0);
    g.textureWidth = tw;
    g.textureHeight = th;
    g.copyWidth = in.renderWidth;
    g.copyHeight = in.renderHeight;
    g.flags = (g.flags & ~kGrabFloat) | (fp ? kGrabFloat : 0u);
}

}  // namespace

ReflectionCandidates& reflectionCandidates() {
    return g_candidates;
}

void reflectionCandidateOffer(bool water, float score, const float plane[4]) {
    // Offers made while another view is traversed, a reflection's own for instance, would
    // otherwise compete with what the player's camera sees.
    if (rdrTreeView().viewType != kViewMain) return;
    float& best = water ? g_candidates.waterScore : g_candidates.buildingScore;
    // On a tie the earlier offer stays, and a NaN score is refused because the comparison is
    // false.
    if (!(score > best)) return;
    best = score;
    std::memcpy(water ? g_candidates.waterPlane : g_candidates.buildingPlane, plane, sizeof g_candidates.waterPlane);
}

ReflectionState& reflectionState() {
    return g_state;
}

ReflectionDebugHooks& reflectionDebugHooks() {
    return g_debug;
}

void reflectionReset() {
    g_candidates = ReflectionCandidates{};
    g_state = ReflectionState{};
}

int reflectionTextureSize(int renderSize, bool nonPowerOfTwo) {
    if (nonPowerOfTwo || renderSize <= 0) return std::max(renderSize, 0);
    // A width of 1280 becomes 2048. The cap is the largest power of two an int holds, so rounding
    // up cannot overflow the result.
    return int(pow2Ceil(std::min(renderSize, 1 << 30)));
}

RtReflectionParams reflectionParamsInView(const float view[12], const ReflectionState& s) {
    // Planes of inactive reflections stay zero, and the two flags tell the reader which to use.
    RtReflectionParams p{};
    if (s.waterActive) planeToView(view, s.waterPlane, p.waterPlane);
    if (s.buildingActive) planeToView(view, s.buildingPlane, p.buildingPlane);
    p.buildingActive = s.buildingActive;
    p.waterActive = s.waterActive;
    return p;
}

void reflectionUpdate() {
    const RdrFrameInputs& in = rdrFrameInputs();
    // Must come before the new choice: the state still holds the planes and flags of the previous
    // call, which are paired here with the current view matrix.
    if (g_state.waterActive || g_state.buildingActive) {
        const RtReflectionParams p = reflectionParamsInView(in.viewMatrix, g_state);
        rdrQueue(RDRCMD_SET_REFLECTION_PARAMS, &p, sizeof p);
    }
    if ((g_gameVars.waterReflectionDebug > 0 || g_gameVars.reflectionDebug > 0) && VTR_HOOK_INSTALLED(g_debug, text)) {
        char line[64];
        std::snprintf(line, sizeof line, "waterReflectionScore: %e", double(g_candidates.waterScore));
        g_debug.text(line);
    }
    ReflectionInputs choiceIn;
    choiceIn.waterScore = g_candidates.waterScore;
    choiceIn.buildingScore = g_candidates.buildingScore;
    choiceIn.waterLevel = in.waterLevel;
    choiceIn.reflectionEnable = g_gameVars.reflectionEnable;
    choiceIn.separateViewports = g_gameVars.separateReflectionViewport != 0;
    choiceIn.allowSimpleWater = g_gameVars.allowSimpleWaterReflection != 0;
    choiceIn.waterReflectionDebug = g_gameVars.waterReflectionDebug;
    const ReflectionChoice c = reflectionChoose(choiceIn);

    if (c.building) {
        reflectionViewSetup(&g_state.building, g_candidates.buildingPlane, "generic reflection", false, false);
        rdrFrameInputs().viewFlags |= kRdrViewBuildingReflection;
        std::memcpy(g_state.buildingPlane, g_candidates.buildingPlane, sizeof g_state.buildingPlane);
    } else {
        rdrViewRemove(&g_state.building);
        rdrFrameInputs().viewFlags &= ~kRdrViewBuildingReflection;
    }
    if (c.water) {
        reflectionViewSetup(&g_state.water, g_candidates.waterPlane, "water reflection", true, c.waterSkyOnly);
        std::memcpy(g_state.waterPlane, g_candidates.waterPlane, sizeof g_state.waterPlane);
    } else {
        rdrViewRemove(&g_state.water);
    }
    // Drawn before the active flags change, so the reflection pictures shown are those of the
    // previous call's choice.
    if (g_gameVars.waterReflectionDebug == 2 || (g_gameVars.reflectionDebug == 2 && (c.building || c.water)))
        reflectionDebugDraw();
    g_state.buildingActive = c.building;
    g_state.waterActive = c.water;
    // Only the scores are cleared. The old planes remain but cannot be chosen until a new offer
    // beats the empty score and overwrites them.
    g_candidates.waterScore = g_candidates.buildingScore = kReflectionNoCandidate;
}

void reflectionViewSetup(RdrView* v, const float plane[4], const char* name, bool water, bool skyOnly) {
    const RdrFrameInputs& in = rdrFrameInputs();
    const RtReflectionMenuVars& menu = rtReflectionMenuVars();
    const int size = water ? 512 : menuInt(menu.textureSize, 512);
    const bool second = !water && cubemapSettings().mode >= 2;
    const uint32_t flags = water ? 0u : (kPbAlpha | (second ? kPbSecondColor : 0u));
    // The target is kept while size and flags match, so the common path only refreshes the camera
    // and the menu settings below.
    if (!(v->created && v->size == size && v->targetFlags == flags)) {
        // Comes before the reset, which would wipe the created and inList flags that the destroy
        // step relies on to release the old view.
        rdrViewDestroy(v);
        *v = RdrView{};
        v->size = size;
        v->fov = 90;
        v->lodScale = 1;
        v->period = 1;
        v->glTarget = kGlTexture2D;
        v->targetFlags = flags;
        v->drawSky = v->drawWorld = v->drawCharacters = v->drawOpaque = v->drawAlpha = true;
        v->clearMask = 14;
        std::snprintf(v->name, sizeof v->name, "%s", name);
        v->sortPriority = water ? 7 : 8;
        // On failure the view stays unlisted with created false, so the next call tries again.
        if (!rdrViewCreate(v)) return;
    }
    rdrViewAdd(v);
    v->afterDraw = nullptr;
    float lodFactor;
    if (water) {
        v->entityDistance = menuFloat(menu.waterEntityDistance, 0);
        v->modelLodOverride = menuInt(menu.waterModelLodOverride, 0);
        lodFactor = in.waterLevel > 3 ? 1.0f : menuFloat(menu.waterLodScale, 1);
        if (skyOnly) {
            if (v->drawWorld)
                v->drawWorld = v->drawCharacters = v->drawOpaque = v->drawAlpha = v->drawWater = false;
        } else if (!v->drawWorld) {
            v->drawWorld = v->drawCharacters = v->drawOpaque = v->drawAlpha = v->drawWater = true;
        }
    } else {
        v->entityDistance = menuFloat(menu.buildingEntityDistance, 0);
        v->modelLodOverride = menuInt(menu.buildingModelLodOverride, 0);
        lodFactor = menuFloat(menu.buildingLodScale, 1);
        // Each case sets all its fields anew because the menu can change while the view is kept.
        switch (menuInt(menu.planarReflectionMode, 0)) {
            case 1: v->drawSky = v->drawWorld = false; v->clearMask = 11; break;
            case 2: v->drawSky = v->drawWorld = true; v->clearMask = 14; break;
            default: v->drawSky = false; v->drawWorld = true; v->clearMask = 11; break;
        }
        v->drawCharacters = v->drawOpaque = v->drawAlpha = true;
        v->drawWater = false;
    }
    v->lodScale = lodFactor * in.globalLodScale;
    v->reflection = v->waterReflection = water;
    reflectionMirrorCamera(plane, in.cameraRotation, in.cameraPosition, v->rotation, v->position);
    v->clipPlaneCount = 1;
    std::memcpy(v->clipPlane, plane, sizeof v->clipPlane);
    // Moves a building's clip plane 0.05 units along its normal; the root keeps that distance the
    // same for a normal of any nonzero length. Plane (0, 0, 1, -10), at z = 10, becomes z = 10.05.
    // The mirrored camera above still uses the unshifted plane.
    if (!water)
        v->clipPlane[3] -= 0.05f * std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
}

void waterTexturesUpdate(bool reflectionsWanted) {
    const RdrFrameInputs& in = rdrFrameInputs();
    const int rings = std::max(g_gameVars.sliFBOs, 1);
    resizeRing(in.waterLevel >= 1 ? rings : 0, g_state.colorCount, g_state.color);
    resizeRing(in.waterLevel >= 2 ? rings : 0, g_state.depthCount, g_state.depth);
    RtScreenGrab& g = g_state.grab;
    g.colorCount = g_state.colorCount;
    std::memcpy(g.color, g_state.color, sizeof g.color);
    if (g_state.depthCount) {
        g.depthCount = g_state.depthCount;
        std::memcpy(g.depth, g_state.depth, sizeof g.depth);
    } else {
        g.depthCount = 1;
        std::memset(g.depth, 0, sizeof g.depth);
        // Without a depth ring the white texture takes the single depth slot, so the count is not
        // zero.
        g.depth[0] = whiteName();
    }
    bool changed = false;
    gridSizes(g, changed);
    // One pending allocation is used up per call, giving each ring slot a turn. Going from level 0
    // to 2 with two rings adds 2 for colour and 2 for depth, so the flag stays clear for four
    // calls.
    if (g_state.pendingAllocations > 0 || changed) {
        g.flags &= ~kGrabAllocated;
        if (g_state.pendingAllocations > 0) --g_state.pendingAllocations;
    } else {
        g.flags |= kGrabAllocated;
    }
    rdrQueue(RDRCMD_GRAB_SCREEN, &g, sizeof g);

    RtWaterTextures w{};
    w.colorCount = g.colorCount;
    std::memcpy(w.color, g.color, sizeof w.color);
    w.depthCount = g.depthCount;
    std::memcpy(w.depth, g.depth, sizeof w.depth);
    if (reflectionsWanted) {
        // A view outside the list leaves its pointer null from the initialiser above.
        if (g_state.water.inList) w.waterReflection = rdrViewTarget(&g_state.water);
        if (g_state.building.inList) w.buildingReflection = rdrViewTarget(&g_state.building);
    }
    w.textureWidth = g.textureWidth;
    w.textureHeight = g.textureHeight;
    w.copyWidth = g.copyWidth;
    w.copyHeight = g.copyHeight;
    rdrQueue(RDRCMD_SET_GRAB_RECORD, &w, sizeof w);
}

void screenGrab() {
    RtScreenGrab& g = g_state.frameGrab;
    if (!g_state.frameGrabName) {
        g.color[0] = rdrAllocTexName();
        g_state.frameGrabName = true;
    }
    g.colorCount = 1;
    g.depthCount = 0;
    bool changed = false;
    gridSizes(g, changed);
    // Cleared for each grab and set again once queued, so a later screenGrabDraw sends the record
    // marked as allocated.
    g.flags &= ~kGrabAllocated;
    rdrQueue(RDRCMD_GRAB_SCREEN, &g, sizeof g);
    g.flags |= kGrabAllocated;
}

void screenGrabDraw(float alpha) {
    RtScreenGrab& g = g_state.frameGrab;
    g.alpha = alpha;
    // An alpha of exactly 2 is a signal for drawing without blending, not an opacity; any other
    // value clears the flag left by an earlier draw.
    g.flags = (g.flags & ~kGrabNoBlend) | (alpha == 2.0f ? kGrabNoBlend : 0u);
    rdrQueue(RDRCMD_DRAW_GRAB, &g, sizeof g);
}

void reflectionDebugDraw() {
    if (!VTR_HOOK_INSTALLED(g_debug, sprite)) return;
    const int level = rdrFrameInputs().waterLevel;
    if (g_gameVars.waterReflectionDebug == 2 && level > 0) {
        g_debug.sprite(g_state.color[0], 128, 128, 256, 256, "water refraction texture");
        if (level > 1) g_debug.sprite(g_state.depth[0], 512, 128, 256, 256, "water refraction depth texture");
    }
    auto current = [](RdrView& v) {
        const PBuffer* t = rdrViewTarget(&v);
        // The remainder keeps the index inside the array whatever the copy counter has reached.
        return t->colorTextures[t->currentCopy % kPbMaxCopies];
    };
    if (g_state.buildingActive) g_debug.sprite(current(g_state.building), 384, 128, 256, 256, "reflection texture");
    if (g_state.waterActive) g_debug.sprite(current(g_state.water), 640, 128, 256, 256, "water reflection texture");
}
