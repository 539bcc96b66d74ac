// Effect geometry nodes: pooled records with handles in the effect's node list, their creation
// from the event's behaviour, the per-frame update (fades, motion, spin, scaling, magnet,
// look-at, camera space, collisions), sounds, particle systems, kill and destruction.
#include "fx/fxgeo.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqattach.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "anim/seqpose.h"
#include "anim/seqstate.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "entity/entseq.h"
#include "fx/clothnode.h"
#include "fx/fxbhvr.h"
#include "fx/fxcapes.h"
#include "fx/fxdebris.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/groupextras.h"
#include "graphics/lighting.h"
#include "graphics/minitracker.h"
#include "graphics/splat.h"
#include "graphics/warnlog.h"
#include "renderthread/rtqueue.h"
#include "renderer/treewalk.h"
#include "system/error.h"
#include "textparser/structops.h"
#include "world/collgrid.h"
#include "world/group.h"
#include "world/objlib.h"
#include "world/tracker.h"

namespace {

// Created on demand by fxGeoCreate when no pool exists yet, and dropped as a whole by
// fxGeoDestroyPool. fxGeoDestroy refuses to work while this is null, so pool teardown is the end
// of the line for nodes that were not destroyed one by one.
MemoryPool* g_pool = nullptr;
int g_live = 0;
// Next id fxGeoNextSoundOwner hands out. It stays within kFxSoundOwnerFirst up to, but not
// including, kFxSoundOwnerEnd, so a very old node and a new one can share an id after a wrap.
int g_nextSoundOwner = kFxSoundOwnerFirst;
FxGeoHooks g_hooks{};
FxGeoPhysicsHooks g_phys{};
// The recently played sound entries of each event ("SoundNoRepeat"), oldest first.
std::unordered_map<const FxEvent*, std::vector<int>> g_recentSounds;
constexpr size_t kNodesPerChunk = 200;
constexpr char kNullBhvr[] = "behaviors/null.bhvr";
// Subtracted in camera axes from the camera position, so a camera-space node sits 4.01 units along
// the camera's negative z axis.
constexpr Vec3 kCameraSpaceOffset = {0, 0, 4.01f};
constexpr int kFxForceDrag = 8;  // "PhysForceType" "Drag"
constexpr int kFxStretchTrick = 2;
constexpr uint32_t kFxSeqTypeHidesWeapons = 1u << 27;  // a body type flag: its weapon effects stay hidden  // "Stretch" 2: the trick is told the stretched length

// A node whose behaviour cannot be found, not even the null one, moves by the defaults.
Behavior* defaultBehavior() {
    // Built once, on first use, and then shared by each node that falls back on it. It must not be
    // freed or changed per node; kFxGeoOwnsBhvr marks the copies that a node may free.
    static Behavior* b = [] {
        static Behavior record;
        StructInitFields(sizeof record, &record, ParseBehavior);
        fxInitBhvr(&record);
        return &record;
    }();
    return b;
}

float rand01() { return float(fxRand15()) / 32768.f; }

// Draws a separate random number for each axis, so the result lies in a box around base. A zero
// spread on an axis leaves that axis exactly at base.
void jitter(const Vec3 base, const Vec3 spread, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = base[i] + fxRandSigned() * spread[i];
}

bool nonZero(const Vec3 v) { return v[0] != 0 || v[1] != 0 || v[2] != 0; }

// The scale of each axis of the matrix's rotation rows.
void rowLengths(const Mat4 m, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = lengthVec3(m[i]);
}

// Rows rescaled to the given lengths.
void setRowLengths(Mat4 m, const Vec3 lengths) {
    for (int i = 0; i < 3; ++i) {
        // A collapsed row has no direction left to stretch, so it is left alone instead of
        // dividing by zero. The caller cannot bring back an axis that has reached zero length this
        // way.
        const float len = lengthVec3(m[i]);
        if (len > 0) scaleVec3(m[i], lengths[i] / len, m[i]);
    }
}

// The rotation that faces dir (+z forward), with the node's scale and accumulated rotation.
void faceTowards(const FxGeo* node, Vec3* m, const Vec3 dir, const Vec3 scale) {
    // A zero direction has no facing, as when the node already stands on its target. The matrix
    // then keeps its old rotation and scale.
    if (lengthVec3Squared(dir) <= 0) return;
    Mat3 r;
    mat3FromDirection(dir, r);
    // The facing is rebuilt from nothing on each call, which would wipe out the spin turned into
    // the matrix. Applying the accumulated node->rotation afterwards keeps the node rolling while
    // it tracks a target. Translation is left for the caller to set.
    rotateMat3(node->rotation, r);
    for (int i = 0; i < 3; ++i) {
        copyVec3(m[i], r[i]);
        scaleVec3(m[i], scale[i], m[i]);
    }
}

// Tests the ending without regard to case, so "Root" and "WeaponRoot" both match while "Roots"
// does not. The length check keeps name + n - 4 from pointing before the string.
bool nameIsRoot(const char* name) {
    const size_t n = std::strlen(name);
    return n >= 4 && nocase::equal(name + n - 4, "ROOT");
}

const Behavior* bhvrOf(const FxGeo* node) { return node->bhvr ? node->bhvr : defaultBehavior(); }

// Step 11 of creation: the event's behaviour, or the null one, with an override copy.
void takeBehavior(FxGeo* node, const FxEvent* ev) {
    Behavior* b = nullptr;
    // Three fallbacks in turn: the named behaviour, the null behaviour file, then the built-in
    // defaults. node->bhvr is therefore set whatever the event names, and without an override it
    // points at a shared record.
    if (ev && ev->bhvr && *ev->bhvr) b = fxGetBhvr(ev->bhvr);
    if (!b) b = fxGetBhvr(kNullBhvr);
    if (!b) b = defaultBehavior();
    node->bhvr = b;
    if (!ev || eaSize(&ev->bhvrOverride) < 1) return;
    Behavior* override = ev->bhvrOverride[0];
    if (override->initialised == 0) {
        // Prepared once: a failure is reported and the block counts as prepared anyway.
        if (!fxInitBhvr(override)) Errorf("Error in initializing bhvroverride for file %s\n", ev->name ? ev->name : "");
        override->initialised = 1;
    }
    // The override is merged into a copy that belongs to this node, leaving the shared behaviour
    // as it was for others. The flag tells fxGeoDestroy to free the copy. If no copy is made, the
    // node goes on with the shared behaviour.
    if (Behavior* copy = fxBhvrMakeOverride(b, override)) {
        node->bhvr = copy;
        node->flags |= kFxGeoOwnsBhvr;
    }
}

bool physicsActive() { return VTR_CALL_HOOK(g_phys, active); }

GfxTree* liveTree() {
    // A tree without a pool counts as no tree, because nodes are allocated from that pool. Callers
    // then take the path that works without graphics nodes.
    GfxTree* t = gfxTreeCharacters();
    return t && t->pool ? t : nullptr;
}

bool gfxStillThere(const GfxNode* g, uint32_t id, uint32_t generation) {
    // The order of the tests matters. The generation is compared before g->id is read, since after
    // the tree was rebuilt the pointer may lead to memory that is gone. Within one generation, the
    // id tells whether the slot was reused for another node.
    return g && generation == gfxTreeCharacterGeneration() && g->id == id;
}

// The matrix the node's own steps work on: its graphics node's local one, or (without a graphics
// node) its world matrix, which then is the same thing.
Vec3* localMat(FxGeo* node) { return node->gfx ? node->gfx->mat : node->mat; }

// A world position in the space of the node's tree parent.
void toParentSpace(const FxGeo* node, const Vec3 world, Vec3 out) {
    // Targets come in world space while the node moves in its parent's space, so magnet and
    // look-at positions pass through here before they are compared with the local matrix. A parent
    // matrix that cannot be inverted, for example one with a zero scale, yields the world position
    // unchanged.
    if (!node->gfx || !node->gfx->parent) {
        copyVec3(out, world);
        return;
    }
    Mat4 parent, inverse;
    gfxTreeFindWorldSpaceMat(node->gfx->parent, parent);
    if (!invertMat4(parent, inverse)) {
        copyVec3(out, world);
        return;
    }
    mulVecMat4(inverse, world, out);
}

void refreshWorld(FxGeo* node) {
    if (node->gfx) gfxTreeFindWorldSpaceMat(node->gfx, node->mat);
    // The age serves as a stamp: fxGeoGetWorldMat recomputes the matrix when the stamp differs
    // from the node's age. Creation starts with a stamp of -1, so a matrix that was never computed
    // does not pass for current.
    node->worldMatAge = node->age;
}

constexpr uint8_t kWhite[3] = {255, 255, 255};

// A model named by an object-library def, loaded from its library file.
Model* libraryModel(const char* name, const char* fxName) {
    const ObjectLibraryFile* entry = objectLibraryFindEntry(name);
    if (!entry || !entry->path) {
        gfxWarningf(1, "FX: Bad geo name %s ", name);
        return nullptr;
    }
    Model* model = modelFind(entry->path, name, kGeoLoadNow, kGeoUseCharacters);
    if (!model) gfxWarningf(1, "FX: Failed to get %s in %s", name, fxName ? fxName : "");
    return model;
}

// Step 8 of creation: one of the event's "Geom" lines at random.
Model* chooseModel(const FxGeo* node, const GfxNode* parent) {
    const FxEvent* ev = node->event;
    const int lines = ev ? eaSize(&ev->geoms) : 0;
    if (lines < 1) return nullptr;
    // The random number is drawn after the empty check, since the remainder by zero lines would
    // fail. Only the first token of the chosen line is read. "Parent" borrows the model of the
    // parent graphics node, and gives no model when there is no parent.
    const FxLine* line = ev->geoms[fxRand15() % lines];
    if (eaSize(&line->tokens) < 1) return nullptr;
    const char* name = line->tokens[0];
    if (nocase::equal(name, "Parent")) return parent ? parent->model : nullptr;
    return libraryModel(name, node->fx && node->fx->info ? node->fx->info->name : nullptr);
}

// The model's vertex positions, three floats each: decoded by the renderer, or decoded here
// from the file's block; empty when neither is there.
std::vector<float> modelPoints(const Model* m) {
    // The size is three floats per vertex, so 100 vertices give 300 floats. A failed decode clears
    // the vector, so callers can test for emptiness and need no separate error value.
    std::vector<float> out;
    if (!m || m->vertexCount <= 0) return out;
    out.resize(size_t(m->vertexCount) * 3);
    if (m->unpack.verts) {
        std::memcpy(out.data(), m->unpack.verts, out.size() * sizeof(float));
    } else if (!m->verts.data ||
               !geoUnpack(m->name ? m->name : "", &m->verts, out.data(), 3, m->vertexCount, kGeoUnpackFloat,
                          m->fileName ? m->fileName : "")) {
        out.clear();
    }
    return out;
}

FxGeoBody bodyOf(const FxGeo* node, const Behavior* b) {
    // Zero-initialised first, so fields not set here stay zero. Position comes from the world
    // matrix, so node->mat has to be current when this is called.
    FxGeoBody body{};
    copyVec3(body.pos, node->mat[3]);
    copyVec3(body.velocity, node->velocity);
    copyVec3(body.angVelocity, node->spin);
    body.density = b->physDensity;
    body.radius = b->physRadius;
    body.group = 2;
    body.restitution = b->physRestitution;
    body.staticFriction = b->physSFriction;
    body.dynamicFriction = b->physDFriction;
    // The scene already applies its own gravity once, so the body carries the difference. A
    // behaviour value of 1 gives 0 extra, 2 gives 1 extra, and 0 gives -1, which cancels the
    // scene's pull.
    body.extraGravity = b->physGravity - 1;  // times the scene's gravity
    body.drag = b->drag;
    body.angularDrag = b->physJointDrag;
    return body;
}

// The cooked shape's kind: 1 large debris, 2 small.
int convexKind(const Behavior* b) {
    if (b->physDebris == kFxPhysDebrisLarge) return 1;
    if (b->physDebris == kFxPhysDebrisLargeIfHardware) return VTR_CALL_HOOK(g_phys, hardware) ? 1 : 2;
    return 2;
}

// A convex body of the node's model, its hull cooked once per model and behaviour scale.
int convexBody(FxGeo* node, const Behavior* b, const FxGeoBody& body) {
    if (!VTR_HOOK_INSTALLED(g_phys, createConvex) || !node->model->name) return 0;
    char shape[256];
    // The name is the cache key of the cooked hull. It holds the model name and the behaviour
    // scale to two decimals, so a model called rock at scale 1 gives "rockScale:1.00,1.00,1.00",
    // and scales that print alike share one hull.
    std::snprintf(shape, sizeof shape, "%sScale:%.2f,%.2f,%.2f", node->model->name, double(b->scale[0]),
                  double(b->scale[1]), double(b->scale[2]));
    if (!(VTR_CALL_HOOK(g_phys, convexExists, shape))) {
        std::vector<float> points = modelPoints(node->model);
        if (points.empty() || !VTR_HOOK_INSTALLED(g_phys, cookConvex)) return 0;
        Vec3 scale;
        rowLengths(node->mat, scale);
        for (int a = 0; a < 3; ++a) {
            // A zero "physScale" component means no adjustment on that axis and does not flatten
            // the hull.
            if (b->physScale[a] != 0) scale[a] *= b->physScale[a];
        }
        // The array is flat, so v % 3 names the axis: elements 0, 3 and 6 are x values, 1, 4 and 7
        // are y values. The hull is cooked at its final size.
        for (size_t v = 0; v < points.size(); ++v) points[v] *= scale[v % 3];
        g_phys.cookConvex(shape, reinterpret_cast<const Vec3*>(points.data()), int(points.size() / 3), convexKind(b));
    }
    Mat4 pose;
    fxCopyMat4(node->mat, pose);
    // The scale is already in the hull's points, so the pose handed over must be pure rotation and
    // position. Leaving the scale in would apply it a second time.
    normalizeMat3Rows(pose);
    const int id = g_phys.createConvex(shape, pose, &body);
    // A joint is added just for a body that was really created and a behaviour that frees at least
    // one degree. The joint starts from the same unscaled pose as the body.
    if (id > 0 && b->physJointDofs && VTR_HOOK_INSTALLED(g_phys, addJoint)) {
        FxGeoJoint joint{};
        joint.dofs = b->physJointDofs;
        copyVec3(joint.anchor, b->physJointAnchor);
        joint.angLimit = b->physJointAngLimit;
        joint.linLimit = b->physJointLinLimit;
        joint.breakTorque = b->physJointBreakTorque;
        joint.breakForce = b->physJointBreakForce;
        joint.linSpring = b->physJointLinSpring;
        joint.linSpringDamp = b->physJointLinSpringDamp;
        joint.angSpring = b->physJointAngSpring;
        joint.angSpringDamp = b->physJointAngSpringDamp;
        joint.collidesWorld = b->physJointCollidesWorld != 0;
        g_phys.addJoint(id, pose, &joint);
    }
    return id;
}

// Step 21 of creation: a sphere of "PhysRadius" without a model, else the model's convex hull.
void setUpPhysics(FxGeo* node, const Behavior* b) {
    // Runs at the end of creation, once scale, velocity and world matrix are final, because bodyOf
    // copies them. physicsBody keeps 0 for "no body", and the update then moves the node by
    // itself.
    if (!b->physics || !node->event || !physicsActive()) return;
    const FxGeoBody body = bodyOf(node, b);
    int id = 0;
    if (node->model) id = convexBody(node, b, body);
    else if (VTR_HOOK_INSTALLED(g_phys, createSphere)) id = g_phys.createSphere(&body);
    if (id > 0) node->physicsBody = uint32_t(id);
}

// The "Drag" force: a kinematic sphere made once at the node, then moved along with it.
void dragForce(FxGeo* node, const Behavior* b) {
    // forceBody doubles as the marker for the first call: while it is 0 a sphere is created,
    // afterwards the same sphere is moved. If creation fails it stays 0 and the next update tries
    // again.
    if (!node->forceBody) {
        if (!VTR_HOOK_INSTALLED(g_phys, createSphere)) return;
        FxGeoBody sphere{};
        copyVec3(sphere.pos, node->mat[3]);
        sphere.density = -1;  // kinematic
        sphere.radius = b->physForceRadius;
        sphere.group = 3;
        const int id = g_phys.createSphere(&sphere);
        if (id > 0) node->forceBody = uint32_t(id);
    } else if (VTR_HOOK_INSTALLED(g_phys, moveKinematic)) {
        g_phys.moveKinematic(int(node->forceBody), node->mat);
    }
}

// The entity record whose shield placement a node under parent takes: the sequencer of the
// parent's own parent graphics node.
constexpr int kShieldPosition = 0, kShieldRotation = 1;  // pitch, yaw, roll
const EntSeqData* shieldRecord(const GfxNode* parent) {
    if (!parent || !parent->parent || !parent->parent->seqData) return nullptr;
    return entSeqData(static_cast<SeqInst*>(parent->parent->seqData));
}

// The node's two colours at age t before any parameter tint: the override with "TintGeom"
// (pure white kept off the untinted value), else the behaviour's colour path and white; the
// group tint multiplies the first with "InheritGroupTint".
void baseColours(const FxGeo* node, float t, uint8_t c1[4], uint8_t c2[4]) {
    const Behavior* b = bhvrOf(node);
    const auto whiteToNearWhite = [](uint8_t c[3]) {
        // Changes (255,255,255) to (255,255,254), a difference too small to see that still keeps
        // an explicit white distinct from the untinted value. Other colours pass unchanged.
        if (c[0] == 255 && c[1] == 255 && c[2] == 255) c[2] = 254;
    };
    std::memset(c1, 255, 4);
    std::memset(c2, 255, 4);
    if (b->tintGeom) {
        std::memcpy(c1, node->primary, 3);
        std::memcpy(c2, node->secondary, 3);
        whiteToNearWhite(c1);
        whiteToNearWhite(c2);
    } else {
        const uint8_t tints[2][3] = {{node->primary[0], node->primary[1], node->primary[2]},
                                     {node->secondary[0], node->secondary[1], node->secondary[2]}};
        // Without "TintGeom" the first colour comes from the behaviour's path, with the node's two
        // override colours handed in as tints. The second colour stays white from the fill above.
        fxColorPathAt(&b->path, tints, t, c1);
        c1[3] = 255;
    }
    if (b->inheritGroupTint) {
        // Divides by 256, so a group tint of 128 turns 200 into 100, and a white tint of 255 turns
        // 255 into 254. The second colour does not take the group tint.
        for (int i = 0; i < 3; ++i) c1[i] = uint8_t(c1[i] * node->tint[i] / 256);
    }
}

// The models of a sequencer's graphics take both colours.
void tintSeqModels(GfxNode* first, uint32_t owner, const uint8_t c1[4], const uint8_t c2[4]) {
    for (GfxNode* n = first; n; n = n->next) {
        // A node of another owner is skipped together with everything below it, so effects or
        // bodies hung on this skeleton keep their own colours.
        if (n->owner != owner) continue;
        if (n->model) {
            std::memcpy(n->rgb1, c1, 4);
            std::memcpy(n->rgb2, c2, 4);
            n->flags |= kFxGfxNodeTinted;
        }
        tintSeqModels(n->child, owner, c1, c2);
    }
}

// Step 20 of creation: the model's vertices lit by the omni lights of the world piece the
// effect sits on, at full strength, drawn by the graphics node.
void lightVertices(FxGeo* node, const DefTracker* worldObject) {
    std::vector<float> points = modelPoints(node->model);
    const int n = int(points.size() / 3);
    if (n <= 0) return;
    // One block holds n positions followed by n normals, as two runs of Vec3. With 100 vertices,
    // points has 300 floats, this has 600, and the normals start at the hundredth Vec3.
    std::vector<float> flat(points.size() * 2);
    auto* positions = reinterpret_cast<Vec3*>(flat.data());
    Vec3* normals = positions + n;
    const Model* m = node->model;
    for (int v = 0; v < n; ++v) {
        mulVecMat4(node->mat, &points[size_t(v) * 3], positions[v]);
        // A model without decoded normals is lit as if each vertex faced up. The normal is turned
        // by the matrix and then normalised, because the matrix also carries the node's scale.
        Vec3 normal = {0, 1, 0};
        if (m->unpack.norms) copyVec3(normal, m->unpack.norms[v]);
        mulVecMat3(node->mat, normal, normals[v]);
        normalVec3(normals[v]);
    }
    auto* colours = static_cast<uint8_t*>(std::malloc(size_t(n) * 4));
    if (!colours) return;
    // Reads positions in world space, so creation refreshes node->mat before it gets here. On
    // failure the block is freed and the node is left without vertex colours.
    if (!lightGatherOmniArrays(const_cast<DefTracker*>(worldObject), n, positions, normals, false, true, 1.f,
                               colours)) {
        std::free(colours);
        return;
    }
    // The node owns the block and the graphics node just points at it. Whoever drops the colours
    // has to clear the graphics node's pointer as well, as fxGeoResetLighting does.
    node->vertexColors = colours;
    if (node->gfx) node->gfx->vertexColors = colours;
}

// The tracker's own effect goes first, then the tracker's contents, then its memory, since each
// step needs the one after it still in place. The group def is not owned and is just forgotten;
// the name is the node's own copy.
void releaseWorldGroup(FxGeo* node) {
    if (FxGeoGroupDraw* d = node->groupDraw) {
        if (d->tracker) {
            if (d->tracker->fx) fxDelete(uint32_t(d->tracker->fx), true);
            trackerClose(d->tracker);
            std::free(d->tracker);
        }
        std::free(d);
    }
    node->groupDraw = nullptr;
    std::free(node->groupName);
    node->groupName = nullptr;
    node->groupDef = nullptr;
}

void releaseParticles(FxGeo* node, bool hard) {
    for (int i = 0; i < node->particleCount; ++i) {
        void* sys = node->particles[i];
        // A particle system can end by itself, so the stored pointer is checked against its id
        // before use. A hard release kills the system at once; a soft one asks it to stop, which
        // is also the fallback when no kill hook is installed.
        if (!sys || !VTR_HOOK_INSTALLED(g_hooks, partValid) || !g_hooks.partValid(sys, node->particleIds[i])) continue;
        if (hard && VTR_HOOK_INSTALLED(g_hooks, partKill)) g_hooks.partKill(sys);
        else if (VTR_HOOK_INSTALLED(g_hooks, partStop)) g_hooks.partStop(sys);
    }
    node->particleCount = 0;
}

}  // namespace

