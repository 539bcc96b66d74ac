// The wrapper's core: starting and stopping the engine and its one scene, the per-frame step and
// the order of its flushes, fetching results with the reset after a fault, materials, the status
// banner and debug drawing.
#include <cmath>
#include <cstdlib>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "movement/player.h"
#include "physics/nwinternal.h"
#include "system/error.h"
#include "world/groupnovodex.h"

namespace {

// Keeps one lazily built NwModule holding the scene, queues, counters and flags, and drives it
// through its life. nwCoreInit builds the queues, then the allocator, then the scene, and
// nwCoreDeinit takes them down; a restart is the two in a row. Other code queues actors and
// materials at any time, and nwSimulate moves them into the scene while no step is running. In
// threaded mode each call first collects the step started by the previous one, so results arrive a
// frame late; otherwise a step starts and ends within the call. A fault found while fetching
// restarts everything, so scene pointers must be read again afterwards.
constexpr float kDefaultRestitution = 0.5f;
constexpr float kDefaultStaticFriction = 0.7f;
constexpr float kDefaultDynamicFriction = 0.5f;
constexpr const char kCoreDumpFile[] = "nxcore.dmp";

// Queues and tables hand back untyped pointers, so these two give each kind of queued item its
// proper free during teardown.
void dropRecord(void* value) { nwFreeActorRecord(static_cast<NwActorRecord*>(value)); }
void dropMaterial(void* value) { delete static_cast<PxMaterialDesc*>(value); }

Queue* makeQueue(int max, int initial) {
    Queue* q = createQueue();
    queueInitCapacity(q, initial);
    queueSetMaxSize(q, max);
    return q;
}

// These adapters drop the engine's user pointer, as the handlers find what they need through the
// bodies and the shared module.
void contactCallback(void*, const PxContactPair& pair, uint32_t events) { nwContactNotify(pair, events); }
bool breakCallback(void*, float impulse, PxJoint* joint) { return nwJointBreakNotify(impulse, joint); }

// Waits for a running step whatever the started flag says: the scene cannot go while the
// stepping thread still works in it.
void finishStep() {
    // Works where nwFetchResults would not: that one returns as soon as started is false, which is
    // already so during teardown. The fetch result is dropped here, so no reset can begin in the
    // middle of a shutdown.
    NwModule& m = nwModule();
    if (m.scene && m.simulating) {
        pxWorldFetch(m.scene);
        m.simulating = false;
    }
}

void flushMaterials() {
    NwModule& m = nwModule();
    if (!m.materialCreate || !m.scene) return;
    // Indices were handed out when the materials were queued, so the scene must receive them in
    // queue order for those indices to fit.
    while (PxMaterialDesc* desc = static_cast<PxMaterialDesc*>(queuePop(m.materialCreate))) {
        if (pxMaterialCreate(m.scene, *desc) < 0) {
            Errorf("Novodex failed to create material.");
            // The counter went up at queue time, so a failed creation takes its share back before
            // the comparison below.
            --m.counters.materials;
        }
        delete desc;
    }
    // The counter runs ahead of the scene between flushes, and the two should meet here. With the
    // counter at 3, queueing one material returns index 3 and makes it 4, so the scene should now
    // hold 4.
    const int sceneCount = pxMaterialCount(m.scene);
    if (sceneCount != m.counters.materials)
        Errorf("Novodex has an incorrect number of materials: %u, expected %u\n", unsigned(sceneCount),
               unsigned(m.counters.materials));
}

}  // namespace

NwModule& nwModule() {
    // Built on first use, so it can be reached from any point of startup without depending on the
    // order of static construction.
    static NwModule module;
    return module;
}

void nwSetServices(const NwServices& services) { nwModule().services = services; }
const NwServices& nwServices() { return nwModule().services; }
NwFlags& nwFlags() { return nwModule().flags; }
// These return references into the game variables, so a write through them, such as the one in
// nwCoreInit, changes the setting itself.
int& nwEnabled() { return g_gameVars.physics; }
int& nwEntityCollision() { return g_gameVars.nxEntcollision; }
int& nwDebugDrawFlag() { return g_gameVars.nxDebug; }
NwCounters& nwCounters() { return nwModule().counters; }
// The queues exist only between start and stop; outside that time the pending counts read as 0.
int nwPendingCreations() { return nwModule().actorCreate ? queueGetCount(nwModule().actorCreate) : 0; }
int nwPendingReleases() { return nwModule().actorRelease ? queueGetCount(nwModule().actorRelease) : 0; }
int nwPendingDeferred() { return nwModule().deferred ? queueGetCount(nwModule().deferred) : 0; }
int nwFrameCounter() { return g_frame.loopFrames; }

