// The client's rigid-body physics wrapper: its one scene over the platform's engine, the
// per-frame step with its queues of deferred work, actors named by guids, cooked meshes,
// materials, emissaries (per-actor pushes, drag, impacts and joints) and effect force fields.
// Main thread only; the engine steps on its own thread between nwSimulate calls, and every
// change of engine objects asked for meanwhile waits in a queue for the next step.
//
// Units: positions in world units; velocities handed in and read back per thirtieth of a second
// (the engine's are per second); poses are the game's Mat4 (rows are axes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/physics/pxworld.h"
#include "system/mathutil.h"

struct GroupDef;
struct NwEmissary;

inline constexpr float kNwMaxTimestep = 0.016666668f;
inline constexpr int kNwMaxSubSteps = 8;
inline constexpr float kNwGravityY = -80;
inline constexpr float kNwSkinWidth = 0.1f;
inline constexpr float kNwMaterialTolerance = 0.1f;
inline constexpr int kNwQueueMax = 32768;
inline constexpr int kNwQueueInitial = 100;
inline constexpr int kNwDeferredMax = 8192;
inline constexpr int kNwDeferredInitial = 32;
inline constexpr int kNwGuidTableSize = 512;
inline constexpr int kNwMaterialMax = 255;
inline constexpr int kNwDynamicActorLimit = 1600;
inline constexpr int kNwPendingCreationLimit = 300;
inline constexpr float kNwVelocityScale = 30;             // per 1/30 s -> per second
inline constexpr float kNwVelocityUnscale = 0.0333333f;   // per second -> per 1/30 s
inline constexpr double kNwMinFrameSeconds = 1e-7;

// Shape groups (collision) and actor groups (contact reports).
inline constexpr int kNwShapeGroupWorld = 0;
inline constexpr int kNwShapeGroupLargeDebris = 1;
inline constexpr int kNwShapeGroupSmallDebris = 2;
inline constexpr int kNwShapeGroupEntity = 3;   // entity capsules and drag spheres
inline constexpr int kNwShapeGroupBones = 4;
inline constexpr int kNwShapeGroupNoWorld = 5;  // jointed pieces that must not touch the world

// The effect geometry's physics fields that the wrapper reads (the effects system fills one
// from its behaviour record).
struct NwFxPhysics {
    float restitution;   // PhysRestitution
    float staticFriction;    // PhysSFriction
    float dynamicFriction;   // PhysDFriction
};

// What the wrapper reaches above it. Each member does nothing (answers none) until installed.
struct NwServices {
    void (*fxDebrisInit)() = nullptr;
    void (*fxDebrisFreeAll)() = nullptr;          // frees every debris piece and its actor
    void (*fxDebrisSetLimit)(int quality) = nullptr;
    // The 3-D debug line and triangle of the renderer (colours 0xAARRGGBB).
    void (*drawLine)(const Vec3 from, const Vec3 to, uint32_t colour, float width) = nullptr;
    void (*drawTriangle)(const Vec3 a, const Vec3 b, const Vec3 c, uint32_t colour) = nullptr;
};
void nwSetServices(const NwServices& services);
// The shell services, console handlers and world hooks of client physics (start-up runs it).
void nwInstall();
const NwServices& nwServices();

// ---- Core ----

// Module flags the console and the graphics settings change. "enabled", "debug-draw" and
// "entity collision" are the game variables that the "physics", "nx_debug" and
// "nx_entcollision" commands set.
struct NwFlags {
    int allowed = 1;
    int preferSoftware = 0;
    int threaded = 1;
    int hardwareScene = 0;
    int exception = 0;
};
NwFlags& nwFlags();
int& nwEnabled();
int& nwEntityCollision();
int& nwDebugDrawFlag();

