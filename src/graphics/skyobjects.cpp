// The sky's objects in the sky tree: building them from a sky file, their orbits and placement
// each frame, the light from the sun, and the sun glow's visibility.
#include "graphics/skyobjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "renderer/blendsel.h"
#include "renderer/rdroverlay.h"
#include "renderer/rdrrequests.h"
#include "renderer/treewalk.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "world/objlib.h"

namespace {

constexpr float kDegrees = kPi / 180.0f;
constexpr uint16_t kSkyNodeFlag = 0x800;

const float kTurns[8] = {180, 160, 200, 140, 220, 120, 260, 100};

// The node is hung in the tree before its model is looked up, so a name that isn't in the library
// still gives a node, just without a model; users must test node->model. Null comes back for an
// empty name or when the pool gives no node. A null missing leaves out the second message.
GfxNode* findObject(const char* name, const char* missing) {
    if (!name || !*name) return nullptr;
    GfxTree* tree = gfxTreeSky();
    if (!tree->pool) gfxTreeInitSkyTree();
    GfxNode* node = gfxTreeAllocNode(tree->pool);
    if (!node) return nullptr;
    gfxTreeInsertNode(node, &tree->root, &tree->tail, nullptr);
    identityMat4(node->mat);
    node->flags |= kSkyNodeFlag;
    node->alpha = 0;
    const ObjectLibraryFile* file = objectLibraryFindEntry(name);
    if (!file) {
        conPrintf("\nSky builder can't find '%s' in the object_libray.\n", name);
        if (missing) conPrintf("%s: %s\n", missing, name);
        return node;
    }
    node->model = modelFind(file->path, name, 2, 10);
    if (!node->model && missing) conPrintf("%s: %s\n", missing, name);
    return node;
}

// Both old values are read first because a[i] is overwritten before b[i] is worked out. At 90
// degrees a becomes -b and b the old a.
void rotateRows(Vec3 a, Vec3 b, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i) {
        const float x = a[i], y = b[i];
        a[i] = c * x - s * y;
        b[i] = s * x + c * y;
    }
}

// The fallback stands in for a missing line or word, text that doesn't start with a number,
// infinities and NaN. Trailing text is ignored, so "35x" reads as 35.
float wordValue(const SkyWords* line, int i, float fallback) {
    if (!line || i >= eaSize(&line->words) || !line->words[i]) return fallback;
    char* end = nullptr;
    const float v = std::strtof(line->words[i], &end);
    return end != line->words[i] && std::isfinite(v) ? v : fallback;
}

const SkyWords* moonLine(const SkyFile* sky, int slot) {
    if (!eaSize(&sky->data.sun)) return nullptr;
    const SkySun* sun = sky->data.sun[0];
    return slot < eaSize(&sun->moonNames) ? sun->moonNames[slot] : nullptr;
}

const char* firstWord(const SkyWords* line) {
    return line && eaSize(&line->words) ? line->words[0] : nullptr;
}

}  // namespace

// Slots from 8 up share phase and tilt in groups and differ by kTurns: slot 17 takes kTurns[1],
// giving {1, 0, 12.5, 160}. A slot out of range gets the sun's orbit.
SkyOrbit skyDefaultOrbit(int slot) {
    static const SkyOrbit kFirst[8] = {{1, 0, 112.5f, 180}, {1, -35, 0, 0},    {1, 185, 75, 35}, {1.3f, 180, -45, 0},
                                       {2, 180, 90, -45},   {5, 5, 0, 80},     {0.5f, 10, 70, -80}, {1, 15, -65, 0}};
    if (slot < 0 || slot >= kSkyCelestials) return kFirst[0];
    if (slot < 8) return kFirst[slot];
    const float turn = kTurns[slot % 8];
    if (slot < 16) return {1, 0, 112.5f, turn};
    if (slot < 24) return {1, 0, 12.5f, turn};
    return {1, 180, 12.5f, turn};
}

