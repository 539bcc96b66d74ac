// Point lights of the world: light grids of groups, vertex lighting and entity lighting.
#include "graphics/lighting.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "core/tokenize.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "world/collgrid.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupwalk.h"
#include "world/scene.h"
#include "world/tracker.h"

namespace {

// Turns the point lights in a tree of trackers into colours for world vertices and for entities.
// Building walks the tree and hangs a grid on each ambient group's tracker; both lighting paths
// then ask that grid which lights may reach a point, so the grids have to exist first. The vertex
// path writes finished bytes in one pass, while the entity path works out targets in a SeqLight
// and glides towards them over later calls. Both share the same colour and falloff functions.
// Average brightness and entity records live in file-level maps, keyed by tracker address and by
// handle.
constexpr float kEntAmbientFromGroup = 0.60784316f;
constexpr float kLightColorScale = 1.0f / 63.0f;
constexpr int kLightGridSize = 64;

LightHooks g_hooks;
std::unordered_map<const DefTracker*, float> g_brightness;
std::unordered_map<uint32_t, SeqLight> g_seqLights;

bool isLight(const GroupDef* def) {
    return def && (def->contentFlags & kGroupContentOmni) && def->lightRadius > 0;
}

// Reads def without a null test, so callers check it first. Such a light bends an entity's light
// direction and adds no colour; vertex lighting passes over it.
bool directionOnly(const GroupDef* def) {
    return (def->editFlags & kGroupEditKeyLight) != 0;
}

// The low bit of colour 0's fourth byte is a switch here, not an opacity: when it is set, the
// light takes its colour away instead of adding it.
bool subtracts(const GroupDef* def) {
    return (def->color[0][3] & 1) != 0;
}

struct GridSums {
    int count = 0;
    float sum = 0;
};

// Adds t and the lights below it to the grid. A node whose low flag byte is under 0x40 ends the
// walk there, so a light below such a node is not found.
void addTree(DefTracker* t, Grid* grid, GridSums* sums) {
    const GroupDef* def = t->def;
    if (!def || (def->contentFlags & 0xff) < kLightDefFlag) return;
    // Opened before the loop below reads count and entries.
    trackerOpen(t);
    if (isLight(def)) {
        const float r = std::min(def->lightRadius, kLightMaxRadius);
        Vec3 lo, hi;
        // The grid stores the cube round the light's sphere, so a lookup can return lights whose
        // sphere misses the point. Both lighting paths therefore check the real distance again.
        for (int i = 0; i < 3; ++i) lo[i] = t->mat[3][i] - r, hi[i] = t->mat[3][i] + r;
        gridAdd(hi, lo, grid, t, kGridTypeObject, nullptr);
        const uint8_t* c = def->color[0];
        // The three weights add up to 1, so a white light counts as 255 times its radius, and a
        // wide light weighs more than a small one of the same colour.
        sums->sum += (0.35f * c[0] + 0.45f * c[1] + 0.2f * c[2]) * r;
        ++sums->count;
    }
    for (int i = 0; i < t->count; ++i) {
        DefTracker* child = &t->entries[i];
        // An ambient child gets a grid of its own, so its lights stay out of this one. The test is
        // on children, not on the root, which is usually ambient itself.
        if (child->def && !(child->def->contentFlags & kGroupContentAmbient)) addTree(child, grid, sums);
    }
}

// The light trackers whose cells hold p.
int lightsAt(DefTracker* group, const Vec3 p, void** out) {
    int count = 0;
    // Without a grid the result is 0 and out is left untouched. Callers pass room for
    // kGridFindCellMax pointers.
    if (!group->lightGrid) return 0;
    gridFindCell(p, out, group->lightGrid, &count);
    return count;
}

void ambientBase(const GroupDef* def, Vec3 out) {
    const SceneSettings* scene = sceneSettings();
    // A red value of -1024 or less means the scene sets no ambient colour; the other two channels
    // are not tested. The 0.25 matches the scale lightGetColor applies to the group's own colour.
    if (scene && scene->ambientColor[0] > -1024) {
        scaleVec3(scene->ambientColor, 0.25f, out);
        return;
    }
    lightGetColor(0, def, out);
}

}  // namespace

LightHooks& lightHooks() {
    return g_hooks;
}

DefTracker* lightFindGroup(const Vec3 p) {
    return g_hooks.findGroup ? g_hooks.findGroup(p) : groupFindInside(p);
}

void lightGetColor(int index, const GroupDef* def, Vec3 out) {
    const uint8_t* c = def->color[index & 1];
    const Vec3 raw = {c[0] * kLightColorScale, c[1] * kLightColorScale, c[2] * kLightColorScale};
    // The swap works on the colour before the 0.25 scale, so it sees values up to about 4.05 (255
    // / 63).
    skyColorSwap(raw, out);
    scaleVec3(out, 0.25f, out);
}

