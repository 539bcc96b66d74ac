// Start-up wiring of the effects with the costumes and player movement, which the effects may
// not reach: a costume part's effect is hidden by its definition's flags, capes rebuild after the
// costume data reloads, following a clicked point shows the click indicator effect there, and
// placing a location-targeted power shows the targeting effect under the cursor;
// effect nodes get their bodies from the physics wrapper, their sounds from the sound system,
// their collisions from the world and their camera space from the camera; their particle systems
// come from the particle engine, which the frame runs in its particle pass.
#include <limits>

#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "core/earray.h"
#include "core/stringutil.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "fx/fxcapes.h"
#include "fx/fxdebris.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fx/fxinfo.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/gfxframe.h"
#include "graphics/camera.h"
#include "movement/follow.h"
#include "physics/nwwrapper.h"
#include "platform/physics/pxworld.h"
#include "sound/sound.h"
#include "system/mathutil.h"
#include "world/collgrid.h"
#include "world/collinfo.h"
#include "widgets/uicursor.h"

namespace {

constexpr const char* kClickIndicatorFx = "GENERIC/ClickSelection.fx";
constexpr int kCompactEvery = 17;  // engine passes between compactions of the particle heap

void (*g_engineInitialize)() = nullptr;
void (*g_runEngine)() = nullptr;
int g_engineRuns = 0;

ParticleSystem* asSystem(void* system) { return static_cast<ParticleSystem*>(system); }

// Particle systems of the effect nodes, the particle pass of the frame and the engine's start.
void particleWiringInstall() {
    FxGeoHooks geo = fxGeoHooks();
    geo.partCreate = [](const char* name, uint32_t owner, int placement, int power, int showWhenTouched,
                        float scale, int* id) -> void* {
        ParticleSystem* system = partCreateSystem(id, name, placement, power, showWhenTouched, scale);
        if (system) system->owner = owner;
        return system;
    };
    geo.partValid = [](void* system, int id) { return partSystemValid(asSystem(system), id); };
    geo.partStop = [](void* system) {
        if (ParticleSystem* s = asSystem(system)) partStopSystem(s, s->id);
    };
    geo.partKill = [](void* system) { partKillSystem(asSystem(system)); };
    fxGeoSetHooks(geo);
    fxGeoInstallPartHooks();

    FxServices fx = svcFx();
    g_engineInitialize = fx.engineInitialize;
    fx.engineInitialize = [] {
        if (g_engineInitialize) g_engineInitialize();
        partEngineInit();
    };
    fx.preloadParticles = [] { partPreloadSystems(); };
    svcSetFx(fx);

    DevCmdServices dev = devCmdServices();
    dev.fxResetParticleCounts = &fxResetParticleHighWater;
    devCmdSetServices(dev);

    GfxFrameSteps& steps = gfxFrameSteps();
    steps.partDrawAllSystems = [] { partDrawAllSystems(); };
    steps.particlesUpdate = &partRunAllSystemsUndrawn;
    g_runEngine = steps.fxRunEngine;
    steps.fxRunEngine = [] {
        if (g_runEngine) g_runEngine();
        if (++g_engineRuns % kCompactEvery == 0) vhCompact();
    };
}

// A new node body's emissary takes the behaviour's extra gravity, drag and angular drag.
int withBodyData(int id, const FxGeoBody* b) {
    if (NwEmissary* em = id > 0 ? nwEmissaryFind(id) : nullptr) {
        if (b->extraGravity != 0) setVec3(em->constantAcceleration, 0, b->extraGravity * nwGetGravityY(), 0);
        em->drag = b->drag;
        em->jointDrag = b->angularDrag;
    }
    return id;
}

// The cape an FX definition makes: the first "Cape" line of its events.
const char* fxCapeName(const char* fxName) {
    const FxInfo* info = fxName ? fxGetFxInfo(fxName) : nullptr;
    if (!info) return nullptr;
    for (int c = 0; c < eaSize(&info->conditions); ++c) {
        const FxCondition* condition = info->conditions[c];
        for (int e = 0; condition && e < eaSize(&condition->events); ++e) {
            const FxEvent* ev = condition->events[e];
            if (!ev || !eaSize(&ev->capes) || !ev->capes[0] || !eaSize(&ev->capes[0]->tokens)) continue;
            return ev->capes[0]->tokens[0];
        }
    }
    return nullptr;
}

int chestGeoLinks(const Entity* e, const char* const** out) {
    const char* const* links = costume_ChestGeoLinks(e);
    *out = links;
    return links ? eaSize(&links) : 0;
}

void fxWiringInstall() {
    SeqInstServices seq = seqInstServices();
    seq.fxCapeName = &fxCapeName;
    seq.capeHarnessExists = &capeHarnessExists;
    seq.chestGeoLinks = &chestGeoLinks;
    seqSetInstServices(&seq);

    CostumeApplyHooks apply = costumeApplyHooks();
    apply.fxHidden = [](const char* fxName, int flags) {
        const FxInfo* info = fxName ? fxGetFxInfo(fxName) : nullptr;
        return info && fxInfoHasFlags(info, uint32_t(flags));
    };
    costumeApplySetHooks(apply);
    // Capes made from costume data rebuild after it reloads.
    CostumeEditorHooks editor = costumeMenuEditorHooks();
    editor.dataReloaded = &fxCapesReloaded;
    costumeMenuSetEditorHooks(editor);

    FollowHooks follow = followHooks();
    follow.indicatorCreate = [](const Vec3 pos) -> int {
        FxParams params;
        fxInitFxParams(&params);
        copyVec3(params.keys[0].matrix[3], pos);
        params.keyCount = 1;
        return int(fxCreate(&params, kClickIndicatorFx));
    };
    follow.indicatorFade = [](int handle) { fxDelete(uint32_t(handle), false); };
    follow.indicatorDelete = [](int handle) { fxDelete(uint32_t(handle), true); };
    followSetHooks(follow);

    // The targeting effect under the cursor while a location-targeted power is placed.
    CursorEffects targeting;
    targeting.create = [](const char* name) -> int {
        FxParams params;
        fxInitFxParams(&params);
        params.keyCount = 1;
        return int(fxCreate(&params, name));
    };
    targeting.kill = [](int handle) { fxDelete(uint32_t(handle), true); };
    targeting.move = [](int handle, const float (*mat)[3]) { fxSetMatrix(uint32_t(handle), mat); };
    cursorSetEffects(targeting);

    // The nodes' sounds, collisions and camera space. The priority rides in the flags word, as
    // the node's request always has it (1, or 5 for the controlled character's own effects).
    FxGeoHooks geo = fxGeoHooks();
    geo.playSound = [](const char* name, const Vec3 pos, int owner, float radius, float rampStart, float volume,
                       int priority) {
        sndPlaySpatial(pos, name, owner, 0, rampStart, radius, volume, volume, uint16_t(priority), nullptr, 0.0f);
    };
    geo.lineHit = [](const Vec3 start, const Vec3 end, Vec3 hit) {
        CollInfo ci{};
        if (!collGrid(nullptr, start, end, &ci, 0, kCollDistFromStart)) return false;
        copyVec3(hit, ci.mat[3]);
        return true;
    };
    geo.cameraMat = [](Mat4 out) {
        copyMat4(out, cam_info.mat);
        return true;
    };
    fxGeoSetHooks(geo);

    // Effect nodes with bodies: spheres through the wrapper's creation queue, named by the
    // emissary that stands for the actor until it is made.
    FxGeoPhysicsHooks phys = fxGeoPhysicsHooks();
    phys.active = [] { return nwIsActive() && nwScene(0) != nullptr; };
    phys.createSphere = [](const FxGeoBody* b) {
        const NwFxPhysics material{b->restitution, b->staticFriction, b->dynamicFriction};
        return withBodyData(nwCreateSphereActor(b->pos, b->velocity, b->angVelocity, b->density, b->radius,
                                                b->group, &material, false),
                            b);
    };
    // Convex bodies of node models: the hull is cooked into the wrapper's cache under the
    // node's shape name, its kind the collision group of large (1) or small (2) debris.
    phys.convexExists = [](const char* name) { return nwConvexShapeExists(name); };
    phys.cookConvex = [](const char* name, const Vec3* points, int count, int kind) {
        nwCacheConvexShape(name, points, count, kind, nullptr);
    };
    phys.createConvex = [](const char* name, const Mat4 pose, const FxGeoBody* b) {
        const NwFxPhysics material{b->restitution, b->staticFriction, b->dynamicFriction};
        return withBodyData(nwCreateConvexActor(name, pose, b->velocity, b->angVelocity, b->density, &material), b);
    };
    phys.hardware = [] { return nwFlags().hardwareScene != 0; };
    // The joint waits on the emissary until its actor is made.
    phys.addJoint = [](int id, const Mat4 pose, const FxGeoJoint* j) {
        NwEmissary* em = nwEmissaryFind(id);
        if (!em) return;
        nwCreateD6JointDesc(pose, em, j->dofs, j->anchor, j->linLimit, j->angLimit, j->breakForce, j->breakTorque,
                            j->linSpring, j->linSpringDamp, j->angSpring, j->angSpringDamp);
        if (j->collidesWorld) em->flags |= kNwEmJointCollidesWorld;
    };
    phys.moveKinematic = [](int id, const Mat4 pose) { nwEmissaryMoveActor(id, pose); };
    phys.bodyState = [](int id, Mat4 pose, Vec3 velocity, Vec3 angVelocity) {
        const PxBody* actor = nwEmissaryGetActor(id);
        if (!actor) return false;
        nwActorGetMat(actor, pose);
        nwActorGetVelocity(actor, velocity);
        nwActorGetAngularVelocity(actor, angVelocity);
        return true;
    };
    phys.release = [](int id) { nwEmissaryReleaseActor(id); };
    fxGeoSetPhysicsHooks(phys);

    // A node body's contacts and joint breaks are its emissary's: the two impact bits are the
    // contact's (1 a contact, 2 with a point and normal); a broken joint is reported once.
    FxPhysicsHooks events = fxPhysicsHooks();
    events.hardwarePhysics = [] { return nwFlags().hardwareScene != 0; };
    events.clientPhysicsActive = &nwIsActive;
    events.contact = [](uint32_t body, FxContact* out) {
        const NwEmissary* em = nwEmissaryFind(int(body));
        if (!em) return false;
        out->pending = int(em->flags & (kNwEmImpactNoPoint | kNwEmImpactPoint));
        out->strength = em->impact;
        copyVec3(out->point, em->contactPoint);
        copyVec3(out->normal, em->contactNormal);
        return true;
    };
    events.clearContact = [](uint32_t body) {
        if (NwEmissary* em = nwEmissaryFind(int(body))) em->flags &= ~(kNwEmImpactNoPoint | kNwEmImpactPoint);
    };
    // A body whose actor is not made yet has no speed to judge.
    events.speed = [](uint32_t body) {
        const PxBody* actor = nwEmissaryGetActor(int(body));
        if (!actor) return std::numeric_limits<float>::infinity();
        Vec3 v;
        nwActorGetVelocity(actor, v);
        return lengthVec3(v);
    };
    events.jointBroken = [](uint32_t body, Mat4 pose) {
        NwEmissary* em = nwEmissaryFind(int(body));
        if (!em || !(em->flags & kNwEmJointBroke)) return false;
        em->flags &= ~kNwEmJointBroke;
        if (const PxBody* actor = nwEmissaryGetActor(int(body))) nwActorGetMat(actor, pose);
        else identityMat4(pose);
        return true;
    };
    fxSetPhysicsHooks(events);

    // Debris bodies are those of the effect nodes, named by their emissaries; physics start-up,
    // shut-down and quality changes reset the debris and its limit.
    FxDebrisEnv& debris = fxDebrisEnv();
    debris.physicsActive = [] { return nwIsActive(); };
    debris.bodyKnown = [](uint32_t body) { return nwEmissaryGetActor(int(body)) != nullptr; };
    debris.bodyAsleep = [](uint32_t body) {
        const PxBody* b = nwEmissaryGetActor(int(body));
        return b && pxBodySleeping(b);
    };
    debris.bodyPose = [](uint32_t body, Mat4 out) {
        if (const PxBody* b = nwEmissaryGetActor(int(body))) nwActorGetMat(b, out);
    };
    debris.releaseBody = [](uint32_t body) { nwEmissaryReleaseActor(int(body)); };
    debris.pushBody = [](uint32_t body, const Vec3 c, float radius, float power, float jitter, float centripetal,
                         int kind, const Mat4* pose) {
        if (PxBody* b = nwEmissaryGetActor(int(body)))
            nwApplyForceField(c, b, radius, power, jitter, centripetal, kind, pose);
    };
    NwServices nw = nwServices();
    nw.fxDebrisInit = &fxDebrisInit;
    nw.fxDebrisFreeAll = &fxDebrisFreeAll;
    nw.fxDebrisSetLimit = [](int quality) { fxDebrisSetLimit(quality, fxDebrisLimit()); };
    nwSetServices(nw);

    particleWiringInstall();
}

}  // namespace

// After the graphics frame, whose install starts the effect engine.
extern "C" const bool vtrSubsystemFxWiring = (appRegisterSubsystem("effects wiring", 17, &fxWiringInstall), true);