bool nwIsStarted() { return nwModule().started; }
// Stricter than nwIsStarted: started is set before the scene is made and stays set if
// pxWorldCreate gives none, so code that touches the scene needs this test.
bool nwIsActive() {
    const NwModule& m = nwModule();
    return m.started && m.sdk && m.scene;
}

bool nwCoreInit() {
    NwModule& m = nwModule();
    // Every system this runs on has the process model the engine needs (the NT-family test).
    if (m.started || !nwEnabled() || !m.flags.allowed) return false;
    // Set before anything is built, because nwCoreDeinit does nothing while it is false and the
    // failure path below relies on it to clean up.
    m.started = true;
    m.dynamicLimit = kNwDynamicActorLimit;
    m.pendingLimit = kNwPendingCreationLimit;
    nwEntityCollision() = 1;
    // Each start turns threaded stepping on again, so a restart undoes an earlier
    // nwCmdThreaded(0).
    m.flags.threaded = 1;
    m.actorCreate = makeQueue(kNwQueueMax, kNwQueueInitial);
    m.actorRelease = makeQueue(kNwQueueMax, kNwQueueInitial);
    m.materialCreate = makeQueue(kNwQueueMax, kNwQueueInitial);
    nwCreateSDK();
    nwCreateScene();
    // Without physics shapes the start is undone and allowed is cleared, which makes later
    // nwCoreInit calls refuse until a console command such as nwCmdInitWorld sets it again.
    if (groupLoadPhysicsShapes() == 0) {
        m.flags.allowed = 0;
        nwCoreDeinit();
        return false;
    }
    initActorSporeGrid();
    m.sporeEntity = playerPtr();
    if (VTR_HOOK_INSTALLED(m.services, fxDebrisInit)) m.services.fxDebrisInit();
    return true;
}

bool nwCoreDeinit() {
    NwModule& m = nwModule();
    if (!m.started) return false;
    // Cleared first, so nwIsActive is already false for anything called during teardown, and a
    // second call returns at once.
    m.started = false;
    if (VTR_HOOK_INSTALLED(m.services, fxDebrisFreeAll)) m.services.fxDebrisFreeAll();
    finishStep();
    // Grown spores go whether or not an entity was known at the start: the step may have found
    // one since, and its spores must not outlive the grid.
    groupReleaseGrownSpores(0);
    m.sporeEntity = nullptr;
    deinitActorSporeGrid();
    // Creations still waiting are dropped without ever being made, while waiting releases are
    // carried out, since they concern bodies of a scene that must still exist.
    if (m.scene) {
        while (void* record = queuePop(m.actorCreate)) dropRecord(record);
        nwFlushActorReleases();
        while (void* desc = queuePop(m.materialCreate)) dropMaterial(desc);
    }
    // Frees whatever the loops above did not reach, as when no scene was ever made and they were
    // skipped.
    destroyQueueEx(m.actorCreate, dropRecord);
    destroyQueue(m.actorRelease);
    destroyQueueEx(m.materialCreate, dropMaterial);
    m.actorCreate = m.actorRelease = m.materialCreate = nullptr;
    // Has to come before the deferred queue is destroyed; calls still left in it are then deleted
    // by the queue's own cleanup.
    nwRunDeferredCalls(false);
    destroyQueueEx(m.deferred, [](void* call) { delete static_cast<NwDeferredCall*>(call); });
    m.deferred = nullptr;
    nwClearConvexCache();
    groupFreePhysicsShapes();
    // The scene goes before the allocator that nwReleaseSDK deletes, and before the guid table is
    // checked, since releasing the scene's bodies comes first.
    nwReleaseScene(0);
    nwReleaseSDK();
    if (m.actorGuids && stashGetValidElementCount(m.actorGuids)) Errorf("Actor guid table not empty");
    stashTableDestroy(m.actorGuids);
    // What is left are emissaries whose actor could not be made.
    stashTableDestroyEx(m.emissaryGuids, [](void* data) { nwEmissaryFree(static_cast<NwEmissary*>(*static_cast<void**>(data))); });
    m.actorGuids = m.emissaryGuids = nullptr;
    m.counters.dynamicActors = m.counters.staticActors = m.counters.meshShapes = 0;
    return true;
}

