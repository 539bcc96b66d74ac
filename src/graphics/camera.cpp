// The camera's per-frame update and its third-person distance search.
#include "graphics/camera.h"
#include "core/standin.h"
#include "graphics/entgfx.h"

#include "anim/ctri.h"
#include "anim/gfxtree.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/sharedmem.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/splat.h"
#include "protocol/scenecmds.h"
#include "system/rand.h"
#include "system/timing.h"
#include "world/collgeom.h"
#include "world/collgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Each frame camUpdate picks one source for the camera matrix: editor, cut scene, detached camera,
// first person or third person, and then builds the view matrix from it. Callers feed it
// beforehand through camSetPosition, camSetRotation and camShake, which fill the base matrix and
// the target angles. Third person turns towards those angles, asks the collision world how far
// back the eye may sit and glides there. A locked camera ignores these inputs and keeps its view.
// The state is global and unguarded, and two processes can share one camera through a shared
// memory block.
CameraInfo cam_info = {};

namespace {

constexpr float kCamPi = 3.14159265358979f;
constexpr uint32_t kHeightRayFlags = 0x1 | kCollNormalTris;
constexpr uint32_t kStartRayFlags = 0x10000a0 | kCollNormalTris;
constexpr uint32_t kSampleRayFlags = 0x1000021 | kCollNormalTris;
constexpr uint32_t kOldRayFlags = 0x4021 | kCollNormalTris;
constexpr float kShakeStep = 0.1f * kCamPi / 180;
constexpr float kShakeStop = 0.01f;
// Slightly more than the 1 that camFindDistance takes off each spot. With nothing in the way the
// result is distance - 1, which must not count as pushed.
constexpr float kPushedMargin = 1.001f;
constexpr float kSnapInside = 0.05f;
constexpr int kMaxSpots = 256;
constexpr float kCutSceneDofDuration = 300000;

CameraVars g_vars = {};
CameraHooks g_hooks = {};
CamDofOverride g_dof = {};
CamCutScene g_cut = {};
CamEditorState g_editor = {{0, 0, 0}, kCamEditorStartDistance};
// Zero means not yet set: the next camCalcHeight then jumps to the wanted height instead of easing
// up from the ground.
float g_height = 0;  // the smoothed eye height
EntityRef g_follow = 0;
bool g_override = false;
bool g_consoleWheel = false;
uint32_t g_cutSeenStart = 0, g_cutSeenEnd = 0;  // the server move last taken
CamShareBlock* g_share = nullptr;
// Null while g_share is set means that g_share is a private heap block; camReset relies on this to
// decide whether to free it.
SharedMemoryHandle* g_shareHandle = nullptr;

// Brings an angle into (-pi, pi] by whole turns. Non-finite input gives 0, because subtracting a
// turn from infinity leaves infinity and the loop would not end.
float wrapPi(float a) {
    if (!std::isfinite(a)) return 0;
    while (a > kCamPi) a -= 2 * kCamPi;
    while (a <= -kCamPi) a += 2 * kCamPi;
    return a;
}

bool editorActive() {
    if (VTR_HOOK_INSTALLED(g_hooks, editorActive)) return g_hooks.editorActive();
    const ShellServices& shell = svcShell();
    return VTR_CALL_HOOK(shell, editorRunning);
}

bool baseEditMode() {
    const BaseServices& bases = svcBases();
    return VTR_CALL_HOOK(bases, editMode);
}

void setInside(bool inside) {
    VTR_CALL_HOOK(g_hooks, ownEntityInside, inside);
}

// The runtime library's generator, read as signed 32-bit values.
int32_t lcgNext(uint32_t* state) {
    *state = *state * 214013u + 2531011u;
    // The arithmetic wraps modulo 2^32 by design, and the cast keeps all 32 bits, so the top bit
    // becomes the sign that camSampleOffset tests.
    return int32_t(*state);
}

// One ray; true on a hit, the hit point out.
bool ray(const Vec3 from, const Vec3 to, uint32_t flags, Vec3 hitPos, bool* namedTriangle = nullptr) {
    CollInfo ci{};
    if (!collGrid(nullptr, from, to, &ci, 0, flags)) return false;
    if (hitPos) copyVec3(hitPos, ci.mat[3]);
    // A hit can come without a triangle record, so callers that need one must check this as well
    // as the return value.
    if (namedTriangle) *namedTriangle = ci.ctri != nullptr;
    return true;
}

void debugLine(const Vec3 a, const Vec3 b, uint32_t argb, float width) {
    (void)a, (void)b, (void)argb, (void)width;  // 3-D debug lines belong to the renderer's debug primitives
}

int oldRayFilter(DefTracker* tracker, const CTri* ct) {
    (void)tracker;
    // Rejects volume triangles, and hits that carry no triangle, so that only ordinary surfaces
    // shorten the older search.
    return ct && !(ct->flags & kCtriVolume);
}

// A rotation whose up row is dir (the other rows as the z-axis form gives them).
void mat3FromUpAxis(const Vec3 dir, Mat3 out) {
    // Taking the z-axis form's rows as 0, 2 and -1 keeps the handedness: swapping two rows alone
    // would mirror the matrix, and the negated third row undoes that.
    Mat3 z;
    createMat3FromZAxis(dir, z);
    copyVec3(out[0], z[0]);
    copyVec3(out[1], z[2]);
    scaleVec3(z[1], -1, out[2]);
}

// The older nine-ray search.
float calcRays(const CameraInfo* cam, const Vec3 target, float distance, bool* pushed) {
    if (baseEditMode()) return distance;
    float best = distance;
    bool hit = false;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            Vec3 o, from, to, p;
            scaleVec3(cam->mat[1], float(a) * kCamRayOffset, o);
            scaleAddVec3(o, float(b) * kCamRayOffset, cam->mat[0], o);
            addVec3(target, o, from);
            scaleAddVec3(from, distance, cam->mat[2], to);
            CollInfo ci{};
            ci.triFilter = &oldRayFilter;
            if (collGrid(nullptr, from, to, &ci, 0, kOldRayFlags)) {
                copyVec3(p, ci.mat[3]);
                hit = true;
                best = std::min(best, std::max(distance3(p, from), kCamMinRayLength));
            }
        }
    }
    *pushed = hit;
    return best;
}