// Word 0 is the object's name, so the numbers start at word 1. Each falls back by itself: a name
// and "2" change the speed alone.
SkyOrbit skyOrbitOf(const SkyFile* sky, int slot) {
    SkyOrbit o = skyDefaultOrbit(slot);
    const SkyWords* line = moonLine(sky, slot);
    o.speed = wordValue(line, 1, o.speed);
    o.phase = wordValue(line, 2, o.phase);
    o.tilt = wordValue(line, 3, o.tilt);
    o.turn = wordValue(line, 4, o.turn);
    return o;
}

// The hour becomes an angle wrapped into (-pi, pi] and is then scaled by sqrt(|c| / pi), which
// flattens it round noon but leaves noon and midnight in place. At t = 18, c is pi/2 and the
// result about 1.11 instead of 1.57.
float skyDayAngle(float t) {
    float c = (t - 12.0f) * kPi / 12.0f;
    while (c > kPi) c -= 2 * kPi;
    while (c <= -kPi) c += 2 * kPi;
    return c * std::sqrt(std::fabs(c)) / std::sqrt(kPi);
}

// The order of tilt, turn and day motion matters, because each call turns rows the earlier ones
// have changed. With the sun's default orbit at noon (g = 0) the last angle is -pi and the object
// stands at about (1148, 7500, 2772) from the eye; at midnight its y is -7500.
void skyCelestialMatrix(const SkyOrbit& o, float g, const Vec3 eye, float scale, Mat4 out) {
    Mat4 m1;
    identityMat4(m1);
    rotateRows(m1[0], m1[2], o.tilt * kDegrees);
    rotateRows(m1[0], m1[1], o.turn * kDegrees);
    rotateRows(m1[1], m1[2], o.speed * g - kPi + o.phase * kDegrees);
    // The offset turned about x by -pi/2: rows (1,0,0), (0,0,1), (0,-1,0).
    const float r2[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    // This offset keeps objects about 8078 units from the eye at every angle. The scale goes into
    // the first three rows only, so it changes size and not distance.
    const float t2[3] = {3000, 7500, 0};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            out[i][c] = (r2[i][0] * m1[0][c] + r2[i][1] * m1[1][c] + r2[i][2] * m1[2][c]) * scale;
    for (int c = 0; c < 3; ++c) out[3][c] = t2[0] * m1[0][c] + t2[1] * m1[1][c] + t2[2] * m1[2][c] + eye[c];
}

// For the window {6, 18}, t = 5.5 gives 0.5, t = 12 is cut to 1 and t = 18.25 gives 0.75. Further
// out d goes negative and the last line lifts it to the minimum.
float skyFadeWindow(const float window[2], float t, float fadeMin) {
    float d = t <= window[1] ? t - window[0] + 1 : window[1] - t + 1;
    d = std::min(d, 1.0f);
    return std::max(d, fadeMin / 256.0f);
}

void skyFreeObjects(SkyFile* sky) {
    SkyObjects& o = sky->objects;
    GfxTree* tree = gfxTreeSky();
    // The id shows whether the node is still the glow that skyBuildObjects made; if it now serves
    // something else, the pointer is only dropped. The children go first, while the node still
    // holds their list.
    if (o.sunGlow && tree->pool && int(o.sunGlow->id) == o.sunGlowId) {
        gfxTreeUnlinkNode(o.sunGlow, &tree->root, &tree->tail);
        gfxTreeDeleteNodeList(o.sunGlow->child, tree->pool);
        o.sunGlow->child = nullptr;
        gfxTreeFreeNode(o.sunGlow, tree->pool);
    }
    o.sunGlow = nullptr;
    o.sunGlowId = 0;
    sky->objectList.clear();
}

void skyForgetObjects() {
    for (SkyFile* sky : skyGlobals().skies) {
        sky->objects.sunGlow = nullptr;
        sky->objects.sunGlowId = 0;
    }
}

void skyBuildObjects(SkyFile* sky, bool rebuild) {
    SkyObjects& o = sky->objects;
    std::fill(std::begin(o.celestial), std::end(o.celestial), nullptr);
    std::fill(std::begin(o.glow), std::end(o.glow), nullptr);
    std::fill(std::begin(o.clouds), std::end(o.clouds), nullptr);
    // This must come before the new glow is stored below, since it frees the node o.sunGlow points
    // at.
    skyFreeObjects(sky);
    o.domes.assign(size_t(sky->timeCount), nullptr);
    o.domePos.assign(size_t(sky->timeCount), {0, 0, 0});
    if (!rebuild) return;
    for (int k = 0; k < sky->timeCount; ++k) {
        const char* name = sky->data.times[k]->skyName;
        if (!name || !*name) continue;
        o.domes[size_t(k)] = findObject(name, "Cant find sky");
    }
    o.sunFixed = 0;
    if (sky->moonCount > 0) {
        const SkyWords* sun = moonLine(sky, 0);
        const char* name = firstWord(sun);
        o.celestial[0] = findObject(name, "cant find sun");
        // The sun is fixed when its line gives a speed that reads as 0. The fallback of 1 keeps a
        // word that isn't a number from counting.
        o.sunFixed = eaSize(&sun->words) >= 2 && wordValue(sun, 1, 1) == 0;
        if (name) {
            // The glow's name is the sun's up to the first double underscore plus "glow__":
            // "Sun__A" gives "Sunglow__", and so does plain "Sun".
            std::string glow = name;
            const size_t cut = glow.find("__");
            if (cut != std::string::npos) glow.resize(cut);
            glow += "glow__";
            o.glow[0] = findObject(glow.c_str(), nullptr);
            o.sunGlow = o.glow[0];
            o.sunGlowId = o.sunGlow ? int(o.sunGlow->id) : 0;
        }
    }
    for (int i = 1; i < sky->moonCount; ++i) o.celestial[i] = findObject(firstWord(moonLine(sky, i)), "cant find moon");
    for (int i = 0; i < sky->cloudCount; ++i) o.clouds[i] = findObject(sky->data.clouds[i]->name, "cant find cloud");
}

void skySetObjectAlpha(GfxNode* node, uint8_t alpha) {
    if (!node) return;
    // This node and what hangs below it: the sky's objects are siblings, each with its own alpha.
    gfxTreeSetAlpha(node, alpha, true);
}

const Model* skyObjectModel(const GfxNode* node) {
    return node ? node->model : nullptr;
}

void skyObjectPosition(const GfxNode* node, float out[3]) {
    if (node) copyVec3(out, node->mat[3]);
    else out[0] = out[1] = out[2] = 0;
}

// Nodes are moved and set to alpha 0 here; the alpha each should have goes into the state's object
// list, clouds first and then at most two domes.
void skyPlaceDomesAndClouds(SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, float t, const Vec3 eye) {
    SkyObjects& o = sky->objects;
    std::vector<SkyObjectEntry>& list = sky->state.objects;
    const SkySun* sun = eaSize(&sky->data.sun) ? sky->data.sun[0] : nullptr;
    static const float kNoWindow[2] = {0, 0};
    const float c = skyFadeWindow(sun ? sun->cloudFadeTime : kNoWindow, t, sun ? sun->cloudFadeMin : 0);
    for (int i = 0; i < sky->cloudCount; ++i) {
        GfxNode* node = o.clouds[i];
        if (!node) continue;
        const SkyCloud* cloud = sky->data.clouds[i];
        float alpha = c;
        // The layer goes from nothing at height[0] to full at height[1]: for 100 and 300, an eye
        // at 200 gives half. A height[1] of 0 turns this fade off.
        if (cloud->height[1] != 0) {
            const float span = cloud->height[1] - cloud->height[0];
            // Equal heights: the layer is there above them and not below.
            const float h = span != 0 ? (eye[1] - cloud->height[0]) / span : (eye[1] >= cloud->height[0] ? 1.0f : 0.0f);
            alpha = c * std::clamp(h, 0.0f, 1.0f);
        }
        if (node->model && node->model->name && strstri(node->model->name, "sunskirt")) alpha = 1;
        // A cloud with a window of its own takes its alpha from that alone. This comes last so
        // that it also replaces the height fade and the sunskirt's 1.
        if (cloud->cloudFadeMin >= 0) alpha = skyFadeWindow(cloud->cloudFadeTime, t, cloud->cloudFadeMin);
        skySetObjectAlpha(node, 0);
        setVec3(node->mat[3], eye[0], 0, eye[2]);
        list.push_back({node, alpha, 0});
    }
    for (GfxNode* dome : o.domes) skySetObjectAlpha(dome, 0);
    const auto index = [&](const SkyTime* k) {
        for (int i = 0; i < sky->timeCount; ++i)
            if (sky->data.times[i] == k) return i;
        return 0;
    };
    const int fi = index(from), ti = index(to);
    GfxNode* fromDome = size_t(fi) < o.domes.size() ? o.domes[size_t(fi)] : nullptr;
    GfxNode* toDome = size_t(ti) < o.domes.size() ? o.domes[size_t(ti)] : nullptr;
    float w2 = w;
    // Two keyframes with the same dome model need no cross-fade, so the first dome is shown alone
    // at full alpha.
    if (fromDome && toDome && fromDome->model && fromDome->model == toDome->model) w2 = 0;
    auto enter = [&](GfxNode* dome, int k, float alpha) {
        const auto& p = o.domePos[size_t(k)];
        setVec3(dome->mat[3], p[0] + eye[0], p[1] + eye[1], p[2] + eye[2]);
        list.push_back({dome, alpha, 0});
    };
    // A w2 of 0.25 lists the old dome at 0.75 and the new one at 0.25; a dome of weight 0 is left
    // out.
    if (fromDome && w2 != 1) enter(fromDome, fi, 1 - w2);
    if (toDome && toDome != fromDome && w2 != 0) enter(toDome, ti, w2);
}

// Both nodes of a slot get the same matrix, so the glow sits on the sun. The light is worked out
// last because it reads the position the sun has just been given.
void skyPlaceCelestials(SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, float t, const Vec3 eye) {
    SkyObjects& o = sky->objects;
    SkyState& st = sky->state;
    const float g = skyDayAngle(t);
    for (int i = 0; i < sky->moonCount; ++i) {
        const float scale = (1 - w) * from->scale[i] + w * to->scale[i];
        const float alpha = (1 - w) * from->alpha[i] + w * to->alpha[i];
        const SkyOrbit orbit = skyOrbitOf(sky, i);
        for (GfxNode* node : {o.celestial[i], o.glow[i]}) {
            if (!node) continue;
            skyCelestialMatrix(orbit, g, eye, scale, node->mat);
            if (node == o.sunGlow) {
                // The glow's alpha comes from the smoothing in sunVisible and not from the
                // keyframes, and its node is not hidden here.
                st.objects.push_back({node, o.sunGlowAlpha, 1});
            } else {
                skySetObjectAlpha(node, 0);
                st.objects.push_back({node, alpha, 0});
            }
        }
    }
    SkyLight& L = st.light;
    const GfxNode* sun = o.celestial[0];
    if (!sun) {
        setVec3(L.position, 2000, 7000, 2000);
        for (int c = 0; c < 4; ++c) L.diffuseAux[c] = L.diffuseAux2[c] = L.diffuse[c] = L.playerDiffuse[c] = 0;
    } else {
        copyVec3(L.position, sun->mat[3]);
    }
    Vec3 d;
    subVec3(L.position, eye, d);
    if (lengthVec3(d) > 0) normalVec3(d);
    // The light has to come from above, so a sun below the eye is mirrored at the eye's height:
    // eye at 10 and sun at -4990 give 5010. Flipping d[1] keeps the vector's length.
    if (d[1] < 0) {
        d[1] = -d[1];
        if (sun) L.position[1] = 2 * eye[1] - L.position[1];
    }
    copyVec3(L.direction, d);
    L.direction[3] = 0;
}

// A step of 1 closes 1/60 of the gap to v and a step of 30 half of it. Gaps under 0.001 snap to v
// so that the fade ends, a current that isn't finite starts over at v, and steps of 0.001 or less
// change nothing.
float sunGlowStep(float current, float v, float stepUnscaled) {
    if (!std::isfinite(current) || std::fabs(v - current) < 0.001f) current = v;
    else if (stepUnscaled > 0.001f) current += stepUnscaled * (v - current) * 0.5f / 30.0f;
    return std::clamp(current, 0.0f, 1.0f);
}

namespace {

// Written by the render thread behind the frame: the sun's visible fraction from the occlusion
// queries and the depth under the glow. Each frame reads what an earlier frame asked for.
struct SunReadback {
    float visibility = 0.0f;
    float depth = 0.0f;
};

// Render requests are handed the addresses of these fields to fill in later, so the record must
// outlive the frame that asked.
SunReadback& sunReadback() {
    static SunReadback r;
    return r;
}

// The sun model's visible fraction (render command 100); 0 when the sun has no model to test.
float sunQueryVisibility(const GfxNode* sun) {
    SunReadback& r = sunReadback();
    const Model* model = sun ? skyObjectModel(sun) : nullptr;
    rdrSunFlareUpdateDirect(model, sun ? &sun->mat[0][0] : nullptr, &gfxFrameCamera().viewMatrix[0][0], &r.visibility);
    return r.visibility;
}

// Whether nothing stands in front of the sky under the glow: one depth pixel read back.
float sunDepthVisibility(const GfxNode* glow) {
    Vec3 view;
    mulVecMat4(gfxFrameCamera().viewMatrix, glow->mat[3], view);
    if (view[2] >= 0) return 0.0f;  // behind the eye
    Vec2 screen;
    gfxWorldToScreen(screen, view);
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    // The range test is negated as a whole so that a NaN coordinate also counts as off the screen.
    if (!(screen[0] >= 0 && screen[0] < float(width) && screen[1] >= 0 && screen[1] < float(height))) return 0.0f;
    SunReadback& r = sunReadback();
    rdrGetFrameBuffer(screen[0], screen[1], 1, 1, kRtReadDepthFloat, &r.depth);
    return r.depth > 0.999f ? 1.0f : 0.0f;
}

}  // namespace

// Only the first sky's glow and sun are tested, and that one answer moves the smoothed alpha of
// all skies. Without a glow there, the alphas stay as they are.
void sunVisible() {
    const std::vector<SkyFile*>& skies = skyGlobals().skies;
    if (skies.empty() || !skies[0]->objects.sunGlow) return;
    const GfxNode* glow = skies[0]->objects.sunGlow;
    float v = 0.0f;
    if (g_gameVars.noSunFlare || glow->mat[3][1] < cam_info.mat[3][1]) v = 0.0f;
    else if (rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery) v = sunQueryVisibility(skies[0]->objects.celestial[0]);
    else v = sunDepthVisibility(glow);
    for (SkyFile* sky : skies) sky->objects.sunGlowAlpha = sunGlowStep(sky->objects.sunGlowAlpha, v, frameTimeStepUnscaled);
}

void sunResetReadback() {
    sunReadback() = SunReadback{};
}

// Call it after sunVisible, whose smoothed alpha it writes, for this frame's value to show.
void sunGlowApply() {
    for (SkyFile* sky : skyGlobals().skies)
        if (sky->objects.sunGlow) skySetObjectAlpha(sky->objects.sunGlow, skyAlphaByte(sky->objects.sunGlowAlpha));
}

// Hides the glow nodes but keeps sunGlowAlpha, so the next sunGlowApply brings the glow back at
// its old strength.
void skyClearNodeAlpha() {
    for (SkyFile* sky : skyGlobals().skies)
        if (sky->objects.sunGlow) skySetObjectAlpha(sky->objects.sunGlow, 0);
}