bool nwCoreInit();
bool nwCoreDeinit();
bool nwRestart();
bool nwIsActive();
bool nwIsStarted();
void nwSimulate(double seconds);
// The frame's step as the frame loop asks for it: nothing without a scene or for a step of
// 1e-7 s or less.
void nwEngineUpdate(double seconds);
void nwFetchResults(int slot);
void nwCreateSDK();
void nwReleaseSDK();
int nwCreateScene();
void nwReleaseScene(int slot);
PxWorld* nwScene(int slot);   // none for an empty slot
bool nwSceneSimulating(int slot);
bool nwCanCreateDebris();
int nwFindOrQueueMaterial(const PxMaterialDesc& desc);
float nwGetGravityY();
void nwSetPhysicsQuality(int level);
int nwPhysicsQuality();
void nwClearConvexCache();
void nwPrintInfo();
void nwDebugDraw();
void nwConnectRemoteDebugger();
void nwCoreDump();

// Counters.
struct NwCounters {
    int meshShapes;
    int staticActors;
    int dynamicActors;
    int materials;       // starts at 1, the default material
};
NwCounters& nwCounters();
int nwPendingCreations();
int nwPendingReleases();
int nwPendingDeferred();

// The frame counter emissaries are stamped with (the main loop's passes).
int nwFrameCounter();

// The developers' physics commands ("nx_threaded", "nx_initworld" and the rest): the argument
// is the command's. Starting does nothing while started; nwCmdStart chooses hardware or
// software physics first.
// "nx_hardware": the prefer-software flag follows the argument; a running scene of the other
// mode is stopped and started again.
void nwCmdHardware(int on);
void nwCmdThreaded(int on);
void nwCmdInitWorld();
void nwCmdStart(bool hardware);

// ---- Actors, shapes and cooking ----

// A world triangle-mesh shape (or any cooked triangle mesh).
struct NwTriMeshShape {
    PxShapeDesc desc;
};

int nwCreateSphereActor(const Vec3 pos, const Vec3 linearVelocity, const Vec3 angularVelocity, float density,
                        float radius, int group, const NwFxPhysics* fx, bool noResponse);
int nwCreateConvexActor(const char* name, const Mat4 pose, const Vec3 linearVelocity, const Vec3 angularVelocity,
                        float density, const NwFxPhysics* fx);
int nwCreateCapsuleActor(const Mat4 pose, float radius, float height);
PxBody* nwCookConvexMesh(const Mat4 pose, const Vec3* points, int count, int group, float density, int slot);
PxBody* nwUploadShape(const Mat4 pose, const GroupDef* def, const NwTriMeshShape* shape, int slot);
void nwCacheConvexShape(const char* name, const Vec3* points, int count, int group, const NwFxPhysics* fx);
bool nwConvexShapeExists(const char* name);
NwTriMeshShape* nwCookTriangleMesh(const Vec3* vertices, int vertexCount, const uint32_t* triangles,
                                   int triangleCount);
// The cooked bytes in a new malloc'd buffer (the caller frees it).
bool nwCookTriangleMeshToBuffer(const Vec3* vertices, int vertexCount, const uint32_t* triangles,
                                int triangleCount, uint32_t flags, uint32_t* size, uint8_t** buffer);
NwTriMeshShape* nwCreateTriangleMeshShape(const uint8_t* bytes, uint32_t size);
void nwFreeTriangleMeshShape(NwTriMeshShape* shape);
int nwMaterialFromFxGeo(const NwFxPhysics* fx);
void nwQueueActorRelease(PxBody* actor);
void nwReleaseActor(PxBody* actor, int slot);
void nwSetActorPose(const Mat4 pose, int actorGuid);
void nwActorGetMat(const PxBody* actor, Mat4 out);
void nwActorGetVelocity(const PxBody* actor, Vec3 out);
void nwActorGetAngularVelocity(const PxBody* actor, Vec3 out);
void nwSetLinearVelocity(PxBody* actor, const Vec3 v);
void nwSetAngularVelocity(PxBody* actor, const Vec3 v);
PxBody* nwActorGuidFind(int guid);
PxBody* nwActorGuidRemove(int guid);
NwEmissary* nwEmissaryFind(int guid);
NwEmissary* nwEmissaryRemove(int guid);
PxBody* nwEmissaryGetActor(int guid);
// By the emissary's guid, as creation answers it (entity proxies): the actor is moved when it
// exists; a release before the actor is made releases it in the step that makes it.
void nwEmissaryMoveActor(int guid, const Mat4 pose);
void nwEmissaryReleaseActor(int guid);
// Pose conversion: the game's rows become the engine's columns.
void nwMatToPose(const Mat4 mat, PxPose* out);
void nwPoseToMat(const PxPose& pose, Mat4 out);