void lightGetColorBytes(int index, const GroupDef* def, uint8_t out[3]) {
    Vec3 c;
    lightGetColor(index, def, c);
    // The clamp is needed even for plain bytes: if the swap leaves it alone, 255 becomes about
    // 1.012, or 258, which would not fit in a byte.
    for (int i = 0; i < 3; ++i) out[i] = uint8_t(std::clamp(c[i] * 255.0f, 0.0f, 255.0f));
}

float lightAttenuation(float h, float radius) {
    // Written as a negated test so that a radius that is not a number also gives 0, as zero and
    // negative ones do.
    if (!(radius > 0) || h >= radius) return 0;
    const float third = radius * kLightFullThird;
    if (h < third) return 1;
    // Runs from 1 at the edge of the full zone to 0 at the radius, so there is no jump at either
    // end. With radius 100 the full zone ends at 33.3; at h = 66.65 k is 0.5 and the weight 0.25.
    const float k = (radius - h) / (radius - third);
    return k * k;
}

void lightBuildGrid(DefTracker* tracker) {
    // A rebuild releases the old grid before its pointer is overwritten.
    if (tracker->lightGrid) {
        gridClear(tracker->lightGrid);
        gridFree(tracker->lightGrid);
    }
    tracker->lightGrid = gridCreate(kLightGridSize);
    GridSums sums;
    addTree(tracker, tracker->lightGrid, &sums);
    // Maps the mean of brightness times radius onto a level near 1; a group without lights gets 0.
    // One white light of radius 10 has a mean of 10, giving (10 - 2.3) * 0.0793 + 0.85, about
    // 1.46.
    g_brightness[tracker] = sums.count ? (sums.sum / (float(sums.count) * 255.0f) - 2.3f) * 0.07926829f + 0.85f : 0.0f;
}

void lightBuildWorldGrids(GroupInfo* info) {
    groupForEachTracker(
        info,
        [](DefTracker* t, void*) -> int {
            if (t->def->contentFlags & kGroupContentAmbient) lightBuildGrid(t);
            // Only a subtree with an ambient group further down is opened.
            return (t->def->contentFlags & kGroupContentAmbientBelow) ? 1 : 0;
        },
        nullptr);
}

namespace {

// A model's positions or normals, 3 floats a vertex: its stored array, else its packed block
// unpacked; empty when it has neither or the block does not decode.
std::vector<float> modelArray(const Model* model, const Vec3* stored, const PackedBlock& block) {
    std::vector<float> out;
    // A negative count would turn into a huge size, so it becomes 0.
    const size_t n = size_t(std::max(model->vertexCount, 0));
    if (stored) {
        out.assign(&stored[0][0], &stored[0][0] + 3 * n);
    } else if (block.unpackedSize > 0) {
        out.resize(3 * n);
        if (!geoUnpack(model->name, &block, out.data(), 3, int(n), kGeoUnpackFloat, model->fileName)) out.clear();
    }
    return out;
}

}  // namespace

bool lightGatherOmni(DefTracker* tracker, const Model* model, const Mat4 mat, uint8_t* out, float scale) {
    if (!tracker || !tracker->lightGrid || !model || model->vertexCount <= 0) return false;
    // Both arrays are copies, so the move into world space below leaves the model's own data as it
    // was.
    std::vector<float> positions = modelArray(model, model->unpack.verts, model->verts);
    std::vector<float> normals = modelArray(model, model->unpack.norms, model->norms);
    if (positions.empty() || normals.empty()) return false;
    auto* p = reinterpret_cast<Vec3*>(positions.data());
    auto* n = reinterpret_cast<Vec3*>(normals.data());
    for (int v = 0; v < model->vertexCount; ++v) {
        Vec3 world;
        // world keeps the multiply from reading and writing the same vector. Note that copyVec3
        // takes its destination first.
        mulVecMat4(mat, p[v], world);
        copyVec3(p[v], world);
        mulVecMat3(mat, n[v], world);
        copyVec3(n[v], world);
    }
    const bool facingAll = (model->flags & kLightFacingAllFlag) != 0;
    // Matches "omni" anywhere in the name, in either case.
    const bool omni = model->name && strstri(model->name, "omni");
    return lightGatherOmniArrays(tracker, model->vertexCount, p, n, facingAll, omni, scale, out);
}

float lightTrackerBrightness(const DefTracker* tracker) {
    const auto it = g_brightness.find(tracker);
    return it == g_brightness.end() ? 0.0f : it->second;
}

void lightFreeGrids() {
    g_brightness.clear();
}