// Projects a splat from the wanted eye position along the view line. Its clipped triangles are
// what camFindGoodSpots reads, so this has to run after cam->mat is built and before
// camFindDistance.
void updateCameraSplat(CameraInfo* cam, const Vec3 target, float distance) {
    GfxNode* node = cam->splat;
    // The generation is compared before node->id is read: once the tree has been rebuilt the
    // stored pointer may no longer point to a live node. The id then catches a node that was
    // reused for something else.
    if (!node || cam->splatTree != gfxTreeCharacterGeneration() || node->id != cam->splatId) {
        node = splatCreateNode(nullptr, &cam->splatId, "white", false);
        cam->splat = node;
        cam->splatTree = gfxTreeCharacterGeneration();
    }
    SplatParams p{};
    scaleAddVec3(target, distance, cam->mat[2], p.pos);
    setVec3(p.dir, 0, -1, 0);
    copyVec3(p.mat[0], cam->mat[0]);
    copyVec3(p.mat[1], cam->mat[2]);
    scaleVec3(cam->mat[1], -1, p.mat[2]);
    copyVec3(p.mat[3], p.pos);
    p.halfX = p.halfZ = 0.5f;
    p.halfY = distance;
    p.collDetail = 1000;
    p.alpha = 100;
    p.flags = kSplatCamera;
    p.falloff = kSplatFalloffNone;
    p.node = node;
    splatUpdate(&p);
    // The splat is needed for its geometry only, so it stays invisible unless debug bit 1 is set.
    if (g_vars.cameraDebug & 1) splatUpdateTexCoords(&p, 2 * p.halfX, 2 * p.halfZ);
    else node->alpha = 0;
}

// Checks each coordinate on its own. One that is not finite or lies beyond kCamCoordLimit keeps
// its previous value, so a bad frame cannot throw the camera out of the world.
void placeEye(CameraInfo* cam, const Vec3 eye) {
    for (int i = 0; i < 3; ++i)
        if (std::isfinite(eye[i]) && std::fabs(eye[i]) <= kCamCoordLimit) cam->mat[3][i] = eye[i];
}

// Derives the blur range from one focus distance: 100 gives near 30 and far 200, both fully
// blurred, with the focus sharp. A distance of 0 means no depth of field to the callers, which
// skip the call and leave the last override standing.
void setDofFrom(float d) {
    // Zeroes stand in when no hook fills the sky distances.
    float sky[3] = {0, 0, 0};
    VTR_CALL_HOOK(g_hooks, skyDof, sky);
    g_dof.mode = 2;
    // -1 names the sky's distances for all three (its products would be negative distances).
    const bool fromSky = d == -1;
    g_dof.focusDist = fromSky ? sky[0] : d;
    g_dof.focusValue = 0;
    g_dof.nearDist = fromSky ? sky[1] : 0.3f * d;
    g_dof.nearValue = 1;
    g_dof.farDist = fromSky ? sky[2] : 2 * d;
    g_dof.farValue = 1;
    g_dof.elapsed = 0;
    g_dof.duration = int(kCutSceneDofDuration);
}

// The protocol's cut-scene state becomes the camera's own copy when a new move arrives.
void followServerCutScene() {
    const CutsceneState* s = cutsceneState();
    g_cut.active = s && s->active;
    if (!g_cut.active) return;
    // A move is recognised by its pair of times. camCutSceneStep zeroes the times in g_cut when a
    // move ends, so the comparison uses the separate seen values; otherwise the finished move
    // would be taken again on the next frame.
    if (s->startTime != g_cutSeenStart || s->endTime != g_cutSeenEnd) {
        g_cutSeenStart = s->startTime;
        g_cutSeenEnd = s->endTime;
        std::memcpy(g_cut.start, s->start, sizeof(Mat4));
        std::memcpy(g_cut.end, s->target, sizeof(Mat4));
        // The new move starts its focus from whatever distance is in effect now, so the blur does
        // not jump.
        g_cut.startDof = g_cut.currentDof;
        g_cut.endDof = s->targetExtra;
        g_cut.startTime = s->startTime;
        g_cut.endTime = s->endTime;
    }
    // Without a timed move running, which includes the frames after one has finished, the camera
    // follows the matrix the server state holds.
    if (g_cut.startTime == 0) std::memcpy(g_cut.current, s->camera, sizeof(Mat4));
}

}  // namespace

