// Client physics installs its shell services, console handlers and world hooks when the program
// starts.
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entity.h"
#include "movement/player.h"
#include "physics/nwstream.h"
#include "physics/nwwrapper.h"
#include "world/group.h"
#include "world/worldservices.h"

namespace {

// Console command ids of the game table.
constexpr int kCmdNxHardware = 86;
constexpr int kCmdNxClearCache = 87;
constexpr int kCmdNxThreaded = 88;
constexpr int kCmdNxInitWorld = 89;
constexpr int kCmdNxDeinitWorld = 90;
constexpr int kCmdNxInfo = 91;
constexpr int kCmdNxCoreDump = 92;
constexpr int kCmdNxRemoteDebugger = 93;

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

    cmdGameSetHandler(kCmdNxHardware, [](Cmd*, CmdContext*) { nwCmdHardware(g_gameVars.nxHardware); });
    cmdGameSetHandler(kCmdNxClearCache, [](Cmd*, CmdContext*) { nwClearConvexCache(); });
    cmdGameSetHandler(kCmdNxThreaded, [](Cmd*, CmdContext*) { nwCmdThreaded(g_cmdArgs.int1); });
    cmdGameSetHandler(kCmdNxInitWorld, [](Cmd*, CmdContext*) { nwCmdInitWorld(); });
    cmdGameSetHandler(kCmdNxDeinitWorld, [](Cmd*, CmdContext*) { nwCmdDeinitWorld(); });
    cmdGameSetHandler(kCmdNxInfo, [](Cmd*, CmdContext*) { nwPrintInfo(); });
    cmdGameSetHandler(kCmdNxCoreDump, [](Cmd*, CmdContext*) { nwCoreDump(); });
    cmdGameSetHandler(kCmdNxRemoteDebugger, [](Cmd*, CmdContext*) { nwConnectRemoteDebugger(); });
}

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemPhysics = (appRegisterSubsystem("physics", 12, &nwInstall), true);
