// The rigid-body engine under the client's physics wrapper, over Bullet: one world stepped in
// fixed sub-steps (on a stepping thread of its own when asked), bodies with one sphere, capsule,
// convex-hull or triangle-mesh shape each, materials with combine rules, shape-group collision and
// actor-group contact reports, D6 joints that break at a force, and meshes cooked into a byte
// stream of our own format.
//
// Main thread only. Between pxWorldSimulate and pxWorldFetch the stepping thread owns the
// engine's objects: reads answer from a copy taken at the last fetch, and writes made meanwhile
// (poses, velocities, forces, groups, pair ignores, body creation and release) are held and
// applied at the fetch, in the order they were made. Reports of the step (contact starts and
// touches, joint breaks) are delivered at the fetch too.
#pragma once

#include <cstddef>
#include <cstdint>

struct PxWorld;
struct PxBody;
struct PxMesh;
struct PxJoint;

// A byte stream that meshes are cooked into and read back from (the wrapper's streams).
class PxStream {
public:
    virtual ~PxStream() = default;
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    virtual void readBuffer(void* dest, uint32_t size) = 0;
    virtual PxStream& storeByte(uint8_t b) = 0;
    virtual PxStream& storeWord(uint16_t w) = 0;
    virtual PxStream& storeDword(uint32_t d) = 0;
    virtual PxStream& storeFloat(float f) = 0;
    virtual PxStream& storeDouble(double f) = 0;
    virtual PxStream& storeBuffer(const void* src, uint32_t size) = 0;
    // A read ran past the end of what the stream holds (what it read then is zero).
    virtual bool readFailed() const = 0;
};

// Poses: a rotation whose columns are the body's axes (row-major, rot[3 * i + j] is row i,
// column j) and a position.
struct PxPose {
    float rot[9];
    float pos[3];
};

// Shape types, by the numbers the callers compare.
inline constexpr int kPxShapeSphere = 1;
inline constexpr int kPxShapeCapsule = 3;
inline constexpr int kPxShapeConvex = 5;
inline constexpr int kPxShapeMesh = 6;

inline constexpr int kPxGroups = 32;   // shape groups and actor groups each

// Material combine rules; of two different rules the later in this list wins.
inline constexpr int kPxCombineAverage = 0;
inline constexpr int kPxCombineMin = 1;
inline constexpr int kPxCombineMultiply = 2;
inline constexpr int kPxCombineMax = 3;

struct PxMaterialDesc {
    float dynamicFriction = 0;
    float staticFriction = 0;
    float restitution = 0;
    float dynamicFrictionV = 0;   // anisotropic frictions: kept, not simulated
    float staticFrictionV = 0;
    float anisotropyDir[3] = {1, 0, 0};
    uint32_t flags = 0;
    int frictionCombine = kPxCombineAverage;
    int restitutionCombine = kPxCombineAverage;
    void* spring = nullptr;       // kept, not simulated
};

struct PxShapeDesc {
    int type = kPxShapeSphere;
    float radius = 0;             // sphere, capsule
    float height = 0;             // capsule: between the centres of its end spheres, along y
    PxMesh* mesh = nullptr;       // convex, mesh
    int group = 0;                // shape group
    int material = 0;
    float skinWidth = 0.04f;      // the collision margin
    void* userData = nullptr;
};

inline constexpr int kPxBodyStatic = 0;
inline constexpr int kPxBodyDynamic = 1;
inline constexpr int kPxBodyKinematic = 2;

inline constexpr uint32_t kPxBodyNoResponse = 1u << 1;      // contacts reported, not solved
inline constexpr uint32_t kPxBodyFrozenRotation = 1u << 8;  // all three axes

struct PxBodyDesc {
    PxPose pose{};
    int kind = kPxBodyStatic;
    float density = 1;            // mass = density x the shape's volume
    float linearVelocity[3] = {};
    float angularVelocity[3] = {};
    int actorGroup = 0;
    uint32_t flags = 0;
    PxShapeDesc shape;
    void* userData = nullptr;
};

// Force modes of pxBodyAddForce and pxBodyAddTorque.
inline constexpr int kPxForce = 0;
inline constexpr int kPxImpulse = 1;
inline constexpr int kPxVelocityChange = 2;
inline constexpr int kPxAcceleration = 5;