CameraVars& camVars() {
    return g_vars;
}

void camSetHooks(const CameraHooks& hooks) {
    g_hooks = hooks;
}
const CameraHooks& camHooks() { return g_hooks; }

const CamDofOverride& camDofOverride() {
    return g_dof;
}

CamCutScene& camCutScene() {
    return g_cut;
}

CamEditorState& camEditorState() {
    return g_editor;
}

// Advances a timed move and writes the resulting matrix to mat. Start and end are in seconds,
// nowMs in milliseconds: with start 100, end 104 and now 101000 the fraction is 0.25, so the
// position is three quarters start and one quarter end. A start time of 0 means no move, and the
// current matrix is simply repeated.
void camCutSceneStep(CamCutScene* cut, int64_t nowMs, Mat4 mat) {
    if (cut->startTime != 0) {
        // A move that ends when (or before) it starts is over at once.
        const double span = double(int64_t(cut->endTime) - int64_t(cut->startTime));
        const double h = span > 0 ? (double(nowMs) - double(cut->startTime) * 1000.0) * 0.001 / span : 1.0;
        if (h < 1) {
            // A move whose start still lies ahead holds at its first frame.
            const float t = float(std::max(h, 0.0));
            Vec3 a, b, pyr;
            getMat3PYR(cut->start, a);
            getMat3PYR(cut->end, b);
            interpPYR(b, a, pyr, t);
            createMat3PYR(cut->current, pyr);
            for (int i = 0; i < 3; ++i) cut->current[3][i] = (1 - t) * cut->start[3][i] + t * cut->end[3][i];
            const float d = (1 - t) * cut->startDof + t * cut->endDof;
            cut->currentDof = d;
            if (d != 0) setDofFrom(d);
        } else {
            // The end matrix is copied rather than interpolated, so the move finishes exactly on
            // it; the zeroed times stop later steps from evaluating the move again.
            cut->startTime = cut->endTime = 0;
            std::memcpy(cut->current, cut->end, sizeof(Mat4));
            cut->currentDof = cut->endDof;
            if (cut->currentDof != 0) setDofFrom(cut->currentDof);
        }
    }
    std::memcpy(mat, cut->current, sizeof(Mat4));
}

// Sets the angles the camera turns towards and adds random jitter scaled by g_cameraShake. At a
// shake of 1, pitch and yaw move by up to 1.5 degrees and roll by up to 4.5, in steps of a tenth.
// The editor gets the plain angles.
void camShake(float pitch, float yaw, float roll) {
    CameraInfo* cam = &cam_info;
    if (cam->locked) return;
    setVec3(cam->targetPyr, pitch, yaw, roll);
    if (editorActive()) return;
    const float s = g_cameraShake;
    if (s == 0) return;
    cam->targetPyr[0] = wrapPi(pitch + s * float(crtRand() % 31 - 15) * kShakeStep);
    cam->targetPyr[1] = wrapPi(yaw + s * float(crtRand() % 31 - 15) * kShakeStep);
    cam->targetPyr[2] = wrapPi(roll + s * float(crtRand() % 91 - 45) * kShakeStep);
}

// Moves the base position and, outside the editor, the live matrix too. The editor places its eye
// from its own focus point, so there only the base changes.
void camSetPosition(const Vec3 pos, bool shake) {
    CameraInfo* cam = &cam_info;
    if (cam->locked) return;
    copyVec3(cam->base[3], pos);
    if (editorActive()) return;
    copyVec3(cam->mat[3], pos);
    if (!shake) {
        // Rebuilt at once so that code reading the view before the next camUpdate sees the new
        // position.
        gfxCameraToViewMat(cam->viewMat, cam->mat, cam->viewMatAlt);
    } else {
        // Only the base is jittered, by -0.1, 0 or 0.1 times the shake on each horizontal axis. It
        // reaches the view when camUpdate next builds the eye from the base.
        cam->base[3][0] += g_cameraShake * float(crtRand() % 3 - 1) * 0.1f;
        cam->base[3][2] += g_cameraShake * float(crtRand() % 3 - 1) * 0.1f;
    }
}

bool camDebugText(char* out, int size) {
    if (!g_debugInfo || !out || size <= 0) return false;
    const float deg = 180 / kPi;
    const CameraInfo& c = cam_info;
    std::snprintf(out, std::size_t(size), "CAM% 3.1f % 3.1f % 3.1f Y=%3.0f P=%3.0f R=%3.0f", double(c.mat[3][0]),
                  double(c.mat[3][1]), double(c.mat[3][2]), double(c.pyr[1] * deg), double(c.pyr[0] * deg),
                  double(c.pyr[2] * deg));
    return true;
}