void fxGeoSetHooks(const FxGeoHooks& hooks) { g_hooks = hooks; }
void fxGeoSetPhysicsHooks(const FxGeoPhysicsHooks& hooks) { g_phys = hooks; }
const FxGeoPhysicsHooks& fxGeoPhysicsHooks() { return g_phys; }
const FxGeoHooks& fxGeoHooks() { return g_hooks; }

void fxGeoInitPool() {
    // Any earlier pool is destroyed first, so pointers to nodes from before this call are dead
    // afterwards. The live count and the sound history start over with it.
    fxGeoDestroyPool();
    g_pool = createMemoryPool("fxEngineInitialize", __FILE__, __LINE__);
    initMemoryPool(g_pool, sizeof(FxGeo), kNodesPerChunk);
}

void fxGeoDestroyPool() {
    if (g_pool) destroyMemoryPool(g_pool);
    g_pool = nullptr;
    g_live = 0;
    // The history is keyed by event pointers. Clearing it here keeps a later event at the same
    // address from inheriting another event's recent sounds.
    g_recentSounds.clear();
}

int fxGeoLiveCount() { return g_live; }

int fxGeoNextSoundOwner() {
    const int id = g_nextSoundOwner;
    if (++g_nextSoundOwner >= kFxSoundOwnerEnd) g_nextSoundOwner = kFxSoundOwnerFirst;
    return id;
}

