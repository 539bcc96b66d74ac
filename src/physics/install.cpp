// Client physics installs its shell services, the developers' commands, the entity proxies and
// the world hooks when the program starts.
#include "app/cmddebug.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "movement/player.h"
#include "physics/nwstream.h"
#include "physics/nwwrapper.h"
#include "world/group.h"
#include "world/worldservices.h"

namespace {

void releaseDefShape(GroupDef* def) {
    nwFreeTriangleMeshShape(static_cast<NwTriMeshShape*>(def->physicsShape));
    def->physicsShape = nullptr;
}

}  // namespace

void nwInstall() {
    MovementServices movement = svcMovement();
    movement.physicsReady = &nwIsActive;
    movement.simulate = [](float seconds) { nwEngineUpdate(seconds); };
    svcSetMovement(movement);

    WorldPhysicsServices world = worldSvcPhysics();
    world.scenePresent = &nwIsActive;
    world.shutdownScene = &nwCoreDeinit;
    world.restartScene = &nwRestart;
    world.releaseDefShape = &releaseDefShape;
    world.cookTriangleMesh = [](const Vec3* v, int nv, const uint32_t* t, int nt) -> void* {
        return nwCookTriangleMesh(v, nv, t, nt);
    };
    world.uploadShape = [](const Mat4 pose, const GroupDef* def, void* shape) -> void* {
        return nwUploadShape(pose, def, static_cast<NwTriMeshShape*>(shape), 0);
    };
    world.queueActorRelease = [](void* actor) { nwQueueActorRelease(static_cast<PxBody*>(actor)); };
    world.freeCookingBuffer = [] { NwSharedStream::freeBuffer(); };
    // The world's spores grow around the controlled entity.
    world.controlledEntity = [](Vec3 pos) -> const void* {
        const Entity* e = playerPtr();
        if (e) copyVec3(pos, e->mat[3]);
        return e;
    };
    worldSvcSetPhysics(world);

    // The developers' physics commands.
    DevCmdServices dev = devCmdServices();
    dev.physicsRunning = &nwIsStarted;
    dev.physicsStart = &nwCmdStart;
    dev.physicsChooseHardware = [](bool on) { nwCmdHardware(on ? 1 : 0); };
    dev.physicsStop = [] { nwCoreDeinit(); };
    dev.physicsClearCache = &nwClearConvexCache;
    dev.physicsThreaded = [](bool on) { nwCmdThreaded(on ? 1 : 0); };
    dev.physicsInfo = &nwPrintInfo;
    dev.physicsRemoteDebug = &nwConnectRemoteDebugger;
    // The scene goes to the SDK's core-dump file, whatever the command names.
    dev.physicsDump = [](const char*) { nwCoreDump(); };
    devCmdSetServices(dev);

    // Entity proxies: a kinematic capsule per nearby entity, named by its emissary's guid.
    EntPhysicsServices ent = entSvcPhysics();
    ent.running = &nwIsActive;
    ent.proxiesOn = [] { return nwEntityCollision() != 0; };
    ent.createCapsule = [](const Mat4 mat, float radius, float length) { return nwCreateCapsuleActor(mat, radius, length); };
    ent.moveActor = &nwEmissaryMoveActor;
    ent.actorValid = [](int guid) { return nwEmissaryGetActor(guid) != nullptr; };
    ent.releaseActor = &nwEmissaryReleaseActor;
    entSvcSetPhysics(ent);
}

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemPhysics = (appRegisterSubsystem("physics", 12, &nwInstall), true);