// Returns the eye height above the player's feet, eased towards the wanted height, or towards
// kCamDeadHeight when hit points are 0 or less. Without a player it returns 0 and leaves the
// smoothed value alone.
float camCalcHeight() {
    Entity* e = entPlayerPtr();
    if (!e) return 0;
    const MovementServices& movement = svcMovement();
    const float wanted = VTR_HOOK_INSTALLED(movement, cameraHeight) ? movement.cameraHeight() : kCamDefaultHeight;
    if (g_height == 0) g_height = wanted;
    float a = wanted;
    float hp = 0, maxHp = 0;
    const DemoServices& entities = svcDemo();
    if (VTR_CALL_HOOK(entities, hitPoints, e, &hp, &maxHp) && hp <= 0) a = kCamDeadHeight;
    g_height += (a - g_height) * frameTimeStep / 30;
    if (g_controlState.settings.nocoll || !e->pl || baseEditMode()) return g_height;
    Vec3 from, to, hit;
    copyVec3(from, e->mat[3]);
    // Starts above the feet so that the floor the player stands on does not count as a ceiling.
    from[1] += 1;
    copyVec3(to, e->mat[3]);
    to[1] += g_height + kCamCeilingMargin;
    // The ceiling lowers only the returned value, not g_height, so the full height is back as soon
    // as the player leaves the low place.
    if (ray(from, to, kHeightRayFlags, hit)) return std::max(hit[1] - e->mat[3][1] - kCamCeilingMargin, 0.0f);
    return g_height;
}

void camFadeOwnEntity(CameraInfo* cam) {
    Entity* e = entPlayerPtr();
    if (!e || !e->seq) return;
    // Pairs of distance and alpha, in descending distance: opaque from 3 outwards, fading to 16 as
    // the eye reaches the player, so that the body does not block the view.
    static constexpr Vec2 kFade[] = {{1000, 255}, {10, 255}, {3, 255}, {0, 16}, {-1000, 0}};
    EntSeqData* d = entSeqData(e->seq);
    const int alpha = int(lerpTableDesc(kFade, cam->distance));
    if (d) d->alphaByte = uint8_t(alpha);
    // The entity pass recomputes the alpha byte; the fade reaches it as the pass source.
    entGfxSetPassAlpha(e->seq, alpha);
}

// Lists the places on the view line where the eye has room in front of it, measured from the
// target, farthest first. With distance 20 and triangles covering depths 5 to 8 and 15 to 16, and
// a kCamGapBeyond below 5, the spots are 20, 12 and 4. Without triangles the single spot is the
// full distance. At least one spot is written, so max must be 1 or more.
int camFindGoodSpots(const GfxNode* node, float distance, float* out, int max) {
    const Splat* s = node ? static_cast<const Splat*>(node->splat) : nullptr;
    struct Tri {
        float nearest, farthest;
        int index;
    };
    std::vector<Tri> tris;
    if (s && s->triCount > 0) {
        Mat4 inv;
        invertMat4Rigid(node->mat, inv);
        std::vector<float> depth(size_t(s->vertCount));
        for (int i = 0; i < s->vertCount; ++i) {
            Vec3 local;
            mulVecMat4(inv, s->verts[i], local);
            // The splat's rows are side, back, -up: the view line is its second axis, and the
            // depth runs from the eye towards the target.
            depth[size_t(i)] = -local[1];
        }
        for (int t = 0; t < s->triCount; ++t) {
            float d[3];
            for (int k = 0; k < 3; ++k) d[k] = depth[size_t(s->tris[t][k])];
            // After sorting, d[0] and d[2] are the nearest and farthest corner, the stretch of the
            // view line this triangle covers.
            std::sort(d, d + 3);
            tris.push_back({d[0], d[2], t});
        }
        // Ties keep the triangles' order in the mesh, so the result never depends on addresses.
        std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.nearest < b.nearest; });
    }
    int n = 0;
    float g = 0;
    for (const Tri& t : tris) {
        // Because the triangles come by nearest depth, g is the end of all that is covered so far,
        // and a start well beyond it proves a gap. The max - 1 bound keeps a slot free for the
        // spot appended after the loop.
        if (t.nearest > g + kCamGapBeyond && n < max - 1) out[n++] = distance - g;
        g = std::max(g, t.farthest);
    }
    out[n++] = distance - g;
    return n;
}

// Gives sample i a fixed place on a disc around the view line. Seeding from i alone makes the
// pattern the same on each frame, so the chosen distance does not flicker while nothing moves.
void camSampleOffset(int i, float* radius, float* angleDegrees) {
    uint32_t state = uint32_t(kCamSampleSeed + i);
    const int32_t r1 = lcgNext(&state);
    const int32_t r2 = lcgNext(&state);
    // Dividing by 2^31 puts l in -1 to 1, which makes the radius run from 0 to twice
    // kCamSampleRadius; cubing l crowds the samples around kCamSampleRadius itself.
    double l = double(r2) / 2147483648.0;
    if (r1 < 0) l = -l;
    *radius = float((1 - l * l * l) * kCamSampleRadius);
    *angleDegrees = float(i) * 360.0f / 29.0f;
}