void fxGeoSetSoundOwnerCounter(int next) {
    // A value outside the owner range is replaced by the first id, so the counter keeps the range
    // that fxGeoNextSoundOwner relies on.
    g_nextSoundOwner = next >= kFxSoundOwnerFirst && next < kFxSoundOwnerEnd ? next : kFxSoundOwnerFirst;
}

float fxGeoLifeSpan(float lifeSpan, float jitter) {
    float span = lifeSpan;
    if (jitter > 0) span += fxRandSigned() * jitter;
    // Jitter can push the span to zero or below. It is raised to 0.001 because fxGeoCreate stores
    // exactly 0 for an event that gives no life span. For example, a span of 1 with a jitter draw
    // of -1.5 becomes 0.001 and not -0.5.
    return span <= 0 ? 0.001f : span;
}

// Copies the chosen parts of the parent's transform into m and leaves the others as they are.
// Creation uses it with "Inherit" on an identity matrix, the update with "Update" on the node's
// current one. Flags below the position value or above the full set change nothing.
void fxInheritTransform(int flags, const Mat4 parent, const Vec3 minScale, const Vec3 maxScale, Mat4 m) {
    if (flags < kFxTransformPosition || flags > kFxTransformAll) return;
    Vec3 scale;
    rowLengths(parent, scale);
    for (int i = 0; i < 3; ++i) {
        // The first component switches the whole clamp on: a minimum whose x is 0 is ignored on
        // the three axes. With a minimum of (1,1,1), a parent scale of 0.5 counts as 1.
        if (minScale && minScale[0] != 0) scale[i] = std::max(scale[i], minScale[i]);
        if (maxScale && maxScale[0] != 0) scale[i] = std::min(scale[i], maxScale[i]);
    }
    if (flags & kFxTransformRotation) {
        copyMat3(m, parent);
        // The copied rows carry the parent's scale, so they are brought to unit length here. The
        // scale is then applied below if it was asked for, in its clamped form. Without the
        // rotation flag the scale multiplies the rows m already has.
        normalizeMat3Rows(m);
    }
    if (flags & kFxTransformScale) {
        for (int i = 0; i < 3; ++i) scaleVec3(m[i], scale[i], m[i]);
    }
    if (flags & kFxTransformPosition) copyVec3(m[3], parent[3]);
}

GfxNode* fxGeoGfxNode(const FxGeo* node) {
    // Returns null for a null node, for a node without graphics, and for one whose graphics node
    // was deleted or recycled. Callers use this before following node->gfx, as the stored pointer
    // itself is not reset when the tree drops the node.
    return node && gfxStillThere(node->gfx, node->gfxId, node->gfxGeneration) ? node->gfx : nullptr;
}

