// Fog: the sky's keyframe fog, the overrides, the fog nodes of the world, the pulse and the
// ramp, and the values handed to the renderer.
#include "graphics/fog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/lighting.h"
#include "world/group.h"
#include "world/groupwalk.h"
#include "world/scene.h"
#include "world/tracker.h"



namespace {


// Turns the sky's blended keyframe fog into the distances, colour and clip distance the renderer
// uses. fogReset gathers the world's fog nodes into the shared g_fog, skyComputeFog fills a
// SkyState from two sky times, and fogApplyState takes that state through the scene override, the
// nodes around the camera, the colour pulse and the ramp before writing sun_light and the group
// draw state. g_fog also carries the last node result, the pulse phase and the fog applied so far
// from call to call, so each applied value depends on the one before.
FogGlobals g_fog;

float blend(float a, float b, float w) {
    return (1 - w) * a + w * b;
}

uint8_t roundByte(float v) {
    // The clamp comes before the narrowing, which would otherwise wrap 256 round to 0.
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

void setRecord(FogValues* r, float nearDist, float farDist, const uint8_t color[3]) {
    r->nearDist = nearDist;
    r->farDist = farDist;
    for (int i = 0; i < 3; ++i) r->color[i] = float(color[i]) / 255.0f;
    r->set = 1;
}

// Both records get the same distances and differ at most in colour. With colorFogNodes they are
// identical, so the pulse between them has nothing to show.
void fillOutputs(const FogNodeResult& r, const uint8_t skyColor[3], bool colorFogNodes, FogValues out[2]) {
    setRecord(&out[0], r.nearDist, r.farDist, colorFogNodes ? skyColor : r.color1);
    setRecord(&out[1], r.nearDist, r.farDist, colorFogNodes ? skyColor : r.color2);
}

int gatherNode(GroupDefTraverser* trav) {
    const GroupDef* def = trav->def;
    if (!def) return 0;
    if (!(def->contentFlags & kGroupContentFog)) return (def->contentFlags & kGroupContentFogBelow) ? 1 : 0;
    uint8_t c1[3], c2[3];
    lightGetColorBytes(0, def, c1);
    lightGetColorBytes(1, def, c2);
    // Gathered nodes are entered as outdoor, so fogNodes passes over them while the eye is indoor.
    g_fog.nodes.push_back(fogMakeNode(trav->mat[3], def->fogNear, def->fogFar, def->fogRadius, def->fogSpeed, c1, c2, false));
    return 1;
}

}  // namespace

FogGlobals& fogGlobals() {
    return g_fog;
}

FogNodeEntry fogMakeNode(const Vec3 pos, float nearDist, float farDist, float size, float fadeSpeed,
                         const uint8_t color1[3], const uint8_t color2[3], bool indoor) {
    FogNodeEntry e{};
    e.nearDist = nearDist;
    e.farDist = farDist;
    e.radius = size;
    e.radiusSq = size * size;
    e.fadeSpeed = fadeSpeed;
    // 1 + 0.2 / speed has no value for a speed of 0: such a node has no fade shell.
    e.fadeScale = fadeSpeed > 0 ? 1 + 0.2f / fadeSpeed : 1.0f;
    // The fade shell reaches 0.2 / speed of the radius beyond the sphere: radius 100 at speed 1
    // fades out to 120, at speed 2 to 110. Squares are stored so that the node loop needs no root
    // to reject a node.
    e.fadeRadiusSq = e.fadeScale * e.fadeScale * e.radiusSq;
    std::memcpy(e.color1, color1, 3);
    std::memcpy(e.color2, color2, 3);
    e.color1[3] = e.color2[3] = 255;
    copyVec3(e.pos, pos);
    e.indoor = indoor ? 1 : 0;
    return e;
}

void fogReset() {
    g_fog.nodes.clear();
    if (GroupInfo* info = groupInfo()) {
        GroupDefTraverser trav{};
        identityMat4(trav.mat);
        groupTreeTraverse(&trav, info, &gatherNode);
    }
    skyClearFirstFrameFlags();
    // The cached result belongs to the old node list; this forces a new evaluation even if the eye
    // stays where it is.
    g_fog.dirty = true;
}

// The fraction w runs from one sky time to the other, while h, from 0 to 1, is how far the camera
// has climbed through the sun's height range: with a range of 100 to 300, an eye at 200 gives 0.5.
// A range starting at 0 counts as no range. If neither the from time nor the fogdist variable has
// a far distance, the distances in st stay as they were.
void skyComputeFog(const SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, SkyState* st) {
    const SkySun* sun = eaSize(&sky->data.sun) ? sky->data.sun[0] : nullptr;
    const float eyeY = cam_info.mat[3][1];
    float h = 0;
    if (sun && sun->fogHeightRange[0] != 0) {
        const float span = sun->fogHeightRange[1] - sun->fogHeightRange[0];
        // Equal ends: a step at the start height instead of a division by zero.
        h = span != 0 ? std::clamp((eyeY - sun->fogHeightRange[0]) / span, 0.0f, 1.0f) : (eyeY >= sun->fogHeightRange[0] ? 1.0f : 0.0f);
    }
    const GameCmdVars& v = g_gameVars;
    const ServerTimeValues& server = g_serverTimeValues;
    if (from->fogDist[1] != 0 || v.fogdist[1] != 0) {
        float nearDist = blend(from->fogDist[0], to->fogDist[0], w), farDist = blend(from->fogDist[1], to->fogDist[1], w);
        if (from->fogDist[1] == 0) nearDist = to->fogDist[0], farDist = to->fogDist[1];
        else if (to->fogDist[1] == 0) nearDist = from->fogDist[0], farDist = from->fogDist[1];
        // Later lines win: the server's distance replaces the sky's, and the fogdist variable
        // replaces both. The height blend below still applies to whichever is left.
        if (server.svrFogDist != 0) nearDist = 10, farDist = server.svrFogDist;
        if (v.fogdist[1] != 0) nearDist = v.fogdist[0], farDist = v.fogdist[1];
        float d[2] = {nearDist, farDist};
        for (int i = 0; i < 2; ++i) {
            const float high = sun ? sun->fogDist[i] : 0;
            // Height can only bring the fog closer. A distance of 1000 with a high value of 400 at
            // h 0.5 becomes 700, while a high value above 1000 changes nothing. Without a sun h is
            // 0, so the 0 used for high has no weight.
            d[i] = std::min(d[i], std::trunc(h * high + (1 - h) * d[i]));
        }
        st->fogDist[0] = d[0];
        st->fogDist[1] = d[1];
    }
    const float* svr = server.svrFogColor;
    // Three zeros mean no server colour, so black can't be asked for this way; the same holds for
    // the fogcolor variable below.
    if (svr[0] != 0 || svr[1] != 0 || svr[2] != 0) {
        for (int i = 0; i < 3; ++i) st->fogColor[i] = svr[i] / 255.0f;
    } else {
        for (int i = 0; i < 3; ++i)
            st->fogColor[i] = (1 - h) * blend(from->fogColor[i], to->fogColor[i], w) + h * blend(from->highFogColor[i], to->highFogColor[i], w);
    }
    if (v.fogcolor[0] != 0 || v.fogcolor[1] != 0 || v.fogcolor[2] != 0)
        for (int i = 0; i < 3; ++i) st->fogColor[i] = v.fogcolor[i] / 255.0f;
    st->fogSet = 1;
}

// Changes only the members the scene sets and leaves the caller's values in the rest, so out must
// be filled beforehand. A value of -1024 or less means unset, and for the colour only the first
// component is tested.
bool fogSceneOverride(FogValues* out) {
    const SceneSettings* scene = sceneSettings();
    if (!scene) return false;
    const ServerTimeValues& server = g_serverTimeValues;
    const bool color = scene->fogColor[0] > -1024, nearSet = scene->fogNear > -1024, farSet = scene->fogFar > -1024;
    if (!color && !nearSet && !farSet) return false;
    if (color) {
        copyVec3(out->color, scene->fogColor);
        const float* svr = server.svrFogColor;
        // The server's colour is written again here because the scene's has just covered the one
        // skyComputeFog stored.
        if (svr[0] != 0 || svr[1] != 0 || svr[2] != 0)
            for (int i = 0; i < 3; ++i) out->color[i] = svr[i] / 255.0f;
    }
    if (nearSet) out->nearDist = server.svrFogDist > 0 ? 10.0f : scene->fogNear;
    if (farSet) out->farDist = server.svrFogDist > 0 ? server.svrFogDist : scene->fogFar;
    out->set = 1;
    return true;
}

float fogNodes(const Vec3 eye, bool indoor, float skyNear, float skyFar, const uint8_t skyColor[3], bool colorFogNodes,
               bool doNotOverride, FogValues out[2]) {
    FogGlobals& g = g_fog;
    // Measured from the eye of the last evaluation, not of the last call, so a slow drift still
    // adds up to the 0.1 that triggers a new one.
    const bool moved = distance3Squared(eye, g.lastEye) > 0.01f;
    // The cached distances keep the sky values they were evaluated with; of the arguments, only
    // the sky colour and colorFogNodes take effect anew here. Without an active node out is left
    // untouched, and callers must test its set member.
    if (!g.dirty && g.evaluated && !moved && indoor == g.lastIndoor) {
        if (g.result.active) fillOutputs(g.result, skyColor, colorFogNodes, out);
        return g.result.speed;
    }
    if (indoor != g.lastIndoor) skyClearFirstFrameFlags();
    g.dirty = false;
    g.evaluated = true;
    g.lastIndoor = indoor;
    copyVec3(g.lastEye, eye);
    // Sorted by distance, nearest first. The pointers lead into g.nodes, which must not change
    // during this call.
    const FogNodeEntry* inside[3] = {};
    float insideD2[3] = {};
    int insideCount = 0;
    const FogNodeEntry* nearNode[2] = {};
    float nearW[2] = {};
    int nearCount = 0;
    for (const FogNodeEntry& n : g.nodes) {
        if ((n.indoor & 1) != (indoor ? 1 : 0)) continue;
        const float d2 = distance3Squared(eye, n.pos);
        if (d2 < n.radiusSq) {
            // The three nearest; on a tie the earlier stays.
            int at = insideCount < 3 ? insideCount : 3;
            while (at > 0 && d2 < insideD2[at - 1]) --at;
            if (at < 3) {
                // Moves the farther nodes up a slot and drops the last when full: squared
                // distances 4, 9, 16 with a new 6 become 4, 6, 9.
                for (int k = std::min(insideCount, 2); k > at; --k) inside[k] = inside[k - 1], insideD2[k] = insideD2[k - 1];
                inside[at] = &n;
                insideD2[at] = d2;
                insideCount = std::min(insideCount + 1, 3);
            }
        } else if (insideCount == 0 && d2 < n.fadeRadiusSq && n.radius > 0) {
            // The weight is 1 at the sphere's surface and falls to 0 at the end of the shell:
            // radius 100 and speed 1 give 0.5 at distance 110. The lower bound keeps the sum of
            // two weights above zero for the division below. Shells count only until a node
            // containing the eye is found.
            const float weight = std::clamp((n.fadeScale - std::sqrt(d2) / n.radius) * n.fadeSpeed * 5.0f, 0.001f, 1.0f);
            ++nearCount;
            if (!nearNode[0] || weight > nearW[0]) {
                nearNode[1] = nearNode[0], nearW[1] = nearW[0];
                nearNode[0] = &n, nearW[0] = weight;
            } else if (!nearNode[1] || weight > nearW[1]) {
                nearNode[1] = &n, nearW[1] = weight;
            }
        }
    }
    if (g_debugInfo && (insideCount || nearCount)) xyprintf(5, 21, "fogNodes: in: %d  near: %d", insideCount, nearCount);
    FogNodeResult& r = g.result;
    r = FogNodeResult{};
    r.inside = insideCount;
    r.nearCount = nearCount;
    r.speed = 1;
    if (insideCount) {
        float wsum = 0, nearD = 0, farD = 0, speed = 0, c1[3] = {}, c2[3] = {};
        for (int i = 0; i < insideCount; ++i) {
            // Nodes weigh by how deep the eye is inside them: 60 deep in one and 20 in another
            // gives shares of 75 and 25 percent.
            const float wt = insideCount == 1 ? 1.0f : inside[i]->radius - std::sqrt(insideD2[i]);
            wsum += wt;
            nearD += wt * inside[i]->nearDist;
            farD += wt * inside[i]->farDist;
            speed += wt * inside[i]->fadeSpeed;
            for (int c = 0; c < 3; ++c) c1[c] += wt * inside[i]->color1[c], c2[c] += wt * inside[i]->color2[c];
        }
        // Depths at the very surface can round to 0, which would divide by zero.
        if (wsum <= 0) wsum = 1;
        r.nearDist = nearD / wsum;
        r.farDist = farD / wsum;
        r.speed = speed / wsum;
        for (int c = 0; c < 3; ++c) r.color1[c] = roundByte(c1[c] / wsum), r.color2[c] = roundByte(c2[c] / wsum);
        r.active = true;
    } else if (nearNode[0] && !nearNode[1]) {
        const float t = nearW[0];
        const FogNodeEntry& n = *nearNode[0];
        r.nearDist = blend(skyNear, n.nearDist, t);
        r.farDist = blend(skyFar, n.farDist, t);
        r.speed = n.fadeSpeed * t + (1 - t);
        for (int c = 0; c < 3; ++c) r.color1[c] = roundByte(blend(skyColor[c], n.color1[c], t)), r.color2[c] = roundByte(blend(skyColor[c], n.color2[c], t));
        r.active = true;
    } else if (nearNode[0]) {
        const float t1 = nearW[0], t2 = nearW[1];
        // u divides the weight between the two nodes and k is their joint hold against the sky.
        // Weights 0.6 and 0.2 give u 0.75 and k 0.8, so far distances of 400 and 800 mix to 500,
        // and a sky at 1000 brings that to 600.
        const float u = t1 / (t1 + t2), k = std::min(t1 + t2, 1.0f);
        const FogNodeEntry& a = *nearNode[0];
        const FogNodeEntry& b = *nearNode[1];
        auto mix = [u](float x, float y) { return u * x + (1 - u) * y; };
        r.nearDist = blend(skyNear, mix(a.nearDist, b.nearDist), k);
        r.farDist = blend(skyFar, mix(a.farDist, b.farDist), k);
        r.speed = k * mix(a.fadeSpeed, b.fadeSpeed) + (1 - k);
        for (int c = 0; c < 3; ++c) {
            r.color1[c] = roundByte(blend(skyColor[c], mix(a.color1[c], b.color1[c]), k));
            r.color2[c] = roundByte(blend(skyColor[c], mix(a.color2[c], b.color2[c]), k));
        }
        r.active = true;
    }
    if (!r.active) return 1;
    if (!doNotOverride && r.farDist > skyFar) {
        // Fog reaching past the sky's far distance is pulled in whole, keeping its depth: 1500 to
        // 2000 under a sky far of 1000 becomes 500 to 1000. The near end stops at the smaller of
        // the sky's and its own near distance.
        const float shifted = r.nearDist - (r.farDist - skyFar);
        const float floorNear = std::min(skyNear, r.nearDist);
        r.nearDist = shifted < floorNear ? floorNear : shifted;
        r.farDist = skyFar;
    }
    fillOutputs(r, skyColor, colorFogNodes, out);
    return r.speed;
}

// The colour moves by the fraction f whatever the step, while each distance moves by at most step
// * s: from 1000 towards 400 with step 2 and s 25 it reaches 950. The product step * s must not be
// negative, or the clamp's bounds would cross. Since the result is built in a local, out may be
// the same record as a or b.
void fogStep(const FogValues& a, const FogValues& b, float f, float s, float step, FogValues* out) {
    const float k = std::min(f, 1.0f);
    FogValues r = a;
    for (int i = 0; i < 3; ++i) r.color[i] = (1 - k) * a.color[i] + k * b.color[i];
    const float most = step * s;
    auto toward = [most](float from, float to) { return from + std::clamp(to - from, -most, most); };
    r.nearDist = toward(a.nearDist, b.nearDist);
    r.farDist = toward(a.farDist, b.farDist);
    r.set = 1;
    *out = r;
}

void fogApplyState(const SkyState& state, float step) {
    FogGlobals& g = g_fog;
    const SceneSettings* scene = sceneSettings();
    FogValues base{state.fogDist[0], state.fogDist[1], {state.fogColor[0], state.fogColor[1], state.fogColor[2]}, 1};
    // Must precede the nodes, which blend from these distances and are limited by them.
    fogSceneOverride(&base);
    uint8_t skyColor[3];
    for (int i = 0; i < 3; ++i) skyColor[i] = roundByte(base.color[i] * 255.0f);
    const bool indoor = cam_info.volume && cam_info.volume->def && (cam_info.volume->def->contentFlags & kGroupContentVisTray);
    FogValues nodes[2] = {};
    const float speed = fogNodes(cam_info.mat[3], indoor, base.nearDist, base.farDist, skyColor,
                                 scene && scene->colorFogNodes, scene && scene->doNotOverrideFogNodes, nodes);
    g.target = base;
    if (nodes[0].set) {
        g.phase += step * 0.03f;
        // Keeps the phase small, so that adding little steps doesn't lose precision over a long
        // session.
        if (g.phase > 2 * kPi) g.phase = std::fmod(g.phase, 2 * kPi);
        fogStep(nodes[0], nodes[1], (std::sin(g.phase) + 1) * 0.5f, 3, step, &g.target);
    }
    const float rampColor = scene ? scene->fogRampColor : 0.02f, rampDistance = scene ? scene->fogRampDistance : 25.0f;
    // With no earlier fog to ramp from, the target is taken at once. Otherwise the node speed
    // scales both ramp rates.
    if (skyGlobals().firstFog || !g.haveFog) g.applied = g.target;
    else fogStep(g.applied, g.target, speed * rampColor, rampDistance * speed, step, &g.applied);
    g.haveFog = true;
    // The renderer's values.
    const GameCmdVars& v = g_gameVars;
    // A reduced draw scale shortens only fog reaching beyond 400. g.applied itself stays unscaled,
    // so the next ramp starts from true distances.
    const float s = v.drawScale < 1 && g.applied.farDist > 400 ? v.drawScale : 1.0f;
    sun_light.fogDist[0] = s * g.applied.nearDist;
    sun_light.fogDist[1] = s * g.applied.farDist;
    copyVec3(sun_light.fogColor, g.applied.color);
    const float fov = std::max(camVars().fovCurrent, camVars().fovCurrent * 4.0f / 3.0f);
    const float c = std::cos(fov * 0.5f * kPi / 180.0f);
    // Towards the edge of the view, a point at a given depth lies farther from the eye by 1 / cos
    // of the half angle. A field of view of 90 is widened to 120, so the clip distance is twice
    // the far distance. Near 180 degrees the cosine approaches 0 and the plain distance is used.
    g.clipDistance = c > 0.01f ? s * g.applied.farDist / c : s * g.applied.farDist;
    g.clipFogged = (scene && scene->clipFoggedGeometry) || v.visScale < 0.7f;
    g.halfDistance = s * g.applied.farDist * 0.5f;
    GroupDrawState& walk = groupDrawState();
    walk.fogClipDistance = g.clipDistance;
    walk.fogClipOn = g.clipFogged;
}

void fogResetForTests() {
    g_fog = FogGlobals{};
}