// Combines the splat's candidate spots with depth samples from rays around the view line and picks
// the farthest spot that enough samples can reach. It reads cam->collDistance as last frame's
// result, so the caller must store the new one only afterwards.
float camFindDistance(CameraInfo* cam, const Vec3 target, float distance, bool* pushed) {
    float spots[kMaxSpots];
    const bool splatLive = cam->splat && cam->splatTree == gfxTreeCharacterGeneration();
    const int count = camFindGoodSpots(splatLive ? cam->splat : nullptr, distance, spots, kMaxSpots);
    float depths[kCamSamples];
    bool hits[kCamSamples];
    const float* S = cam->mat[0];
    const float* U = cam->mat[1];
    const float* B = cam->mat[2];
    for (int i = 0; i < kCamSamples; ++i) {
        float radius, angle;
        camSampleOffset(i, &radius, &angle);
        const float rad = angle * kCamPi / 180;
        Vec3 o, from, to, hit;
        scaleVec3(U, radius * std::sin(rad), o);
        scaleAddVec3(o, radius * std::cos(rad), S, o);
        addVec3(target, o, from);
        bool named = false;
        hits[i] = false;
        // A surface between the sample's start and the target means the sample begins on the far
        // side of a wall. It counts as depth 0, since a ray cast backwards from there would say
        // nothing about the target's side.
        if (ray(from, target, kStartRayFlags, hit, &named) && named) {
            depths[i] = 0;
            hits[i] = true;
            debugLine(from, target, 0xffff5555, 2);
            continue;
        }
        // spots[0] is the farthest candidate, so looking beyond it could not change the choice.
        scaleAddVec3(from, spots[0], B, to);
        if (ray(from, to, kSampleRayFlags, hit)) {
            Vec3 d;
            subVec3(hit, target, d);
            // Projected onto the view axis, so samples with different sideways offsets can be
            // compared with the spots.
            depths[i] = dotVec3(d, B);
            hits[i] = true;
            debugLine(from, hit, 0xf0000000, 2);
        } else {
            depths[i] = spots[0];
            debugLine(from, to, 0xffffffff, 2);
        }
    }
    float sorted[kCamSamples];
    std::copy(depths, depths + kCamSamples, sorted);
    std::stable_sort(sorted, sorted + kCamSamples);
    // The 24th and 7th smallest depths. A few blocked samples, such as those behind a thin post,
    // leave q24 unchanged and so do not pull the camera in.
    const float q24 = sorted[23], q7 = sorted[6];
    // If no spot passes the test below, the nearest one is used. The 1 taken off keeps the eye a
    // little in front of the surface behind it.
    float r = spots[count - 1] - 1;
    for (int i = 0; i < count; ++i) {
        if (spots[i] - kCamGapBeyond < q24) {
            r = spots[i] - 1;
            break;
        }
    }
    // Keeps the camera where it was instead of jumping outwards through a partly blocked view.
    // With spots 20 and 12, r is 19; if last frame's distance was 11, the camera stays at 11 as
    // long as the 7th smallest depth is below 15.
    if (!cam->leftFirstPerson) {
        for (int j = 0; j < count; ++j) {
            const float w = spots[j] - 1;
            if (w < r && std::fabs(cam->collDistance - w) < 2 && r - 4 > q7) {
                r = w;
                break;
            }
        }
    }
    *pushed = r < cam->collDistance && r < distance - kPushedMargin;
    // A spot closer than 1 to the target would otherwise put the eye in front of it.
    if (r < 0) r = 0;
    if (g_vars.cameraDebug & 4) {
        for (int i = 0; i < kCamSamples; ++i) xyprintf(20, 30 + i, "%d %f %d", i, double(depths[i]), int(hits[i]));
        for (int i = 0; i < count; ++i) xyprintf(20, 20 + i, "%d %f Good Spot", i, double(spots[i]));
    }
    return r;
}