// Builds a node in a fixed order: record and handle, start matrix, graphics node, behaviour,
// rotation, velocity, offset, scale, then lighting and physics, which need the final world matrix.
// The node joins the effect's list last. Null comes back without an effect, a record or a handle;
// a missing model, physics body or graphics tree still gives a node.
FxGeo* fxGeoCreate(FxObject* fx, const FxEvent* event, int condition, int eventIndex, const char* name,
                   GfxNode* parent, const Mat4 parentMat, const Mat4 pivot, bool root, const DefTracker* worldObject) {
    if (!fx) return nullptr;
    if (!g_pool) fxGeoInitPool();
    auto* node = static_cast<FxGeo*>(mpAlloc(g_pool));
    if (!node) {
        gfxWarningf(1, "FXGEO: !!Cant alloc fxgeo ");
        return nullptr;
    }
    std::memset(node, 0, sizeof *node);
    // Without a handle the record goes back at once: nothing half made stays in the list.
    node->handle = handleAlloc(node);
    if (!node->handle) {
        mpFree(g_pool, node);
        return nullptr;
    }
    node->fx = fx;
    node->event = event;
    node->condition = condition;
    node->eventIndex = eventIndex;
    std::snprintf(node->name, sizeof node->name, "%s", name ? name : "");
    if (nameIsRoot(node->name)) node->flags |= kFxGeoNameRoot;
    node->soundOwner = fxGeoNextSoundOwner();
    // -1 means no sound has been chosen yet; 0 is a valid index into the event's sounds, so the
    // zero fill would not do.
    node->soundEntry = -1;
    node->parentNode = parent;
    node->followId = -1;
    node->worldMatAge = -1;
    node->root = root ? 1 : 0;
    node->tint[0] = node->tint[1] = node->tint[2] = 255;
    std::memset(node->primary, 255, sizeof node->primary);
    std::memset(node->secondary, 255, sizeof node->secondary);
    std::memcpy(node->primaryTint, kWhite, 3);
    std::memcpy(node->secondaryTint, kWhite, 3);
    if (fx->info) {
        // Copied into the node because the update loosens these limits when the behaviour's own
        // scaling goes past them. The effect's shared info must not change with it.
        copyVec3(node->minScale, fx->info->clampMinScale);
        copyVec3(node->maxScale, fx->info->clampMaxScale);
    }
    if (event && event->type >= kFxEventLocal && event->type <= kFxEventPositOnly)
        Errorf("Invalid fxevent->type in event %s.", event->name ? event->name : "");

    // The start: the pivot, then what "Inherit" takes from the parent. "Update" all hangs the
    // node under its parent; any other non-zero value follows the parent from the top.
    Mat4 parentWorld, start;
    if (parentMat) fxCopyMat4(parentMat, parentWorld);
    else identityMat4(parentWorld);
    identityMat4(start);
    if (event && parentMat) fxInheritTransform(event->inherit, parentWorld, node->minScale, node->maxScale, start);
    if (pivot) mulMat4(pivot, start, start);
    const int update = event ? event->update : kFxTransformAll;
    // Just a full update uses the tree itself to follow the parent. A partial one, such as
    // position alone, stays at the top and copies the wanted parts each frame in fxGeoUpdate,
    // since a tree child would take over the whole transform.
    GfxNode* treeParent = update == kFxTransformAll ? parent : nullptr;
    if (update != kFxTransformAll && update != kFxTransformNone && parent) {
        node->follow = parent;
        // Id and generation are stored next to the pointer, so the update can tell that the parent
        // was deleted or recycled and stop following it.
        node->followId = int(parent->id);
        node->followGeneration = gfxTreeCharacterGeneration();
    }
    node->model = chooseModel(node, parent);
    if (GfxTree* tree = liveTree()) {
        GfxNode* g = gfxTreeAllocNode(tree->pool);
        gfxTreeInsertNode(g, &tree->root, &tree->tail, treeParent);
        fxCopyMat4(start, g->mat);
        if (node->model) {
            g->model = node->model;
            if (node->model->trick) {
                // The graphics node gets its own copy of the model's trick, so its clock and
                // stretch can change without affecting other nodes that use the same model.
                TrickNode* trick = gfxTreeAllocTrickNode(g);
                *trick = *node->model->trick;
                trick->animClock = -1;  // starts on the first update
            }
        }
        // A model on a bone takes the body's scale at that bone, as the skin there is drawn.
        if (fx->info && (fx->info->flags & kFxInheritGeoScale) && node->model && treeParent && treeParent->parent)
            g->flags |= kGfxNodeParentGeoScale;
        node->gfx = g;
        node->gfxId = g->id;
        node->gfxGeneration = gfxTreeCharacterGeneration();
        refreshWorld(node);
    } else if (parentMat && update == kFxTransformAll) {
        mulMat4(start, parentWorld, node->mat);  // no tree: where the parent is now
    } else {
        fxCopyMat4(start, node->mat);
    }
    // Either the graphics node's matrix or node->mat itself. The steps below edit it in place, and
    // node->mat is brought up to date afterwards when there is a graphics node.
    Vec3* local = localMat(node);

    takeBehavior(node, event);
    const Behavior* b = bhvrOf(node);
    jitter(b->spin, b->spinJitter, node->spin);
    if (nonZero(b->pyrRotate) || nonZero(b->pyrRotateJitter)) {
        Vec3 pyr;
        jitter(b->pyrRotate, b->pyrRotateJitter, pyr);
        rotateMat3(pyr, local);
    }
    // A shield sits on the body as the costume placed it: the entity's sequencer, two levels up.
    const EntSeqData* shield = b->useShieldOffset ? shieldRecord(treeParent) : nullptr;
    if (shield && nonZero(shield->shieldOffsets[kShieldRotation])) rotateMat3(shield->shieldOffsets[kShieldRotation], local);
    // A non-zero angle spreads the launch direction at random, but just when the initial velocity
    // has no x or z part. With either of them set, the velocity is taken as it stands and no
    // jitter is added.
    if (b->initialVelocityAngle != 0) {
        copyVec3(node->velocity, b->initialVelocity);
        if (node->velocity[0] == 0 && node->velocity[2] == 0) {
            const float a = b->initialVelocityAngle * kPi / 180.f;
            const float phi = rand01() * 2 * kPi;
            // The cosine falls linearly with the random number, which spreads directions evenly
            // over the sphere's surface. At 90 degrees it runs from 1 to 0, half a sphere around
            // +z; at 180 it runs from 1 to -1, the whole sphere. The clamp keeps larger angles
            // from giving the root a negative input.
            const float cosT = std::clamp(1 - 2 * a * rand01() / kPi, -1.f, 1.f);
            const float sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
            // The y component of the initial velocity serves as the speed; the direction comes
            // from the two random angles.
            const float speed = b->initialVelocity[1];
            setVec3(node->velocity, speed * sinT * std::sin(phi), speed * sinT * std::cos(phi), speed * cosT);
        }
    } else {
        jitter(b->initialVelocity, b->initialVelocityJitter, node->velocity);
    }
    Vec3 offset;
    jitter(b->positionOffset, b->startJitter, offset);
    if (shield) addVec3(offset, shield->shieldOffsets[kShieldPosition], offset);
    // Offset and velocity are turned by the parent's rotation when the event asks for both bits.
    // The rows are normalised first so that the parent's scale does not stretch them.
    if (event && (event->inherit & kFxTransformRotation) && (event->inherit & 8)) {
        Mat3 rot;
        copyMat3(rot, parentWorld);
        normalizeMat3Rows(rot);
        Vec3 v;
        mulVecMat3(rot, offset, v);
        copyVec3(offset, v);
        mulVecMat3(rot, node->velocity, v);
        copyVec3(node->velocity, v);
    }
    // The offset is in the node's own frame, as a child's position is.
    Vec3 moved;
    // Uses the matrix before the behaviour's scale is applied below, so that scale does not
    // enlarge the offset.
    mulVecMat3(local, offset, moved);
    addVec3(local[3], moved, local[3]);
    for (int i = 0; i < 3; ++i) {
        float s = b->scale[i];
        // The clamp order lets the maximum win if the two limits contradict each other. As in
        // fxInheritTransform, the x component of each limit decides whether it applies at all.
        if (node->minScale[0] != 0) s = std::max(s, node->minScale[i]);
        if (node->maxScale[0] != 0) s = std::min(s, node->maxScale[i]);
        node->scale[i] = s;
        scaleVec3(local[i], s, local[i]);
    }
    node->scaling = nonZero(b->scaleTime) ? 1 : 0;
    // Has to come after the last edit of the local matrix and before lighting and physics, since
    // both read the world matrix.
    if (node->gfx) refreshWorld(node);
    if (worldObject && node->model && (node->model->flags & kModelVertexLit)) lightVertices(node, worldObject);
    setUpPhysics(node, b);
    if (event) {
        // Zero is kept as the mark of an event without a life span; the floor in fxGeoLifeSpan
        // stops jitter from producing it by accident.
        node->lifeSpan = event->lifeSpan != 0 ? fxGeoLifeSpan(event->lifeSpan, event->lifeSpanJitter) : 0;
        if (event->cameraSpace) node->mode |= kFxGeoCameraSpace;
    }
    // New nodes go to the front, so the list runs from newest to oldest. fxGeoFind depends on this
    // order to pick the oldest node of a name.
    node->next = fx->nodes;
    if (fx->nodes) fx->nodes->prev = node;
    fx->nodes = node;
    ++fx->nodeCount;
    ++g_live;
    return node;
}

// Starts the event's particle systems on this node and returns 1 unless one of them could not be
// created. A line left out because of the power range is not a failure, and a failed line does not
// stop the ones after it.
int fxGeoCreateParticles(FxGeo* node, const FxParams* params, int power, float particleScale) {
    if (!node || !node->event) return 1;
    const FxEvent* ev = node->event;
    const int lines = eaSize(&ev->parts);
    if (lines > kFxGeoMaxParticles) {
        const std::string file = std::string("FX/") + (node->fx && node->fx->info && node->fx->info->name ? node->fx->info->name : "");
        ErrorFilenamef(file.c_str(), "Error: too many particle systems, can have at most %d, found %d",
                       kFxGeoMaxParticles, lines);
    }
    int ok = 1;
    for (int i = 0; i < std::min(lines, kFxGeoMaxParticles); ++i) {
        const FxLine* line = ev->parts[i];
        const int tokens = eaSize(&line->tokens);
        if (tokens < 1) continue;
        if (tokens >= 2) {
            // The second and third tokens give an inclusive power range, and the upper end is 10
            // when missing. A line with "3 5" runs at powers 3, 4 and 5; one with just "3" runs
            // from 3 to 10.
            const int lo = std::atoi(line->tokens[1]);
            const int hi = tokens >= 3 ? std::atoi(line->tokens[2]) : 10;
            if (power < lo || power > hi) continue;
        }
        int id = 0;
        void* sys = VTR_HOOK_INSTALLED(g_hooks, partCreate)
                        ? g_hooks.partCreate(line->tokens[0], node->handle, params ? params->particlePlacement : 0, power,
                                             params ? params->showWhenTouched : 0, particleScale, &id)
                        : nullptr;
        if (!sys) {
            ok = 0;
            continue;
        }
        // Slots are filled by the running count and not by line number, so skipped lines leave no
        // gaps and releaseParticles can walk from 0 to particleCount.
        node->particles[node->particleCount] = sys;
        node->particleIds[node->particleCount] = id;
        ++node->particleCount;
    }
    if (params) fxGeoRetintParticles(params, node, node->fx ? node->fx->info : nullptr);
    return ok;
}

// Starts a soft end: the child effect is soft-deleted, particles stop emitting through the hook,
// and the state turns to dying so that fxGeoUpdate fades the node out. The record stays in the
// list until fxGeoDestroy. Calling it again returns 1 and does nothing.
int fxGeoKill(FxGeo* node) {
    if (!node) return 0;
    if (node->gfx && !fxGeoGfxNode(node)) {
        Errorf("GEO: Bad node for %s", node->name);
        return 0;
    }
    if (node->state != kFxGeoAlive) return 1;
    if (node->childFx) fxDeleteSoft(node->childFx);
    node->childFx = 0;
    for (int i = 0; i < node->particleCount; ++i) {
        void* sys = node->particles[i];
        if (sys && VTR_CALL_HOOK(g_hooks, partValid, sys, node->particleIds[i]) && VTR_HOOK_INSTALLED(g_hooks, partStop))
            g_hooks.partStop(sys);
    }
    node->state = kFxGeoDying;
    return 1;
}

namespace {

// A physics node of a debris kind leaves its body and graphics node behind as a debris piece,
// moved to the top of the character tree where the body's pose places it.
void adoptAsDebris(FxGeo* node) {
    if (fxDebrisLimit() <= 0 || !node->physicsBody || !physicsActive() || !node->bhvr ||
        node->bhvr->physDebris == kFxPhysDebrisNone)
        return;
    GfxNode* g = fxGeoGfxNode(node);
    if (!g) return;
    Mat4 world;
    // Read while the node still hangs under its parent, because unlinking changes what its local
    // matrix means. Writing the world matrix back as the local one keeps the piece where it was
    // seen.
    gfxTreeFindWorldSpaceMat(g, world);
    GfxTree* tree = gfxTreeCharacters();
    gfxTreeUnlinkNode(g, &tree->root, &tree->tail);
    gfxTreeInsertNode(g, &tree->root, &tree->tail, nullptr);
    copyMat3(g->mat, world);
    copyVec3(g->mat[3], world[3]);
    // On success the debris list holds both the body and the graphics node. Clearing the two
    // fields below stops fxGeoDestroy from releasing the body or deleting the graphics node. If
    // the piece is refused, the node keeps both and destruction removes them as usual.
    if (!fxDebrisAdopt(g, g->id, node->physicsBody, node->scale, node->fx ? node->fx->handle : 0)) return;
    node->physicsBody = 0;
    node->gfx = nullptr;
}

}  // namespace