// Actor-group pair report flags.
inline constexpr uint32_t kPxNotifyStartTouch = 2;
inline constexpr uint32_t kPxNotifyTouch = 8;

// One reported contact pair. Forces are the step's contact impulses over its sub-step time.
struct PxContactPair {
    PxBody* bodies[2];
    float normalForce[3];
    float frictionForce[3];
    bool hasPoint;
    float point[3];       // the last contact point
    float normal[3];      // its normal, pointing from bodies[1] to bodies[0]
};

// Angular degrees of freedom of a D6 joint: twist (about the frame's x), swing 1 (y), swing 2 (z).
inline constexpr int kPxMotionLocked = 0;
inline constexpr int kPxMotionLimited = 1;
inline constexpr int kPxMotionFree = 2;

// A joint that ties a body to the world. Frames give x (axis) and y (normal) directions and an
// anchor: the body's in its own space, the world's in world space.
struct PxD6Desc {
    PxBody* body = nullptr;
    float localAxis[3] = {1, 0, 0}, localNormal[3] = {0, 1, 0}, localAnchor[3] = {};
    float worldAxis[3] = {1, 0, 0}, worldNormal[3] = {0, 1, 0}, worldAnchor[3] = {};
    int linearMotion[3] = {};     // x, y, z
    int angularMotion[3] = {};    // twist, swing 1, swing 2
    float linearLimit = 0;        // each limited axis within -limit .. +limit
    float twistLimit = 0;         // radians
    float swingLimit = 0;
    bool linearDrive[3] = {};
    float linearSpring = 0, linearDamping = 0;
    bool twistDrive = false, swingDrive = false;
    float angularSpring = 0, angularDamping = 0;
    float maxForce = 0;           // 0: unbreakable
    float maxTorque = 0;
};

struct PxCallbacks {
    void* context = nullptr;
    // A reported pair with its events (kPxNotify*).
    void (*contact)(void* context, const PxContactPair& pair, uint32_t events) = nullptr;
    // A joint went over its force or torque; true releases it (the caller forgets it).
    bool (*jointBreak)(void* context, float impulse, PxJoint* joint) = nullptr;
};

// How a fetch ended.
inline constexpr int kPxFetchNone = 0;        // nothing was stepping
inline constexpr int kPxFetchOk = 1;
inline constexpr int kPxFetchNonFinite = 2;   // a body's pose or velocity is no longer a number

// ---- The engine ----

// Every allocation of the engine goes through these (set before the first world).
void pxSetAllocator(void* (*alloc)(size_t size), void (*release)(void* block));
bool pxHardwarePresent();   // never, here

PxWorld* pxWorldCreate(const float gravity[3], float maxTimestep, int maxSubSteps);
// Releases every joint and body left, then the world.
void pxWorldDestroy(PxWorld* world);
void pxWorldGetGravity(const PxWorld* world, float out[3]);
void pxWorldSetCallbacks(PxWorld* world, const PxCallbacks& callbacks);
void pxWorldSetGroupCollision(PxWorld* world, int group1, int group2, bool collide);
bool pxWorldGetGroupCollision(const PxWorld* world, int group1, int group2);
void pxWorldSetActorGroupPairFlags(PxWorld* world, int group1, int group2, uint32_t flags);
uint32_t pxWorldGetActorGroupPairFlags(const PxWorld* world, int group1, int group2);
// Two bodies that never collide (true) or collide again (false).
void pxWorldSetPairIgnore(PxWorld* world, PxBody* a, PxBody* b, bool ignore);
bool pxWorldPairIgnored(const PxWorld* world, const PxBody* a, const PxBody* b);

// Starts one frame of stepping: seconds cut into fixed sub-steps (the remainder carried to the
// next call), on the stepping thread when threaded. False when already stepping.
bool pxWorldSimulate(PxWorld* world, float seconds, bool threaded);
bool pxWorldStepping(const PxWorld* world);
// Waits for the step, takes the copy that reads answer from, delivers the reports and applies
// the held writes. kPxFetch*.
int pxWorldFetch(PxWorld* world);

// Materials: index 0 exists from the start. -1 when a material cannot be made (stepping, or
// 65,535 of them).
int pxMaterialCreate(PxWorld* world, const PxMaterialDesc& desc);
int pxMaterialCount(const PxWorld* world);
bool pxMaterialGet(const PxWorld* world, int index, PxMaterialDesc* out);
bool pxMaterialSet(PxWorld* world, int index, const PxMaterialDesc& desc);