// Eases the angles, finds the allowed distance, then moves the eye along the new back axis. The
// matrix has to be built first, because both the splat and the sample rays follow its rows.
void camThirdPerson(CameraInfo* cam) {
    setInside(false);
    const float step = frameTimeStepUnscaled;
    const float t = std::min(step, 1.0f);
    // The yaw spring grows by 8 percent per step unit up to 1, so yaw follows slowly after
    // camSettle and then regains full speed.
    if (cam->yawSpring < 1) cam->yawSpring *= 1 + 0.08f * step;
    // Growth is by multiplication, so a spring of 0 would stay at 0 and yaw would never turn
    // again.
    if (cam->yawSpring < 0.0001f) cam->yawSpring = 0.001f;
    if (cam->yawSpring > 1) cam->yawSpring = 1;
    const float f[3] = {std::min(t * 0.6f, 1.0f), std::min(t * 0.6f * cam->yawSpring, 1.0f), t};
    // Wrapping the difference takes the short way round: from 3.0 to -3.0 it turns by about +0.28,
    // not by -6. The fractions are capped at 1, so a long frame cannot overshoot.
    for (int i = 0; i < 3; ++i) cam->pyr[i] = wrapPi(cam->pyr[i] + wrapPi(cam->targetPyr[i] - cam->pyr[i]) * f[i]);
    createMat3PYR(cam->mat, cam->pyr);
    g_vars.fovCurrent = g_gameVars.fov3rd;

    const float D = g_gameVars.camdist;
    Vec3 target;
    copyVec3(target, cam->base[3]);
    target[1] += camCalcHeight();
    bool pushed = false;
    float allowed;
    if (baseEditMode()) {
        allowed = D;
    } else if (g_vars.cameraDebug & 32) {
        allowed = calcRays(cam, target, D, &pushed);
    } else {
        updateCameraSplat(cam, target, D);
        allowed = camFindDistance(cam, target, D, &pushed);
    }
    cam->collDistance = allowed;
    cam->requestedDistance = D;
    cam->leftFirstPerson = 0;
    // A camera pushed by an obstacle moves in at once, since gliding would show the inside of the
    // wall for some frames. All other changes glide, and the cap below stops a long frame from
    // passing the goal.
    if (pushed && cam->distance > cam->collDistance) {
        cam->distance = cam->collDistance;
    } else {
        const float gap = cam->collDistance - cam->distance;
        float move = gap * step * kCamGlide;
        if (std::fabs(move) > std::fabs(gap)) move = gap;
        cam->distance += move;
    }
    Vec3 eye;
    scaleAddVec3(target, cam->distance, cam->mat[2], eye);
    camFadeOwnEntity(cam);
    placeEye(cam, eye);
    if (g_vars.cameraDebug & 16) {
        if (Entity* e = entPlayerPtr()) {
            Vec3 offset;
            copyVec3(offset, g_vars.cameraDebugPos);
            if (offset[0] == 0 && offset[1] == 0 && offset[2] == 0) setVec3(offset, -20, 20, -30);
            Vec3 pos, dir;
            mulVecMat4(e->mat, offset, pos);
            subVec3(pos, e->mat[3], dir);
            normalVec3(dir);
            mat3FromUpAxis(dir, cam->mat);
            copyVec3(cam->mat[3], pos);
        }
    }
}

// Takes the position from the base and the angles straight from the target, without easing. Coming
// from third person, the remaining distance shrinks frame by frame; below kSnapInside the eye sits
// at the head and the player counts as inside.
void camFirstPerson(CameraInfo* cam) {
    std::memcpy(cam->mat, cam->base, sizeof(Mat4));
    createMat3PYR(cam->mat, cam->targetPyr);
    cam->mat[3][1] += camCalcHeight();
    if (cam->distance >= kSnapInside) {
        float move = cam->distance * frameTimeStepUnscaled * kCamGlide;
        cam->distance = std::max(cam->distance - move, 0.0f);
        scaleAddVec3(cam->mat[3], cam->distance, cam->mat[2], cam->mat[3]);
        camFadeOwnEntity(cam);
    } else {
        setInside(true);
    }
    // Keeps the eased angles in step, so a change to third person starts from the present view and
    // does not swing round from an old one.
    copyVec3(cam->pyr, cam->targetPyr);
}

void camEditor(CameraInfo* cam) {
    // A drag of the editor's transform tool holds the view where it is.
    if (VTR_CALL_HOOK(g_hooks, editorLocked)) return;
    setInside(false);
    if (Entity* e = entPlayerPtr()) {
        if (EntSeqData* d = e->seq ? entSeqData(e->seq) : nullptr) d->alphaByte = 255;
        entGfxSetPassAlpha(e->seq, 255);
    }
    // Copies the three rotation rows only; the position row stays as the fallback for coordinates
    // that placeEye rejects.
    std::memcpy(cam->mat, cam->base, sizeof(Mat3));
    g_vars.fovCurrent = g_gameVars.fov;
    Vec3 eye;
    scaleAddVec3(g_editor.focus, g_editor.distance, cam->mat[2], eye);
    placeEye(cam, eye);
}