// Frees what the node holds, then unlinks and frees the record itself. The hard flag is passed on
// to the child effect and to the particles. A null node, a missing pool or a handle that no longer
// resolves to this node makes the call do nothing.
void fxGeoDestroy(FxGeo* node, bool hard) {
    if (!node || !g_pool || fxGeoFromHandle(node->handle) != node) return;
    FxObject* fx = node->fx;
    // Must come before the bodies are released and the graphics node is deleted, since debris
    // takes over exactly these two.
    adoptAsDebris(node);
    if (VTR_HOOK_INSTALLED(g_phys, release) && physicsActive()) {
        if (node->physicsBody) g_phys.release(int(node->physicsBody));
        if (node->forceBody) g_phys.release(int(node->forceBody));
    }
    if (fx && nocase::equal(node->name, "Prime")) fx->triggers |= kFxTrigPrimeDied;
    if (node->childFx) fxDelete(node->childFx, hard);
    releaseWorldGroup(node);
    // Looked up by handle, so a sequencer that was already freed elsewhere is not freed twice. It
    // goes before the graphics node on which it was created.
    if (auto* inst = static_cast<SeqInst*>(seqHandleLookup(node->seqHandle))) seqFreeInst(inst);
    node->seqHandle = 0;
    // The graphics node goes with everything hung below it.
    if (GfxNode* g = fxGeoGfxNode(node)) gfxTreeDelete(g);
    node->gfx = nullptr;
    if (gfxStillThere(node->splatNode, node->splatId, node->splatGeneration)) gfxTreeDelete(node->splatNode);
    node->splatNode = nullptr;
    releaseParticles(node, hard);
    capeInstFree(node->cape);
    node->cape = nullptr;
    if (GfxNode* g = fxGeoGfxNode(node); g && g->vertexColors == node->vertexColors) g->vertexColors = nullptr;
    std::free(node->vertexColors);
    node->vertexColors = nullptr;
    // A behaviour without this flag is shared with other nodes or is the built-in default, and
    // must stay.
    if (node->flags & kFxGeoOwnsBhvr) fxBhvrFreeCopy(node->bhvr);
    node->bhvr = nullptr;
    // Without a predecessor the node should be the head of the effect's list, and the head moves
    // to the next node. The links are mended before the record returns to the pool, as they are
    // read from it.
    if (node->prev) node->prev->next = node->next;
    else if (fx && fx->nodes == node) fx->nodes = node->next;
    if (node->next) node->next->prev = node->prev;
    if (fx) --fx->nodeCount;
    handleFree(node->handle, node);
    mpFree(g_pool, node);
    --g_live;
}

// Maps a node name to the trigger raised when its magnet target is reached. The comparison ignores
// case and takes the whole name; names outside the table, and null, give 0, which changes nothing
// when combined into the triggers.
uint32_t fxGeoPrimeArrivalBit(const char* name) {
    struct Bit {
        const char* name;
        uint32_t bit;
    };
    static constexpr Bit kBits[] = {
        {"Prime", kFxTrigPrimeHit},    {"Prime1", kFxTrigPrime1Hit}, {"Prime2", kFxTrigPrime2Hit},
        {"Prime3", kFxTrigPrime3Hit},  {"Prime4", kFxTrigPrime4Hit}, {"Prime5", kFxTrigPrime5Hit},
        {"Prime6", kFxTrigPrime6Hit},  {"Prime7", kFxTrigPrime7Hit}, {"Prime8", kFxTrigPrime8Hit},
        {"Prime9", kFxTrigPrime9Hit},  {"Prime10", kFxTrigPrime10Hit},
    };
    if (!name) return 0;
    for (const Bit& b : kBits) {
        if (nocase::equal(name, b.name)) return b.bit;
    }
    return 0;
}

void fxGeoFirstFrame(FxGeo* node) {
    // Works just while the age is still 0, so it has to run before the first update that advances
    // time. A later call leaves the targets as they are.
    if (!node || !node->event || node->age != 0) return;
    const FxEvent* ev = node->event;
    // Turns a node name into a handle within the same effect, with empty and "0" meaning none.
    // Storing handles lets the update notice that a target has been destroyed. A name whose node
    // does not exist yet gives 0 and is not looked up again here.
    const auto target = [&](const char* name) -> uint32_t {
        if (!name || !*name || std::strcmp(name, "0") == 0) return 0;
        const FxGeo* found = fxGeoFind(node->fx, name);
        return found ? found->handle : 0;
    };
    node->magnet = target(ev->magnet);
    if (ev->lookAt && nocase::equal(ev->lookAt, "Camera")) node->mode |= kFxGeoLookAtCamera;
    else node->lookAt = target(ev->lookAt);
    node->pMagnet = target(ev->pMagnet);
    node->pOther = target(ev->pOther);
}