// ---- Emissaries, contacts, joints and force fields ----

inline constexpr uint32_t kNwEmImpactNoPoint = 1u << 0;
inline constexpr uint32_t kNwEmImpactPoint = 1u << 1;
inline constexpr uint32_t kNwEmVelocityPending = 1u << 2;
inline constexpr uint32_t kNwEmSlowsToucher = 1u << 3;
inline constexpr uint32_t kNwEmJointBroke = 1u << 4;
inline constexpr uint32_t kNwEmHasJoint = 1u << 5;
inline constexpr uint32_t kNwEmJointCollidesWorld = 1u << 6;
inline constexpr uint32_t kNwEmReleaseOnCreate = 1u << 7;  // released once its actor is made

inline constexpr int kNwIgnoreFrames = 30;
inline constexpr float kNwImpactOffset = 0.1f;
inline constexpr float kNwImpactJitter = 0.02f;
inline constexpr float kNwTouchSlowing = 0.9f;

struct NwEmissary {
    PxD6Desc* pendingJoint;
    PxJoint* joint;
    int ignorePartner;
    void* data;                 // the record itself
    PxBody* actor;
    int emissaryGuid;
    int actorGuid;
    Vec3 constantAcceleration;
    Vec3 pendingVelocity;
    Vec3 pendingAngular;
    float drag;
    Vec3 contactPoint;
    Vec3 contactNormal;
    Vec3 brokenJointPoint;
    float impact;
    float pushScale;
    float jointDrag;
    int created;
    uint32_t flags;
};

// Joint degrees of freedom and force types of the effects system.
inline constexpr int kPhysJointRotateX = 1;
inline constexpr int kPhysJointRotateY = 2;
inline constexpr int kPhysJointRotateZ = 4;
inline constexpr int kPhysJointTranslateX = 8;
inline constexpr int kPhysJointTranslateY = 16;
inline constexpr int kPhysJointTranslateZ = 32;

enum PhysForceType : int {
    kPhysForceNone = 0,
    kPhysForceOut = 1,
    kPhysForceIn = 2,
    kPhysForceUp = 3,
    kPhysForceForward = 4,
    kPhysForceSide = 5,
    kPhysForceCWSwirl = 6,
    kPhysForceCCWSwirl = 7,
    kPhysForceDrag = 8,
};

NwEmissary* nwEmissaryCreate();
void nwEmissaryFree(NwEmissary* em);
void nwEmissaryAddVelocity(NwEmissary* em, const Vec3 v);
void nwEmissaryAddAngularVelocity(NwEmissary* em, const Vec3 v);
void nwEmissaryAddForce(const Vec3 v, PxBody* actor, bool constant);
void nwUpdateEmissaries(int slot);
void nwEmissarySetActor(PxBody* actor, NwEmissary* em);
void nwUpdateEmissary(NwEmissary* em);
// The engine's reports, as the scene's callbacks deliver them at a fetch.
void nwContactNotify(const PxContactPair& pair, uint32_t events);
bool nwJointBreakNotify(float impulse, PxJoint* joint);
void nwCreateD6JointDesc(const Mat4 pose, NwEmissary* em, int dofs, const Vec3 anchor, float linearLimit,
                         float angularLimitDegrees, float breakForce, float breakTorque, float linearSpring,
                         float linearDamping, float angularSpring, float angularDamping);
void nwApplyForceField(const Vec3 centre, PxBody* actor, float radius, float power, float jitter, float centripetal,
                       int type, const Mat4* pose);
void nwUnstickNewActor(PxBody* actor, int slot);
int nwOverlapEmissaries(const Vec3 centre, float radius, NwEmissary** out, int room, int slot);