// Runs once per frame. The order of the branches is the priority: the editor beats cut scenes, and
// these beat the detached, first-person and third-person cameras. With the override on, none of
// them runs and the matrix stays as others set it.
void camUpdate() {
    CameraInfo* cam = &cam_info;
    if (g_cameraShake != 0) {
        g_cameraShake -= frameTimeStepUnscaled * g_gameVars.cameraShakeFalloff;
        // Stops the decay at a small threshold, which also catches a step that went below zero.
        if (g_cameraShake < kShakeStop) g_cameraShake = 0;
    }
    if (g_gameVars.cameraBlur != 0) {
        g_gameVars.cameraBlur -= frameTimeStepUnscaled * g_gameVars.cameraBlurFalloff;
        if (g_gameVars.cameraBlur < kShakeStop) g_gameVars.cameraBlur = 0;
    }
    g_vars.fovCurrent = g_gameVars.fov;
    cam->requestedDistanceCopy = g_gameVars.camdist;
    for (float& a : cam->pyr) a = wrapPi(a);
    if (!cam->locked && !g_override) {
        followServerCutScene();
        int& firstPerson = g_controlState.settings.firstPerson;
        if (editorActive()) {
            // The hook branch that follows is empty because a hook that returns true has written
            // the camera itself.
            camEditor(cam);
        } else if (VTR_CALL_HOOK(g_hooks, entityCutSceneApply, cam)) {
        } else if (g_cut.active) {
            camCutSceneStep(&g_cut, timerMsecsSince2000(), cam->mat);
        } else if (VTR_CALL_HOOK(g_hooks, detachedActive)) {
            VTR_CALL_HOOK(g_hooks, detachedUpdate, cam);
        } else if (firstPerson) {
            camFirstPerson(cam);
        } else if (g_gameVars.camdist == 0) {
            // A camera distance of 0 is treated as a request for first person, and the setting is
            // changed so that later frames take the branch above.
            firstPerson = 1;
            VTR_CALL_HOOK(svcConnections(), sendThird, 1);
            camFirstPerson(cam);
        } else {
            camThirdPerson(cam);
        }
    }
    // Comes after the modes, because they write fovCurrent themselves.
    if (g_vars.fovCustom != 0) g_vars.fovCurrent = g_vars.fovCustom;
    // A locked camera neither sends nor receives shared data, and camShowcase has already built
    // its view matrix.
    if (cam->locked) return;
    if (g_gameVars.camerasharedmaster) {
        if (CamShareBlock* b = camGetSharedMemory()) camShareWrite(b, cam);
    } else if (g_gameVars.camerasharedslave) {
        if (CamShareBlock* b = camGetSharedMemory()) camShareRead(b, cam);
    }
    gfxCameraToViewMat(cam->viewMat, cam->mat, cam->viewMatAlt);
}

// ---- Sharing ----

namespace {

void copyFloats(float* out, const float* in, int n) {
    std::memcpy(out, in, sizeof(float) * size_t(n));
}

bool finite(const float* v, int n, float limit) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) return false;
    return true;
}

}  // namespace

// Returns the block shared between processes, acquiring it on the first call and reusing the
// pointer afterwards. If that fails, a private block takes its place, so callers still get
// somewhere to write but no other process sees it.
CamShareBlock* camGetSharedMemory() {
    if (g_share) return g_share;
    SharedMemoryHandle* handle = nullptr;
    switch (sharedMemoryAcquire(&handle, kCamShareName)) {
        case SMAR_FirstCaller: {
            auto* block = static_cast<CamShareBlock*>(sharedMemoryAlloc(handle, sizeof(CamShareBlock)));
            // The first caller fills in the header before it unlocks. The zeroed written field
            // tells a reader that no camera has been stored yet.
            std::memset(block, 0, sizeof *block);
            block->version = kCamShareVersion;
            block->size = sizeof(CamShareBlock);
            sharedMemoryUnlock(handle);
            sharedMemoryMakeWritable(handle);
            g_share = block;
            break;
        }
        case SMAR_DataAcquired:
            if (sharedMemoryGetSize(handle) >= sizeof(CamShareBlock)) {
                sharedMemoryMakeWritable(handle);
                g_share = static_cast<CamShareBlock*>(handle->base);
                break;
            }
            [[fallthrough]];
        default:
            // No shared memory (or a block of another layout): a private block.
            g_share = static_cast<CamShareBlock*>(std::calloc(1, sizeof(CamShareBlock)));
            g_share->version = kCamShareVersion;
            g_share->size = sizeof(CamShareBlock);
            g_shareHandle = nullptr;
            return g_share;
    }
    g_shareHandle = handle;
    return g_share;
}

void camShareWrite(CamShareBlock* b, const CameraInfo* cam) {
    b->version = kCamShareVersion;
    b->size = sizeof(CamShareBlock);
    copyFloats(b->base, &cam->base[0][0], 12);
    copyFloats(b->mat, &cam->mat[0][0], 12);
    copyFloats(b->viewMat, &cam->viewMat[0][0], 12);
    copyFloats(b->viewMatAlt, &cam->viewMatAlt[0][0], 12);
    copyFloats(b->pyr, cam->pyr, 3);
    copyFloats(b->targetPyr, cam->targetPyr, 3);
    b->yawSpring = cam->yawSpring;
    b->distance = cam->distance;
    b->collDistance = cam->collDistance;
    b->requestedDistance = cam->requestedDistance;
    b->fovCurrent = g_vars.fovCurrent;
    b->written = 1;
}