// Advances the node by one frame and returns whether it is still to be kept visible. The order
// matters: alpha first, then motion, scaling, magnet and look-at, then camera space, which
// overrides the earlier placement, and finally the collision test on the finished position. The
// world matrix is refreshed at the end for nodes that read it.
bool fxGeoUpdate(FxGeo* node, uint32_t* triggers, int alpha, float timeScale) {
    if (!node) return false;
    if (node->gfx && !fxGeoGfxNode(node)) {
        Errorf("GEO: Bad node for %s", node->name);
        return false;
    }
    const Behavior* b = bhvrOf(node);
    const float dt = frameTimeStep * timeScale;
    Vec3* m = localMat(node);
    // Kept in the local matrix's space before anything moves. The magnet's arrival test and the
    // collision line both start from here.
    copyVec3(node->lastPos, m[3]);
    refreshWorld(node);
    fxCopyMat4(node->mat, node->prevMat);
    const bool firstFrame = node->age == 0;
    // Done after the world matrix is refreshed and before the age moves, because the distance to
    // the camera needs the former and the first-frame test needs age 0.
    if (firstFrame && (b->shake != 0 || b->blur != 0)) fxGeoShakeAndBlur(node);
    node->age += dt;

    // Fades: the clocks run at alpha per time unit, the alpha follows clock / length.
    const bool debrisBody = b->physDebris && node->physicsBody;
    if (node->state == kFxGeoDying && !debrisBody) {
        node->fadeOutClock += b->fadeOutRate * dt;
        // With a length of 10 and a rate of 1, five time units give half of 255, stored as 127.
        // The result is capped at the behaviour's alpha, so a node with alpha 100 keeps it until
        // about 61 percent of the length has passed.
        const float a = (1 - node->fadeOutClock / b->fadeOutLength) * 255.f;
        node->alpha = uint8_t(std::clamp(a, 0.f, float(b->alpha)));
    } else if (node->state != kFxGeoDying && node->alpha < b->alpha) {
        node->fadeInClock += b->fadeInRate * dt;
        const float a = node->fadeInClock / b->fadeInLength * 255.f;
        // The lower bound is 1 and not 0: the function returns false for alpha 0, which would
        // report a node that is just starting to fade in as finished.
        node->alpha = uint8_t(std::clamp(a, 1.f, float(b->alpha)));
    }

    // The weaker of the node's own fade and the caller's alpha is drawn. node->alpha itself stays
    // untouched, so the caller's value does not disturb the fade or the return value.
    node->drawAlpha = uint8_t(std::min(int(node->alpha), std::clamp(alpha, 0, 255)));
    if (node->gfx) {
        gfxTreeSetAlpha(node->gfx, node->drawAlpha, true);
        // Uses the age before this frame's step, so the first frame shows the start of the colour
        // path.
        if (node->gfx->model) fxGeoApplyModelTint(node, node->age - dt);
    }
    if (node->seqHandle) fxGeoApplySeqTint(node, node->age - dt);

    const bool stuck = node->mode == kFxGeoStuck;
    if (!stuck) {
        Mat4 pose;
        const bool body = node->physicsBody && VTR_HOOK_INSTALLED(g_phys, bodyState) &&
                          g_phys.bodyState(int(node->physicsBody), pose, node->velocity, node->angVelocity);
        if (body) {
            Vec3 lengths;
            // The body's pose replaces the whole matrix, so the scale is measured before and put
            // back after. Velocity and angular velocity were written straight into the node by the
            // hook.
            rowLengths(m, lengths);
            fxCopyMat4(pose, m);
            setRowLengths(m, lengths);
        } else {
            // A body whose actor went is forgotten; without running physics nothing can be asked.
            if (physicsActive()) node->physicsBody = 0;
            // Gravity changes the velocity before the position is moved with it. Drag removes a
            // share in proportion to the speed: 0.1 over one time unit takes a tenth.
            node->velocity[1] -= b->gravity * dt;
            if (b->drag != 0) {
                for (int i = 0; i < 3; ++i) node->velocity[i] -= node->velocity[i] * b->drag * dt;
            }
            for (int i = 0; i < 3; ++i) m[3][i] += node->velocity[i] * dt;
        }
        const FxEvent* ev = node->event;
        if (ev && ev->update && gfxStillThere(node->follow, uint32_t(node->followId), node->followGeneration)) {
            Mat4 followWorld;
            // Overwrites the followed parts after the node's own motion, so a node that updates
            // position keeps no drift from its velocity, while parts not named in "Update" keep
            // theirs.
            gfxTreeFindWorldSpaceMat(node->follow, followWorld);
            fxInheritTransform(ev->update, followWorld, node->minScale, node->maxScale, m);
        }
        // A root stays where the effect's root is, whatever its tree parent does.
        if ((node->flags & kFxGeoNameRoot) && node->gfx && node->gfx->parent) fxInvertRigidMat4(node->gfx->parent->mat, m);
        if (!body) {
            copyVec3(node->angVelocity, node->spin);
            Vec3 step;
            scaleVec3(node->spin, dt, step);
            if (nonZero(step)) {
                // Turning in small steps would let rounding change the row lengths over time, so
                // the scale is measured and restored around the rotation.
                Vec3 lengths;
                rowLengths(m, lengths);
                rotateMat3(step, m);
                setRowLengths(m, lengths);
            }
            // The total is kept apart from the matrix because faceTowards rebuilds the rotation
            // and needs the whole spin so far.
            addVec3(node->rotation, step, node->rotation);
        }
    }

    if (b->physForceType != 0 && physicsActive()) {
        refreshWorld(node);
        if (b->physForceType == kFxForceDrag) {
            dragForce(node, b);
        } else {
            // The push grows with the node's speed up to "PhysForceSpeedScaleMax".
            float ratio = 1;
            if (b->physForceSpeedScaleMax != 0) {
                const float moved = distance3(node->mat[3], node->prevMat[3]);
                // Speed is distance per 30 time units, measured from the matrix saved at the start
                // of this update. Moving 1 unit in a step of 1 gives 30; with a maximum of 60 the
                // push is at half power. A step of 0 counts as no speed and avoids the division.
                const float speed = frameTimeStep != 0 ? moved / (frameTimeStep / 30.f) : 0.f;
                ratio = std::clamp(speed / b->physForceSpeedScaleMax, 0.f, 1.f);
            }
            fxDebrisApplyForce(node->mat[3], b->physForceRadius, b->physForcePower * ratio, b->physForcePowerJitter,
                               b->physForceCentripetal, b->physForceType, &node->mat);
        }
    }

    if (node->scaling) {
        int finished = 0;
        Vec3 scale;
        for (int i = 0; i < 3; ++i) {
            // An axis without a scale time takes t = 1 and so stands at its end scale at once.
            // Otherwise it runs linearly: from 1 to 3 over 10 units, age 5 gives t = 0.5 and a
            // scale of 2.
            float t = b->scaleTime[i] != 0 ? node->age / b->scaleTime[i] : 1.f;
            if (t > 1) {
                ++finished;
                t = 1;
            }
            scale[i] = b->scale[i] + t * (b->endScale[i] - b->scale[i]);
            // The behaviour's own scaling wins over the clamps: they give way to it.
            if (node->minScale[0] != 0 && node->minScale[i] > scale[i]) node->minScale[i] = scale[i];
            if (node->maxScale[0] != 0 && node->maxScale[i] < scale[i]) node->maxScale[i] = scale[i];
        }
        // Sets absolute lengths and does not multiply, so repeating it each frame does not build
        // up. It comes before the magnet and look-at steps, which use node->scale.
        setRowLengths(m, scale);
        copyVec3(node->scale, scale);
        if (finished == 3) node->scaling = 0;
    }

    const Vec3* magnetMat = node->magnet ? fxGeoGetWorldMat(node->magnet) : nullptr;
    // A target that was destroyed clears the handle, and the node goes on by its ordinary motion.
    if (!magnetMat) node->magnet = 0;
    if (!firstFrame && !stuck && magnetMat) {
        Vec3 target;
        toParentSpace(node, magnetMat[3], target);
        // Once arrived, the node is pinned to the target each frame and follows it, without
        // turning or raising the trigger again.
        if (node->flags & kFxGeoArrived) {
            copyVec3(m[3], target);
        } else {
            Vec3 dir;
            subVec3(target, m[3], dir);
            faceTowards(node, m, dir, node->scale);
            Vec3 forward;
            copyVec3(forward, m[2]);
            normalVec3(forward);
            // The node turns to the target first and then moves along its own forward axis by
            // "trackRate" per time unit. The axis is normalised because it carries the z scale,
            // which would otherwise change the speed.
            for (int i = 0; i < 3; ++i) m[3][i] += forward[i] * b->trackRate * dt;
            const float before = target[0] - node->lastPos[0];
            const float after = target[0] - m[3][0];
            const bool passed = (before > 0 && after <= 0) || (before < 0 && after >= 0);
            if (distance3Squared(m[3], target) <= 0.000001f || passed) {
                node->flags |= kFxGeoArrived;
                copyVec3(m[3], target);
                if (triggers) *triggers |= fxGeoPrimeArrivalBit(node->name);
            }
        }
    }

    const Vec3* lookAtMat = node->lookAt ? fxGeoGetWorldMat(node->lookAt) : nullptr;
    if (!lookAtMat) node->lookAt = 0;
    // Skipped after arrival, where the direction to the target may have no length left, and for
    // stuck nodes. A named target takes precedence over the camera.
    if (!(node->flags & kFxGeoArrived) && !stuck && (lookAtMat || (node->mode & kFxGeoLookAtCamera))) {
        Vec3 world;
        Mat4 cam;
        bool have = false;
        if (lookAtMat) {
            copyVec3(world, lookAtMat[3]);
            have = true;
        } else if (VTR_CALL_HOOK(g_hooks, cameraMat, cam)) {
            copyVec3(world, cam[3]);
            have = true;
        }
        if (have) {
            Vec3 target, dir, scale;
            toParentSpace(node, world, target);
            subVec3(target, m[3], dir);
            copyVec3(scale, node->scale);
            // The z scale is multiplied by the distance, so a beam model one unit long reaches its
            // target: scale 1 at distance 12 gives length 12. node->scale is not changed, so the
            // next frame starts from the plain scale again.
            if (b->stretch >= 1) scale[2] *= lengthVec3(dir);
            faceTowards(node, m, dir, scale);
            if (b->stretch == kFxStretchTrick && node->gfx) {
                TrickNode* trick = gfxTreeAllocTrickNode(node->gfx);
                trick->stretchLength = scale[2];
                trick->flags2 |= kTrickDerivedStretch;
            }
        }
    }

    // The texture-scroll animation of the node's own trick runs on its own clock.
    if (node->gfx && node->gfx->model && node->gfx->model->trick &&
        (node->gfx->model->trick->flags2 & kTrickDerivedStAnim) && node->gfx->trickNode) {
        TrickNode* trick = node->gfx->trickNode;
        // The clock starts at -1, so the first update sets it to 0 and later ones add the frame's
        // step. The animation thus begins at its start and not one step in. timeScale is not
        // applied here.
        if (trick->animClock < 0) trick->animClock = 0;
        else trick->animClock += frameTimeStep;
    }

    if ((node->mode & kFxGeoCameraSpace) && !stuck) {
        Mat4 cam;
        if (VTR_CALL_HOOK(g_hooks, cameraMat, cam)) {
            Vec3 lengths;
            rowLengths(m, lengths);
            // Takes the camera's rotation but keeps the node's own scale, then places the node at
            // the fixed offset. This replaces the position and rotation worked out by the steps
            // above.
            copyMat3(m, cam);
            setRowLengths(m, lengths);
            Vec3 back;
            mulVecMat3(cam, kCameraSpaceOffset, back);
            subVec3(cam[3], back, m[3]);
        }
    }

    if (b->collides && !stuck && VTR_HOOK_INSTALLED(g_hooks, lineHit)) {
        Vec3 hit;
        // Tests the line from the frame's start to the final position, so a fast node does not
        // pass through a surface between frames. The node is put 0.01 above the hit point.
        if (g_hooks.lineHit(node->lastPos, m[3], hit)) {
            copyVec3(m[3], hit);
            m[3][1] += 0.01f;
            // Replaces the whole mode and does not add a bit, so look-at-camera and camera space
            // end as well. Later updates skip motion, magnet, look-at and further collision tests,
            // while fades and scaling go on.
            node->mode = kFxGeoStuck;
        }
    }

    if (triggers && nocase::equal(node->name, "Prime") && node->scale[2] >= b->endScale[2]) *triggers |= kFxTrigPrimeBeamHit;
    if (node->gfx) node->gfx->flags |= kFxGfxNodeUpdated;
    refreshWorld(node);

    // Debris does not fade: its fade-out was skipped above, so the dying node reports false at
    // once with its alpha intact. fxGeoDestroy can then hand the body and model over as a debris
    // piece.
    if (b->physDebris && node->physicsBody && node->state == kFxGeoDying) return false;
    if (node->alpha == 0 && node->state == kFxGeoDying) node->state = kFxGeoDead;
    return node->alpha != 0;
}

// Returns a pointer into the node's record, so it must not be kept past the node's destruction.
// The matrix is recomputed when the age has moved on since the last refresh; an unknown handle
// gives null.
const Vec3* fxGeoGetWorldMat(uint32_t handle) {
    FxGeo* node = fxGeoFromHandle(handle);
    if (!node) return nullptr;
    if (node->worldMatAge != node->age && fxGeoGfxNode(node)) refreshWorld(node);
    return node->mat;
}

void fxGeoSetTints(FxGeo* node, const FxParams* params) {
    if (!node || !params) return;
    const bool own = (params->flags & kFxParamUseTints) != 0;
    // kFxParamUseTints makes both sequencer tints white, as does a missing colour. The flag set
    // below marks the tint as pending until fxGeoApplySeqTint has run.
    std::memcpy(node->primaryTint, params->tintCount > 0 && !own ? params->tints[0] : kWhite, 3);
    std::memcpy(node->secondaryTint, params->tintCount >= 2 && !own ? params->tints[1] : kWhite, 3);
    node->flags |= kFxGeoTintPending;
}

void fxGeoApplyModelTint(FxGeo* node, float t) {
    if (!node || !node->gfx) return;
    uint8_t c1[4], c2[4];
    baseColours(node, t, c1, c2);
    std::memcpy(node->gfx->rgb1, c1, 4);
    std::memcpy(node->gfx->rgb2, c2, 4);
    node->gfx->flags |= kFxGfxNodeTinted;
}

void fxGeoApplySeqTint(FxGeo* node, float t) {
    SeqInst* inst = node ? static_cast<SeqInst*>(seqHandleLookup(node->seqHandle)) : nullptr;
    if (!inst) return;
    uint8_t c1[4], c2[4];
    baseColours(node, t, c1, c2);
    for (int i = 0; i < 3; ++i) {
        // The added 1 makes 255 neutral: a tint of 200 over 255 stays 200, and 128 over 127 gives
        // 64. The fourth byte is left at 255.
        c1[i] = uint8_t(node->primaryTint[i] * (c1[i] + 1) / 256);
        c2[i] = uint8_t(node->secondaryTint[i] * (c2[i] + 1) / 256);
    }
    // The root pointer is used just when its id still matches, as the graphics node may have been
    // replaced. The bone colours and the separate models below the root both take the tint, so the
    // skin and attached parts agree.
    if (inst->gfxRoot && inst->gfxRoot->id == inst->gfxRootId) {
        for (int b = 0; b < kBoneCount; ++b) {
            std::memcpy(inst->boneColors[0][b], c1, 4);
            std::memcpy(inst->boneColors[1][b], c2, 4);
        }
        tintSeqModels(inst->gfxRoot->child, inst->handle, c1, c2);
    }
    node->flags &= uint8_t(~kFxGeoTintPending);
}

void fxGeoCreateCape(FxGeo* node, uint32_t originSeq, const FxParams* params) {
    const FxEvent* ev = node ? node->event : nullptr;
    const int lines = ev ? eaSize(&ev->capes) : 0;
    // One cape per node: a second call keeps the existing one, so the random choice is made once.
    if (lines < 1 || node->cape) return;
    const FxLine* line = ev->capes[fxRand15() % lines];
    if (eaSize(&line->tokens) < 1) return;
    FxCapeInst* cape = capeInstCreate();
    if (!cape) return;
    capeInit(line->tokens[0], cape, static_cast<SeqInst*>(seqHandleLookup(originSeq)), params);
    node->cape = cape;
}