// ---- Meshes ----

// Cooks a triangle mesh (three indices a triangle) or the convex hull of points into the
// stream; false when the input makes no mesh (no triangles, an index out of range, a point
// that is not a number, fewer than four points off one plane for a hull).
bool pxCookTriangleMesh(const float* points, int pointCount, const uint32_t* triangles, int triangleCount,
                        PxStream* out);
bool pxCookConvexMesh(const float* points, int pointCount, PxStream* out);
// A mesh read from cooked bytes; null when they are not a whole, sound cooked mesh.
PxMesh* pxMeshCreate(PxStream* in);
// Released when the last body using it goes.
void pxMeshRelease(PxMesh* mesh);
int pxMeshType(const PxMesh* mesh);   // kPxShapeConvex or kPxShapeMesh
int pxMeshPointCount(const PxMesh* mesh);
int pxMeshTriangleCount(const PxMesh* mesh);
// Cooked-mesh limits: larger counts are refused.
inline constexpr uint32_t kPxMeshMaxPoints = 1u << 20;
inline constexpr uint32_t kPxMeshMaxTriangles = 1u << 20;

// ---- Bodies ----

// Null when the description makes no body (a bad shape, a triangle mesh on a moving body).
PxBody* pxBodyCreate(PxWorld* world, const PxBodyDesc& desc);
void pxBodyRelease(PxWorld* world, PxBody* body);
int pxWorldBodyCount(const PxWorld* world);
PxBody* pxWorldBody(const PxWorld* world, int index);   // in no fixed order

void* pxBodyUserData(const PxBody* body);
void pxBodySetUserData(PxBody* body, void* data);
int pxBodyKind(const PxBody* body);
int pxBodyActorGroup(const PxBody* body);
float pxBodyMass(const PxBody* body);
void pxBodyGetPose(const PxBody* body, PxPose* out);
void pxBodySetPose(PxBody* body, const PxPose& pose);
void pxBodyMoveKinematic(PxBody* body, const PxPose& pose);   // a kinematic body's next target
void pxBodyGetLinearVelocity(const PxBody* body, float out[3]);
void pxBodyGetAngularVelocity(const PxBody* body, float out[3]);
void pxBodySetLinearVelocity(PxBody* body, const float v[3]);
void pxBodySetAngularVelocity(PxBody* body, const float v[3]);
void pxBodyAddForce(PxBody* body, const float v[3], int mode, bool wake);
void pxBodyAddTorque(PxBody* body, const float v[3], int mode, bool wake);
bool pxBodySleeping(const PxBody* body);
float pxBodySleepLinearVelocity(const PxBody* body);
float pxBodySleepAngularVelocity(const PxBody* body);
int pxBodyShapeType(const PxBody* body);
int pxBodyShapeGroup(const PxBody* body);
void pxBodySetShapeGroup(PxBody* body, int group);
int pxBodyShapeMaterial(const PxBody* body);
// The world box of the body's shape (its margin included).
void pxBodyShapeBounds(const PxBody* body, float min[3], float max[3]);

// Bodies whose shapes' boxes meet the box and whose shape group is in groupMask; at most room.
int pxWorldOverlapBox(const PxWorld* world, const float min[3], const float max[3], uint32_t groupMask,
                      PxBody** out, int room);
// Bodies whose shape boxes meet the sphere; at most room.
int pxWorldOverlapSphere(const PxWorld* world, const float centre[3], float radius, PxBody** out, int room);

// ---- Joints ----

PxJoint* pxJointCreateD6(PxWorld* world, const PxD6Desc& desc);
void pxJointRelease(PxWorld* world, PxJoint* joint);
PxBody* pxJointBody(const PxJoint* joint);
void pxJointGlobalAnchor(const PxJoint* joint, float out[3]);
int pxWorldJointCount(const PxWorld* world);

// ---- Diagnostics ----

// The engine's debug lines of the world (not while stepping).
void pxWorldDebugDraw(PxWorld* world, void (*line)(void* context, const float from[3], const float to[3],
                                                    uint32_t rgb),
                      void* context);
// Writes the world in the engine's own serialised form; false when it cannot.
bool pxWorldDump(PxWorld* world, const char* path);