// Takes over the master's camera only if the whole block passes the checks; on false, cam is
// unchanged. The angle limit of 8 leaves room for a little over one full turn.
bool camShareRead(const CamShareBlock* in, CameraInfo* cam) {
    if (!in) return false;
    CamShareBlock b;
    std::memcpy(&b, in, sizeof b);  // another process writes it: check one copy
    if (b.version != kCamShareVersion || b.size != sizeof(CamShareBlock) || !b.written) return false;
    const float lim = kCamCoordLimit * 16;
    // The last check reads five floats in a row from yawSpring on, so those fields must stay
    // adjacent in the block.
    if (!finite(b.base, 12, lim) || !finite(b.mat, 12, lim) || !finite(b.viewMat, 12, lim) ||
        !finite(b.viewMatAlt, 12, lim) || !finite(b.pyr, 3, 8) || !finite(b.targetPyr, 3, 8) ||
        !finite(&b.yawSpring, 5, lim))
        return false;
    copyFloats(&cam->base[0][0], b.base, 12);
    copyFloats(&cam->mat[0][0], b.mat, 12);
    copyFloats(&cam->viewMat[0][0], b.viewMat, 12);
    copyFloats(&cam->viewMatAlt[0][0], b.viewMatAlt, 12);
    copyFloats(cam->pyr, b.pyr, 3);
    copyFloats(cam->targetPyr, b.targetPyr, 3);
    cam->yawSpring = b.yawSpring;
    cam->distance = b.distance;
    cam->collDistance = b.collDistance;
    cam->requestedDistance = b.requestedDistance;
    return true;  // splat, splat id and volume stay the slave's own
}

// ---- Follow, override, settle and the wheel ----

void camSetFollow(EntityRef ref) {
    g_follow = ref;
}

EntityRef camFollowRef() {
    return g_follow;
}

Entity* camFollowed() {
    if (!g_follow) return nullptr;
    Entity* e = erGetEnt(g_follow);
    // A reference whose entity is gone is dropped here, so following ends without the caller
    // having to clear it.
    if (!e) g_follow = 0;
    return e;
}

void camFollowToggle(Entity* selected) {
    const EntityRef ref = selected ? erGetRef(selected) : 0;
    // Choosing the entity already followed, or none, turns following off.
    g_follow = ref && ref != g_follow ? ref : 0;
}

void camSetOverride(bool on) {
    g_override = on;
}

// Locks the camera at a fixed place with an unrotated view and its own field of view. The view
// matrix is built here because camUpdate returns early while locked. Switching off releases the
// lock and the field of view; the matrix stays until a later update replaces it.
void camShowcase(bool on, const Vec3 pos, float fovDegrees) {
    CameraInfo* cam = &cam_info;
    cam->locked = on;
    if (!on) {
        g_vars.fovCustom = 0;
        return;
    }
    identityMat3(cam->mat);
    copyVec3(cam->mat[3], pos);
    g_vars.fovCustom = fovDegrees;
    gfxCameraToViewMat(cam->viewMat, cam->mat, cam->viewMatAlt);
}

void camSetRotation(const Mat3 rotation) {
    CameraInfo* cam = &cam_info;
    if (cam->locked) return;
    copyMat3(cam->base, rotation);
    // Under the override camUpdate does not carry the base into the live matrix, so the rotation
    // is written to it directly.
    if (g_override) copyMat3(cam->mat, rotation);
}

// Applies a running cut scene outside camUpdate, with the same preference for the entity hook over
// the server's move. It returns true when the camera was written, but does not rebuild the view
// matrix.
bool camCutSceneApply() {
    CameraInfo* cam = &cam_info;
    if (cam->locked) return false;
    if (VTR_CALL_HOOK(g_hooks, entityCutSceneApply, cam)) return true;
    followServerCutScene();
    if (!g_cut.active) return false;
    camCutSceneStep(&g_cut, timerMsecsSince2000(), cam->mat);
    return true;
}

void camCutSceneClear() {
    g_cut = CamCutScene{};
    // Forgetting the seen times lets a server move with the same times be taken up again.
    g_cutSeenStart = g_cutSeenEnd = 0;
}

void camSettle() {
    cam_info.yawSpring = kCamSettleSpring;
}

void camSetSettleSpeed(float speed) {
    if (!std::isfinite(speed)) return;
    // The lower bound keeps the spring above the level at which camThirdPerson would replace it.
    cam_info.yawSpring = std::clamp(speed, 0.001f, 1.0f);
}

int camWheelDelta() {
    // Reads 0 once the console has used the wheel, until camClearConsoleWheel is called, so one
    // turn does not both scroll text and zoom.
    return g_consoleWheel ? 0 : inpLevel(INP_MOUSEWHEEL);
}

void camConsoleUsedWheel() {
    g_consoleWheel = true;
}

void camClearConsoleWheel() {
    g_consoleWheel = false;
}

void camReset() {
    g_follow = 0;
    g_override = g_consoleWheel = false;
    g_cutSeenStart = g_cutSeenEnd = 0;
    cam_info = CameraInfo{};
    g_vars = CameraVars{};
    g_hooks = CameraHooks{};
    g_dof = CamDofOverride{};
    g_cut = CamCutScene{};
    g_editor = CamEditorState{{0, 0, 0}, kCamEditorStartDistance};
    g_height = 0;
    // Only the private block came from calloc; a shared one is just forgotten. The test must come
    // before the handle is cleared, or the two could not be told apart.
    if (g_share && !g_shareHandle) std::free(g_share);
    g_share = nullptr;
    g_shareHandle = nullptr;
}