void fxGeoUpdateCape(FxGeo* node, uint32_t originSeq) {
    FxCapeInst* cape = node ? node->cape : nullptr;
    if (!cape) return;
    SeqInst* origin = static_cast<SeqInst*>(seqHandleLookup(originSeq));
    if (origin && !origin->gfxRoot) origin = nullptr;
    // The cape data was reloaded since this one was built, so it is rebuilt and the simulation
    // waits for the next call.
    if (cape->generation != fxCapeGeneration()) {
        capeRebuild(cape, origin, node->fx ? &node->fx->params : nullptr);
        return;
    }
    // The owner: the origin's skeleton, or for a flag the node itself.
    const GfxNode* ownerRoot = origin ? origin->gfxRoot : cape->kind == kCapeKindFlag ? fxGeoGfxNode(node) : nullptr;
    if (!ownerRoot || !capeNodeValid(cape)) return;
    if (ownerRoot->flags & kGfxNodeHidden) {
        // Resetting while the owner is hidden keeps the cloth from reappearing with motion left
        // over from an earlier place.
        clothNodeReset(cape->node);
        return;
    }
    Mat4 owner;
    gfxTreeFindWorldSpaceMat(ownerRoot, owner);
    Vec3 view;
    mulVecMat4(cam_info.viewMat, owner[3], view);
    const float distance = lengthVec3(view);
    const ClothWindInfo* wind = cape->info ? cape->info->windInfo : nullptr;
    // Shared work buffers that grow to the largest harness seen and are never shrunk. Their
    // contents last just for one call, so this function must not run twice at the same time.
    static std::vector<float> hookStore, normalStore;
    const int room = cape->harnessModel ? std::max(cape->harnessModel->vertexCount, 0) : 0;
    if (hookStore.size() < 3 * std::size_t(room)) {
        hookStore.resize(3 * std::size_t(room));
        normalStore.resize(3 * std::size_t(room));
    }
    Vec3* hooks = reinterpret_cast<Vec3*>(hookStore.data());
    Vec3* normals = reinterpret_cast<Vec3*>(normalStore.data());
    if (cape->kind == kCapeKindCape) {
        if (!origin || capeSkinHarness(cape, origin, hooks, normals, room) <= 0) return;
        clothNodeUpdate(origin, cape->node, owner, distance, hooks, normals, owner[3], wind);
    } else if (cape->kind == kCapeKindFlag) {
        // A flag has no skeleton to skin its hooks, so its harness points are moved to world space
        // by the owner's matrix. A cape gets its points already posed from capeSkinHarness.
        const int n = capeHarnessVertices(cape, hooks, room);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) {
            Vec3 at;
            mulVecMat4(owner, hooks[i], at);
            copyVec3(hooks[i], at);
        }
        const Vec3 zero = {0, 0, 0};
        clothNodeUpdate(origin, cape->node, owner, distance, hooks, nullptr, zero, wind);
        copyVec3(cape->node->mat[3], owner[3]);
    } else {
        clothNodeUpdateLegacy(origin, cape->node, owner, distance);
    }
}

int fxGeoCreateChildFx(const FxParams* params, FxGeo* node, const char* name, uint32_t seq1, uint32_t seq2) {
    // An empty name or "0" means that no child is wanted, which counts as success. A return of 0
    // is left for a missing effect.
    if (!node || !name || !*name || std::strcmp(name, "0") == 0) return 1;
    FxParams p;
    fxInitFxParams(&p);
    // Key 0 ties the child to this node's graphics node and so makes it move along; with a fixed
    // matrix it stays where the node is now. Key 1 carries the second sequencer as the target.
    p.keys[0].node = fxGeoGfxNode(node);
    p.keys[0].seq = static_cast<SeqInst*>(seqHandleLookup(seq1));
    if (!p.keys[0].node) fxCopyMat4(node->mat, p.keys[0].matrix);  // no tree: where the node is
    p.keys[1].node = nullptr;
    p.keys[1].seq = static_cast<SeqInst*>(seqHandleLookup(seq2));
    p.keyCount = 2;
    p.targetSeqHandle = seq2;
    if (params) {
        if (params->tintCount > 0) {
            std::memcpy(p.tints, params->tints, sizeof p.tints);
            p.tintCount = params->tintCount;
        }
        // Just this one flag is passed on, so the parent's other flags do not reach the child.
        p.flags |= params->flags & kFxParamUseTints;
        p.power = params->power;
    }
    node->childFx = fxCreate(&p, name);
    if (!node->childFx) {
        Errorf("FXGEO: Failed to alloc a child fx %s", name);
        return 0;
    }
    return 1;
}

void fxGeoUpdateSplat(FxGeo* node, int alpha) {
    const FxEvent* ev = node ? node->event : nullptr;
    if (!ev || eaSize(&ev->splats) < 1 || !liveTree()) return;
    const FxSplat* first = ev->splats[0];
    const Behavior* b = bhvrOf(node);
    // Made on the first call, and again after the character tree was rebuilt or the node was
    // deleted. The generation is stored at once so the next call recognises it.
    if (!gfxStillThere(node->splatNode, node->splatId, node->splatGeneration)) {
        node->splatNode = splatCreateNode(first->texture2, &node->splatId, first->texture1,
                                          b->splatFalloffType == kSplatFalloffTwoLayers);
        node->splatGeneration = gfxTreeCharacterGeneration();
    }
    GfxNode* g = node->splatNode;
    if (!g) return;
    const Vec3* world = fxGeoGetWorldMat(node->handle);
    SplatParams p{};
    // The box is sized for the larger of start and end scale, so a growing or shrinking splat
    // keeps the same projected area. The current scale goes into the texture coordinates below.
    // Scale 2 growing to 4 gives a half size of 2.
    p.halfX = std::max(b->scale[0], b->endScale[0]) * 0.5f;
    p.halfY = std::max(b->scale[1], b->endScale[1]) * 0.5f;
    p.halfZ = std::max(b->scale[2], b->endScale[2]) * 0.5f;
    copyVec3(p.pos, world[3]);
    // Lifts the start of the downward projection by a share of the half height: a set-back of 0.5
    // with a half height of 2 raises it by 1.
    p.pos[1] += b->splatSetBack * p.halfY;
    setVec3(p.dir, 0, -1, 0);
    fxCopyMat4(world, p.mat);
    uint8_t colour[4];
    const uint8_t tints[2][3] = {{node->primary[0], node->primary[1], node->primary[2]},
                                 {node->secondary[0], node->secondary[1], node->secondary[2]}};
    fxColorPathAt(&b->path, tints, node->age, colour);
    std::memcpy(p.rgb, colour, 3);
    p.alpha = uint8_t(std::clamp(alpha, 0, 255));
    p.flags = uint32_t(b->splatFlags);
    p.stAnim = eaSize(&b->stAnims) > 0 ? b->stAnims[0] : nullptr;
    p.falloff = b->splatFalloffType;
    p.normalFade = b->splatNormalFade;
    p.fadeCenter = b->splatFadeCenter;
    p.node = g;
    const auto* laid = static_cast<const Splat*>(g->splat);
    // The splat is laid again when there is none yet, when it moved more than about 0.032 units
    // (0.001 squared distance), or when a half size changed by more than 0.001. The texture
    // coordinates are refreshed in each case.
    const bool changed = !laid || distance3Squared(p.pos, laid->lastPos) > 0.001f ||
                         std::fabs(p.halfX - laid->halfX) > 0.001f || std::fabs(p.halfY - laid->halfY) > 0.001f ||
                         std::fabs(p.halfZ - laid->halfZ) > 0.001f;
    if (changed) splatUpdate(&p);
    splatUpdateTexCoords(&p, node->scale[0], node->scale[2]);
}

int fxGeoShakeAndBlur(FxGeo* node) {
    if (!node) return 0;
    const Behavior* b = bhvrOf(node);
    const CamCutScene& cut = camCutScene();
    const float* from = cut.active ? cut.current[3] : cam_info.base[3];
    const float d2 = distance3Squared(node->mat[3], from);
    int started = 0;
    const float shakeR2 = b->shakeRadius * b->shakeRadius;
    if (d2 < shakeR2) {
        // The strength falls with the square of the distance: at half the radius three quarters
        // remain, at the edge nothing. A radius of 0 fails the test above, so there is no division
        // by zero.
        const float shake = (shakeR2 - d2) / shakeR2 * b->shake;
        const OptionServices& options = svcOptions();
        if (!(VTR_CALL_HOOK(options, get, kOptionDisableCameraShake))) {
            if (shake > 0.05f) {
                g_cameraShake = shake;
                g_gameVars.cameraShakeFalloff = b->shakeFallOff;
                started = 1;
            }
        }
    }
    const float blurR2 = b->blurRadius * b->blurRadius;
    if (d2 < blurR2) {
        const float blur = (blurR2 - d2) / blurR2 * b->blur;
        if (blur > 0.05f) {
            // Blur keeps the stronger of the running and the new value, while a new shake replaces
            // the old one. Values of 0.05 or less are too weak to start either.
            g_gameVars.cameraBlur = std::max(g_gameVars.cameraBlur, blur);
            g_gameVars.cameraBlurFalloff = std::max(g_gameVars.cameraBlurFalloff, b->blurFallOff);
            started = 1;
        }
    }
    return started;
}

FxGeo* fxGeoFind(FxObject* fx, const char* name) {
    if (!fx || !name) return nullptr;
    FxGeo* found = nullptr;
    // The list runs newest first, so the whole of it is walked and the last match kept. Dead nodes
    // are passed over, dying ones still count.
    for (FxGeo* n = fx->nodes; n; n = n->next) {
        if (n->state != kFxGeoDead && nocase::equal(n->name, name)) found = n;  // the oldest wins
    }
    return found;
}

FxGeo* fxGeoFromHandle(uint32_t handle) { return static_cast<FxGeo*>(handleResolve(handle)); }

int fxGeoPickSound(const FxEvent* event) {
    const int n = event ? eaSize(&event->sounds) : 0;
    if (n <= 0) return -1;
    std::vector<int>& recent = g_recentSounds[event];
    // At most n - 1 sounds are held back, so at least one is left to choose. An event with one
    // sound repeats it whatever "SoundNoRepeat" says.
    const int keep = std::clamp(event->soundNoRepeat, 0, n - 1);
    while (int(recent.size()) > keep) recent.erase(recent.begin());
    const int choices = n - int(recent.size());
    int pick = fxRand15() % choices;
    int index = 0;
    // Counts pick down over the entries that are not recent. With 3 sounds and entry 0 recent
    // there are 2 choices: pick 0 gives entry 1, pick 1 gives entry 2.
    for (;; ++index) {
        if (std::find(recent.begin(), recent.end(), index) != recent.end()) continue;
        if (pick-- == 0) break;
    }
    if (keep > 0) {
        if (int(recent.size()) >= keep) recent.erase(recent.begin());
        recent.push_back(index);
    }
    return index;
}