bool lightGatherOmniArrays(DefTracker* tracker, int n, const Vec3* positions, const Vec3* normals, bool facingAll,
                           bool omni, float scale, uint8_t* out) {
    if (!tracker || !tracker->lightGrid || !tracker->def) return false;
    Vec3 base;
    ambientBase(tracker->def, base);
    float limit[3] = {255, 255, 255};
    const uint8_t* second = tracker->def->color[1];
    // A second colour that is not black caps each channel of the result; black means no cap beyond
    // 255.
    if (second[0] || second[1] || second[2]) {
        uint8_t b[3];
        lightGetColorBytes(1, tracker->def, b);
        for (int i = 0; i < 3; ++i) limit[i] = b[i];
    }
    void* found[kGridFindCellMax];
    for (int v = 0; v < n; ++v) {
        Vec3 c;
        copyVec3(c, base);
        const int count = lightsAt(tracker, positions[v], found);
        for (int k = 0; k < count; ++k) {
            const auto* light = static_cast<const DefTracker*>(found[k]);
            const GroupDef* def = light->def;
            // Direction-only lights matter to lightEnt alone.
            if (!def || directionOnly(def)) continue;
            Vec3 e;
            subVec3(positions[v], light->mat[3], e);
            // normalVec3 scales e to length 1 and returns the length it had, which is the
            // distance.
            const float h = normalVec3(e);
            const float radius = std::min(def->lightRadius, kLightMaxRadius);
            if (h > radius || (omni && h > 3)) continue;
            // e points from the light to the vertex, hence the minus sign. With the light straight
            // above an upward normal, e is (0, -1, 0), the dot product -1 and o 1; a vertex facing
            // away gets a negative o and is skipped.
            const float o = facingAll ? 1.0f : -dotVec3(normals[v], e);
            if (o < 0) continue;
            const float w = o * lightAttenuation(h, radius);
            if (w < 0.05f) continue;
            Vec3 lc;
            lightGetColor(0, def, lc);
            // Subtracting lights can push a channel below zero for now; a later light may bring it
            // back, and the final clamp handles what is left.
            for (int i = 0; i < 3; ++i) c[i] += subtracts(def) ? -lc[i] * w : lc[i] * w;
        }
        for (int i = 0; i < 3; ++i) {
            // scale is applied before the cap, so it cannot lift a channel over limit: 0.5 at
            // scale 2 gives 255, and a limit of 127 still holds it to 127.
            const float value = std::trunc(scale * c[i] * 255.0f);
            out[v * 4 + i] = uint8_t(std::clamp(std::min(limit[i], value), 0.0f, 255.0f));
        }
        out[v * 4 + 3] = 255;
    }
    return true;
}