bool nwRestart() {
    nwCoreDeinit();
    return nwCoreInit();
}

void nwCreateSDK() {
    NwModule& m = nwModule();
    // Repeated calls keep the allocator already installed; a second one would lose the first.
    if (m.sdk) return;
    m.allocator = new MyAllocator;
    m.allocator->install();
    m.sdk = true;
}

void nwReleaseSDK() {
    NwModule& m = nwModule();
    // The allocator must outlive the scene, so a scene still standing is released first.
    if (m.scene) nwReleaseScene(0);
    m.sdk = false;
    delete m.allocator;
    m.allocator = nullptr;
}

// Returns 0 when a scene was made and -1 otherwise, also when one already exists. Needs
// nwCreateSDK to have run.
int nwCreateScene() {
    NwModule& m = nwModule();
    m.sceneParamsSet = true;
    if (m.scene || !m.sdk) return -1;
    const float gravity[3] = {0, kNwGravityY, 0};
    m.flags.hardwareScene = 0;
    if (!m.flags.preferSoftware && pxHardwarePresent()) m.flags.hardwareScene = 0;   // none to be had here
    m.scene = pxWorldCreate(gravity, kNwMaxTimestep, kNwMaxSubSteps);
    if (!m.scene) return -1;
    // Switches off two kinds of collision: the world group against the no-world group, and small
    // debris against other small debris.
    pxWorldSetGroupCollision(m.scene, kNwShapeGroupWorld, kNwShapeGroupNoWorld, false);
    pxWorldSetGroupCollision(m.scene, kNwShapeGroupSmallDebris, kNwShapeGroupSmallDebris, false);
    PxCallbacks callbacks;
    callbacks.contact = contactCallback;
    callbacks.jointBreak = breakCallback;
    pxWorldSetCallbacks(m.scene, callbacks);
    // These pairs decide which events reach nwContactNotify. Groups 1 and 2 against 0 report the
    // start of a touch, which becomes an impact record; group 3 against 1 and 2 reports touching,
    // which can slow the toucher.
    pxWorldSetActorGroupPairFlags(m.scene, 2, 0, kPxNotifyStartTouch);
    pxWorldSetActorGroupPairFlags(m.scene, 1, 0, kPxNotifyStartTouch);
    pxWorldSetActorGroupPairFlags(m.scene, 3, 2, kPxNotifyTouch);
    pxWorldSetActorGroupPairFlags(m.scene, 3, 1, kPxNotifyTouch);
    PxMaterialDesc def;
    def.restitution = kDefaultRestitution;
    def.staticFriction = kDefaultStaticFriction;
    def.dynamicFriction = kDefaultDynamicFriction;
    // Slot 0 is the default material, and nwFindOrQueueMaterial falls back to it when it cannot
    // add another.
    pxMaterialSet(m.scene, 0, def);
    ++m.sceneCount;
    m.simulating = false;
    return 0;
}

void nwReleaseScene(int slot) {
    NwModule& m = nwModule();
    if (slot != 0 || !m.scene) return;
    finishStep();
    while (pxWorldBodyCount(m.scene) > 0) {
        const int before = pxWorldBodyCount(m.scene);
        // Takes the last body each time, so the remaining indices are undisturbed. If a release
        // leaves the count unchanged, the loop stops rather than spin forever, and the rest goes
        // with pxWorldDestroy.
        nwReleaseActor(pxWorldBody(m.scene, before - 1), 0);
        if (pxWorldBodyCount(m.scene) == before) break;
    }
    pxWorldDestroy(m.scene);
    m.scene = nullptr;
    m.simulating = false;
    --m.sceneCount;
}