void fxGeoPlaySound(FxGeo* node) {
    if (!node || !node->event || !VTR_HOOK_INSTALLED(g_hooks, playSound)) return;
    const FxEvent* ev = node->event;
    const FxEventDerived* ed = node->fx ? fxEventDerived(node->fx->info, node->condition, node->eventIndex) : nullptr;
    const auto looping = [&](int i) { return ed && i >= 0 && size_t(i) < ed->soundLooping.size() && ed->soundLooping[size_t(i)]; };
    if (node->soundEntry >= 0 && !looping(node->soundEntry)) return;  // a one-shot plays once
    // The entry is chosen on the first call and then kept, so a loop goes on with the same sound.
    // Repeated calls renew a loop with the current position and volume.
    const int entry = node->soundEntry >= 0 ? node->soundEntry : fxGeoPickSound(ev);
    if (entry < 0 || entry >= eaSize(&ev->sounds)) return;
    const FxSound* s = ev->sounds[entry];
    float volume = s->volume;
    // A loop fades with the node: alpha 51 plays it at a fifth of its volume. A one-shot starts at
    // full volume even while the node fades in.
    if (looping(entry) && node->alpha != 255) volume *= node->alpha / 255.f;
    // The ramp is measured inwards from the radius: radius 100 with a ramp of 30 starts at 70. A
    // ramp wider than the radius starts at 0.
    const float rampStart = std::max(0.f, s->radius - s->ramp);
    const bool player = node->fx && (node->fx->params.flags & kFxParamPlayerOwned);
    g_hooks.playSound(s->name ? s->name : "", node->mat[3], node->soundOwner, s->radius, rampStart, volume,
                      player ? 5 : 1);
    node->soundEntry = entry;
}

bool fxGeoCreateAnim(FxGeo* node, const char* anim) {
    if (!node || !anim || !*anim || std::strcmp(anim, "0") == 0) return true;
    GfxNode* g = fxGeoGfxNode(node);
    // A missing type would make the sequencer fall back on the default body: refused here.
    if (!g || !entTypeFind(anim)) {
        gfxWarningf(1, "failed to create anim %s", anim);
        return false;
    }
    SeqInst* inst = seqCreateInst(g, anim, uint32_t(fxRand15()), nullptr);
    if (!inst) {
        gfxWarningf(1, "failed to create anim %s", anim);
        return false;
    }
    node->seqHandle = inst->handle;
    node->seqAnimScale = bhvrOf(node)->animScale;
    return true;
}

// Runs one frame of the node's sequencer: state bits in, move chosen, attachments made once their
// models are loaded, alpha set, skeleton posed. It does nothing without a live sequencer.
void fxGeoAnimate(FxGeo* node, uint32_t originSeq, const uint32_t* fxState, int alpha, float timeScale,
                  const char* setState) {
    SeqInst* inst = node ? static_cast<SeqInst*>(seqHandleLookup(node->seqHandle)) : nullptr;
    if (!inst) return;
    if (fxState) seqOrState(inst->state, fxState);
    if (setState && *setState && std::strcmp(setState, "0") != 0) seqSetStateFromString(inst->state, setState);
    float step = frameTimeStep * timeScale;
    const auto* origin = static_cast<const SeqInst*>(seqHandleLookup(originSeq));
    // The node's sequencer runs at its own speed (the behaviour's), or at the origin's.
    if (origin) node->seqAnimScale = seqGetAnimScale(origin);
    // A scale of zero or less leaves the step unscaled and does not freeze the animation.
    if (node->seqAnimScale > 0) step *= node->seqAnimScale;
    const bool bound = inst->type && inst->info;
    if (bound) {
        const SeqMove* move = seqSelectMove(inst, step);
        // A new move may bring other attachments. The flag outlasts this frame because the models
        // can still be loading, and the attach step below waits for them.
        if (move) node->seqAttachPending = 1;
        seqProcessMoveFx(inst, move != nullptr, nullptr);
    }
    // Weapons the origin's body type hides stay hidden on the node's body too.
    if (origin && origin->type && (uint32_t(origin->type->flags) & kFxSeqTypeHidesWeapons)) {
        for (int i = 0; i < kSeqConstantFxSlots; ++i) {
            FxObject* f = fxFromHandle(uint32_t(inst->fx[i]));
            if (!f || !f->info || !(f->info->flags & kFxIsWeapon)) continue;
            for (FxGeo* n = f->nodes; n; n = n->next) {
                if (GfxNode* g = fxGeoGfxNode(n)) g->flags |= kGfxNodeHidden;
            }
        }
    }
    GfxNode* root = inst->gfxRoot && inst->gfxRoot->id == inst->gfxRootId ? inst->gfxRoot : nullptr;
    if (node->seqAttachPending && root && !gfxTreeModelsLoading(root->child, inst->handle)) {
        if (bound) seqAttachAnimations(inst, true);
        node->seqAttachPending = 0;
        node->flags |= kFxGeoTintPending;
        // Newly attached models have no colours yet, so the tint is applied again straight after
        // they appear.
        fxGeoApplySeqTint(node, node->age);
    }
    // The state bits are valid for one frame; the caller supplies them anew each time. They are
    // cleared after the move was chosen from them.
    std::memset(inst->state, 0, sizeof inst->state);
    if (root) gfxTreeSetAlphaAll(root, uint8_t(std::clamp(alpha, 0, 255)));
    if (bound) seqAnimate(inst);
}

void fxGeoSetWorldGroup(FxGeo* node, GroupDef* def) {
    if (!node || !def) return;
    releaseWorldGroup(node);
    node->groupDef = def;
    node->groupGeneration = groupInfo()->loadCounter;
    // The node keeps its own copy of the name, because a reload of the world makes the def pointer
    // stale and the def then has to be found again by name.
    node->groupName = def->name ? strdup(def->name) : nullptr;
}

namespace {

// Mini-tracker ids of the world-group defs, by name.
std::unordered_map<std::string, int> g_miniTrackerIds;
int g_nextMiniTracker = 1;

}  // namespace

void fxGeoResetMiniTrackers() {
    g_miniTrackerIds.clear();
    g_nextMiniTracker = 1;
}

namespace {

void discardTrackerColors(DefTracker* t) {
    // Works down through the tracker's entries, so the colours of nested pieces are dropped as
    // well. A tracker that has not been opened has no entries and ends the recursion.
    if (!t) return;
    groupTrackerDiscardColors(t);
    for (int i = 0; t->entries && i < t->count; ++i) discardTrackerColors(&t->entries[i]);
}

}  // namespace

void fxGeoResetLighting(FxGeo* node) {
    if (!node) return;
    if (node->vertexColors) {
        if (GfxNode* g = fxGeoGfxNode(node); g && g->vertexColors == node->vertexColors) g->vertexColors = nullptr;
        // Draws already queued with the colours run before the block is freed.
        rdrQueueFree(node->vertexColors);
        node->vertexColors = nullptr;
    }
    // Marks the node for fxGeoRelight, which does the work later. Just vertex-lit models are
    // marked, as others never had colours of this kind.
    if (node->model && (node->model->flags & kModelVertexLit)) node->flags |= kFxGeoRelight;
    if (node->groupDraw) discardTrackerColors(node->groupDraw->tracker);
}

void fxGeoRelight(FxGeo* node, const void* worldObject) {
    if (!node || !(node->flags & kFxGeoRelight)) return;
    // Cleared before the work and even when no world piece is given, so one reset leads to one
    // attempt.
    node->flags &= uint8_t(~kFxGeoRelight);
    if (worldObject && node->model && !node->vertexColors) lightVertices(node, static_cast<const DefTracker*>(worldObject));
}

// Draws the world group attached to the node at the node's current place. The def is found again
// after a reload, the tracker is built or rebuilt when needed, and then the group is drawn. A name
// that no longer exists in the world draws nothing.
void fxGeoUpdateWorldGroup(FxGeo* node, const void* lighting, int alpha, bool attach) {
    if (!node || (!node->groupDef && !node->groupName)) return;
    if (node->groupGeneration != groupInfo()->loadCounter) {
        node->groupDef = node->groupName ? groupDefFind(node->groupName) : nullptr;
        node->groupGeneration = groupInfo()->loadCounter;
    }
    GroupDef* def = node->groupDef;
    if (!def) return;
    if (!node->groupDraw) node->groupDraw = static_cast<FxGeoGroupDraw*>(std::calloc(1, sizeof(FxGeoGroupDraw)));
    FxGeoGroupDraw* d = node->groupDraw;
    if (!d) return;
    d->alpha = uint8_t(std::clamp(alpha, 0, 255));
    const Vec3* world = fxGeoGetWorldMat(node->handle);
    DefTracker* volume = attach ? groupFindInside(world[3]) : nullptr;
    // The tracker is kept between frames and rebuilt when the def changed or the node entered
    // another volume. The existing block is closed and cleared, not allocated anew. Without attach
    // the volume is null.
    if (!d->tracker || volume != d->volume || d->tracker->def != def) {
        if (d->tracker) {
            trackerClose(d->tracker);
            std::memset(d->tracker, 0, sizeof *d->tracker);
        } else {
            d->tracker = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
            if (!d->tracker) return;
        }
        d->tracker->def = def;
        d->tracker->id = -1;
        trackerRefresh(d->tracker, def, true);
        d->volume = volume;
    }
    // Set on each call, since the node may have moved even though the tracker itself was kept.
    fxCopyMat4(world, d->tracker->mat);
    const std::string name = def->name ? def->name : "";
    // The mini-trackers are prepared once per def name and the id is reused by nodes that show the
    // same group. fxGeoResetMiniTrackers forgets the ids, so the next draw prepares them again.
    auto found = g_miniTrackerIds.find(name);
    if (found == g_miniTrackerIds.end()) {
        const int id = g_nextMiniTracker++;
        groupMiniTrackersUpdate(def, id);
        found = g_miniTrackerIds.emplace(name, id).first;
    }
    Mat4 view;
    mulMat4(world, cam_info.viewMat, view);
    groupDrawDefMat(static_cast<const EntLight*>(lighting), &d->alpha, def, view, d->tracker, 1.f, d->volume,
                    found->second);
}