void lightEnt(SeqLight* L, const Vec3 p, float a, float b) {
    const float step = frameTimeStep;
    const bool first = !L->initialized;
    L->initialized = 1;
    // Reset on each call, so an entity without a flash has scales of 1. The flash is left in these
    // two fields and not mixed into the colours here.
    L->flashAmbientScale = L->flashDiffuseScale = 1;
    // Either of the two bits runs the flash; both are cleared once it has outlasted flashLength.
    if (L->flags & kSeqLightFlash) {
        L->flashTime += step;
        if (L->flashTime > L->flashLength) {
            L->flags &= uint8_t(~kSeqLightFlash);
            L->flashTime = L->flashHold = 0;
        } else {
            float g;
            // A nonzero hold keeps the flash at its peak until flashLength has passed.
            if (L->flashHold != 0) g = 1;
            else if (L->flashTime < L->flashPeakTime) g = L->flashPeakTime > 0 ? L->flashTime / L->flashPeakTime : 1;
            else {
                const float tail = L->flashLength - L->flashPeakTime;
                // Falls in a straight line after the peak. With length 30, peak time 10 and peak
                // 3, the scale is 2 at time 5, 3 at 10 and 2 again at 20.
                g = tail > 0 ? 1 - (L->flashTime - L->flashPeakTime) / tail : 0;
            }
            L->flashAmbientScale = L->flashDiffuseScale = g * (L->flashPeak - 1) + 1;
        }
    }
    // Lights are gathered again only after a move of more than 2 units, or on the first call. An
    // entity standing still keeps its targets even if the lights round it change.
    if (first || distance3Squared(p, L->lastPos) > 4) {
        copyVec3(L->lastPos, p);
        DefTracker* group = lightFindGroup(p);
        if (!group || !group->def) {
            L->flags &= uint8_t(~kSeqLightInGrid);
        } else if (!group->lightGrid) {
            // The group should have lights but has no grid yet. Moving lastPos far off makes the
            // next call look like a long move, so the search is tried again without the entity
            // moving.
            if (group->def->contentFlags & kGroupContentAmbient) L->lastPos[1] = -1000;
            L->flags &= uint8_t(~kSeqLightInGrid);
        } else {
            L->flags |= kSeqLightInGrid;
            const SceneSettings* scene = sceneSettings();
            if (scene && scene->ambientColor[0] > -1024) {
                scaleVec3(scene->ambientColor, 0.25f, L->tgtAmbient);
            } else {
                lightGetColor(0, group->def, L->tgtAmbient);
                // Only the group's colour is dimmed for entities; a scene colour is taken as it
                // is.
                scaleVec3(L->tgtAmbient, kEntAmbientFromGroup, L->tgtAmbient);
            }
            // The floor a goes in before the lights add their share.
            for (int i = 0; i < 3; ++i) L->tgtAmbient[i] = std::max(L->tgtAmbient[i], a);
            // D starts slightly off zero so that it can be normalised into a direction even when
            // no light bends it.
            Vec3 D = {0.001f, 0.001f, 0}, C = {0, 0, 0};
            float W = 0;
            void* found[kGridFindCellMax];
            const int count = lightsAt(group, p, found);
            for (int k = 0; k < count; ++k) {
                const auto* light = static_cast<const DefTracker*>(found[k]);
                const GroupDef* def = light->def;
                if (!def) continue;
                Vec3 u;
                subVec3(light->mat[3], p, u);
                const float F = normalVec3(u);
                const float radius = std::min(def->lightRadius, kLightMaxRadius);
                const float H = lightAttenuation(F, radius);
                if (H <= 0) continue;
                if (directionOnly(def)) {
                    // This is the one place lights change D. Coloured lights add to C and W and
                    // leave the direction alone.
                    for (int i = 0; i < 3; ++i) D[i] += u[i] * H / 255.0f * 1000.0f;
                    continue;
                }
                Vec3 lc;
                lightGetColor(0, def, lc);
                for (int i = 0; i < 3; ++i) C[i] += subtracts(def) ? -lc[i] * H : lc[i] * H;
                W += H / 255.0f;
            }
            // k is the share of the colour that goes to diffuse. With one coloured light at full
            // weight and no direction-only light, D is 0.0014 long and W is 0.0039, so k is about
            // 0.72; half of the other 0.28 goes to ambient. More coloured lights lower k, and a
            // strong direction raises it to 1.
            const float k = W > 0 ? std::min(lengthVec3(D) / (W * 0.5f), 1.0f) : 1.0f;
            normalVec3(D);
            for (int i = 0; i < 3; ++i) {
                const float c = std::max(C[i], 0.0f);
                L->tgtDiffuse[i] = k * c;
                L->tgtAmbient[i] += c * (1 - k) * 0.5f;
            }
            const float largest = std::max({L->tgtAmbient[0], L->tgtAmbient[1], L->tgtAmbient[2]});
            // The cap comes last, so it wins over the floor a. With ambient (0.8, 0.4, 0.2) and b
            // = 0.4, the first branch gives (0.4, 0.4, 0.2) and the second (0.4, 0.2, 0.1).
            if (!g_gameVars.scaleEntityAmbient) {
                for (int i = 0; i < 3; ++i) L->tgtAmbient[i] = std::min(L->tgtAmbient[i], b);
            } else if (largest > b && largest > 0) {
                // One factor for all three keeps the hue; it brings the brightest channel to b.
                const float factor = b / largest;
                for (int i = 0; i < 3; ++i) L->tgtAmbient[i] *= factor;
            }
            copyVec3(L->tgtDirection, D);
            L->interpRate = kLightGlide;
            L->ambient[3] = L->diffuse[3] = 1;
            L->direction[3] = 0;
        }
    }
    if (L->interpRate != 0 || first) {
        L->interpRate -= step;
        // The first call jumps straight to the targets, so a new entity does not fade in from
        // black.
        if (L->interpRate <= 0 || first) {
            copyVec3(L->ambient, L->tgtAmbient);
            copyVec3(L->diffuse, L->tgtDiffuse);
            copyVec3(L->direction, L->tgtDirection);
            L->interpRate = 0;
        } else {
            // With a step of 1, the shares run 1/7, 1/6 and so on to 1/2, then the jump to the
            // target. Each covers a seventh of the whole way, so the glide is even.
            const float v = 1 / (1 + L->interpRate);
            for (int i = 0; i < 3; ++i) {
                L->ambient[i] += v * (L->tgtAmbient[i] - L->ambient[i]);
                L->diffuse[i] += v * (L->tgtDiffuse[i] - L->diffuse[i]);
                L->direction[i] += v * (L->tgtDirection[i] - L->direction[i]);
            }
            // Blending two unit vectors gives a shorter one, so the length is restored.
            normalVec3(L->direction);
        }
    }
}

SeqLight* lightOfSeq(uint32_t handle) {
    // A new record starts zeroed, which lightEnt takes as its first call. The pointer survives
    // later insertions but not lightForgetSeqs.
    return &g_seqLights[handle];
}

void lightForgetSeqs() {
    g_seqLights.clear();
}