PxWorld* nwScene(int slot) { return slot == 0 ? nwModule().scene : nullptr; }
bool nwSceneSimulating(int slot) { return slot == 0 && nwModule().simulating; }

bool nwCanCreateDebris() {
    const NwModule& m = nwModule();
    // A dynamicLimit of 0 means no limit on live actors; the limit on waiting creations still
    // holds. Both are exclusive: with a limit of 100, the 100th actor may be made and the 101st
    // not.
    if (m.dynamicLimit && m.counters.dynamicActors >= m.dynamicLimit) return false;
    return nwPendingCreations() < m.pendingLimit;
}

void nwSimulate(double seconds) {
    NwModule& m = nwModule();
    if (m.flags.threaded) {
        if (m.scene) {
            // Nothing may change the scene while the stepping thread works in it, so the last step
            // is collected before any of the flushes.
            nwFetchResults(0);
            if (nwDebugDrawFlag() && nwIsActive()) nwDebugDraw();
        }
        if (m.started && m.sdk && m.scene) groupUpdateActorSpores(0);
        // Fetching may have restarted the module, and a failed restart leaves no scene, hence the
        // second test.
        if (!m.scene) return;
        nwRunDeferredCalls(true);
        // Materials go in before actors, so an index given out earlier this frame exists by the
        // time a new actor may refer to it.
        flushMaterials();
        nwFlushActorCreations(true);
        nwFlushActorReleases();
        nwUpdateEmissaries(0);
        if (!m.simulating) {
            m.simulatingScene = 0;
            pxWorldSimulate(m.scene, float(seconds), true);
            m.simulating = true;
        }
        return;
    }
    if (!m.scene) return;
    if (m.started && m.sdk) groupUpdateActorSpores(0);
    flushMaterials();
    nwFlushActorCreations(true);
    nwFlushActorReleases();
    nwUpdateEmissaries(0);
    if (!m.simulating) {
        m.simulatingScene = 0;
        pxWorldSimulate(m.scene, float(seconds), false);
        m.simulating = true;
    }
    nwFetchResults(0);
}

void nwEngineUpdate(double seconds) {
    // Shorter frames skip the call altogether, so a threaded step in flight stays uncollected
    // until a frame long enough comes.
    if (nwModule().scene && seconds > kNwMinFrameSeconds) nwSimulate(seconds);
}

void nwFetchResults(int slot) {
    NwModule& m = nwModule();
    if (slot != 0 || !m.started || !m.sdk || !m.scene) return;
    if (m.simulating) {
        // A body whose pose or velocity is no longer a number stands for the fault the
        // engine would have raised: the whole scene is reset.
        if (pxWorldFetch(m.scene) == kPxFetchNonFinite) m.flags.exception = 1;
        m.simulating = false;
    }
    // Also honours a flag raised outside this function, even if no step was running. It is cleared
    // after the restart, so one fault leads to one reset.
    if (m.flags.exception) {
        Errorf("Resetting client side physics due to exception\n");
        nwCoreDeinit();
        nwCoreInit();
        m.flags.exception = 0;
    }
}

// Returns the index of a scene material whose three values all lie within the tolerance, or else
// queues a copy and returns the index it will get. Materials still in the queue are not compared,
// so two equal requests before a flush take two slots.
int nwFindOrQueueMaterial(const PxMaterialDesc& desc) {
    NwModule& m = nwModule();
    if (m.scene) {
        const int count = pxMaterialCount(m.scene);
        for (int i = 0; i < count; ++i) {
            PxMaterialDesc have;
            if (!pxMaterialGet(m.scene, i, &have)) continue;
            if (std::fabs(have.restitution - desc.restitution) < kNwMaterialTolerance &&
                std::fabs(have.staticFriction - desc.staticFriction) < kNwMaterialTolerance &&
                std::fabs(have.dynamicFriction - desc.dynamicFriction) < kNwMaterialTolerance)
                return i;
        }
    }
    if (m.materialCreate && m.counters.materials < kNwMaterialMax) {
        PxMaterialDesc* copy = new PxMaterialDesc;
        *copy = desc;
        // The queue owns the copy once the push succeeds, and flushMaterials or teardown deletes
        // it. On failure the caller gets slot 0 and the counter is untouched.
        if (!queuePush(m.materialCreate, copy)) {
            delete copy;
            return 0;
        }
        return m.counters.materials++;
    }
    return 0;
}

float nwGetGravityY() {
    const NwModule& m = nwModule();
    if (!m.scene) return 0;
    float g[3];
    pxWorldGetGravity(m.scene, g);
    return g[1];
}

void nwSetPhysicsQuality(int level) {
    NwModule& m = nwModule();
    m.quality = level;
    if (VTR_HOOK_INSTALLED(m.services, fxDebrisSetLimit)) m.services.fxDebrisSetLimit(level);
    m.qualityTop = level == 4;
}
int nwPhysicsQuality() { return nwModule().quality; }

void nwPrintInfo() {
    const NwModule& m = nwModule();
    if (!m.scene) return;
    conPrintf("\n\n+- NovodeX Info -----------------------------------------------------\n|\n%s"
              "|  Mesh Shapes: %d\n|  Static Actors:      %d\n|  Actor Spores:      %d\n"
              "|  Dynamic Actors:      %d\n|  Materials:   %d\n|\n"
              "+--------------------------------------------------------------------\n\n",
              m.flags.hardwareScene ? "|  HARDWARE MODE\n" : "|  SOFTWARE MODE\n", m.counters.meshShapes,
              m.counters.staticActors, groupActorSporeCount(), m.counters.dynamicActors, pxMaterialCount(m.scene));
}

void nwDebugDraw() {
    NwModule& m = nwModule();
    if (!m.scene || !VTR_HOOK_INSTALLED(m.services, drawLine)) return;
    pxWorldDebugDraw(
        m.scene,
        [](void*, const float* from, const float* to, uint32_t rgb) {
            Vec3 a = {from[0], from[1], from[2]}, b = {to[0], to[1], to[2]};
            // From the second point to the first, opaque, one pixel wide.
            nwModule().services.drawLine(b, a, 0xFF000000u | rgb, 1);
        },
        nullptr);
}

void nwConnectRemoteDebugger() { conPrintf("The physics remote debugger is not available.\n"); }

void nwCoreDump() {
    NwModule& m = nwModule();
    if (!m.scene) return;
    // The dump must not read a world that is still being stepped.
    finishStep();
    if (!pxWorldDump(m.scene, kCoreDumpFile)) Errorf("Could not write %s", kCoreDumpFile);
}

void nwClearConvexCache() {
    NwModule& m = nwModule();
    if (!m.convexCache) return;
    stashTableDestroyEx(m.convexCache, [](void* value) {
        NwTriMeshShape* shape = static_cast<NwTriMeshShape*>(value);
        // The cache owns both the shape record and its engine mesh, so the mesh is released before
        // the record that points to it.
        pxMeshRelease(shape->desc.mesh);
        delete shape;
    });
    m.convexCache = nullptr;
}

// ---- Console ----

void nwCmdThreaded(int on) {
    NwModule& m = nwModule();
    // Leaving threaded mode first takes the step in flight.
    if (!on) nwFetchResults(0);
    m.flags.threaded = on != 0;
}

void nwCmdInitWorld() {
    NwModule& m = nwModule();
    if (m.started) return;
    // Lifts the block left by a failed shape load; nwCoreInit would otherwise refuse.
    m.flags.allowed = 1;
    nwCoreInit();
}

void nwCmdHardware(int on) {
    NwModule& m = nwModule();
    m.flags.preferSoftware = !on;
    const bool runningSoftware = m.scene && !m.flags.hardwareScene;
    // A restart happens only if a scene exists and the wanted mode differs from the running one;
    // without a scene the preference just waits for the next start.
    if (m.scene && bool(m.flags.preferSoftware) != runningSoftware) {
        nwCoreDeinit();
        m.flags.allowed = 1;
        nwCoreInit();
    }
}

void nwCmdStart(bool hardware) {
    // On a module already started this changes nothing but the stored preference, since
    // nwCmdInitWorld returns early.
    nwModule().flags.preferSoftware = !hardware;
    nwCmdInitWorld();
}
