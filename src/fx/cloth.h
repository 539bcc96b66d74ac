// Particle-grid cloth of capes, flags and tails: the model, its resolutions, the solver, the render
// mesh and the builders (definition text, cape models, harnesses, reduced levels).
#pragma once

#include <cstdint>

#include "system/mathutil.h"
#include "system/quat.h"

struct RtClothMesh;

// Indices of particles and render vertices are 16 bits wide.
inline constexpr int kClothMaxVertices = 65536;
inline constexpr float kClothDefaultGravity = -32.0f;
inline constexpr uint32_t kClothDiagonalRipple = 0x100;
inline constexpr int kClothDisabled = 0x1000;

enum ClothShape { kClothNone = 0, kClothSphere = 1, kClothPlane = 2, kClothCylinder = 3, kClothBalloon = 4, kClothBox = 5 };

// Global cloth settings: the debug listings print while `debug` is non-zero ("clothDebug").
struct ClothSettings {
    int debug = 0;
    float gravity = kClothDefaultGravity;
};
ClothSettings& clothSettings();

struct ClothConstraint {
    uint16_t a, b;
    float restLength;   // negative: resists compression only
    float invDistance;  // 1 / build distance, 0 for a zero distance
    float massFactor;   // 2 / (invMass a + invMass b)
};
static_assert(sizeof(ClothConstraint) == 16);

struct ClothAttachment {
    int32_t particle;
    float weight;
    int32_t hookA, hookB;
};
static_assert(sizeof(ClothAttachment) == 16);

struct ClothMesh;

struct ClothCollidable {
    int32_t type;  // ClothShape in the low 12 bits, kClothDisabled
    int16_t minLod, maxLod;
    Vec3 centre, axis, axis2, axis3;
    float planeD, halfLength, radius, extent3;
    ClothMesh* debugMesh;
};

struct ClothRenderData {
    int32_t width, height, count, subLod;
    ClothConstraint* constraints;
    int32_t attachmentCount, hookCount;
    ClothAttachment* attachments;
    float* restNormalLength;
    Vec3* positions;
    Vec2* texCoords;
    Vec3* normals;
    Vec3* binormals;
    Vec3* tangents;
    float* fold;
    Vec3* hookNormals;
};

struct Cloth {
    uint32_t flags;
    int32_t width, height, count, subLod;
    ClothConstraint* constraints;
    int32_t attachmentCount, hookCount;
    ClothAttachment* attachments;
    float* restNormalLength;
    int32_t minSubLod;
    float colRad;
    int32_t iterations[4];
    Vec3* initialPos;
    float* invMass;
    Vec3* bufferA;
    Vec3* bufferB;
    ClothRenderData render;
    ClothMesh* renderMesh;
    int32_t renderSubLod;
    Cloth* renderSource;
    Vec3 boundsMax, boundsMin, centre;
    float* collideAmount;
    Vec3* current;
    Vec3* previous;
    int32_t constraintCount[4];
    int32_t constraintLevels;
    ClothConstraint* constraintBuffer;
    int32_t collidableCount;
    ClothCollidable* collidables;
    int32_t teleported;
    Mat4 rootMatrix;
    Quat rootRotation;
    Mat4 prevEntityMatrix;
    Vec3 lastRootDelta;
    float gravity, drag, time;
    Vec3 windDir;
    float windSpeed, windScale;
    float rippleAmp, rippleFreq, ripplePeriod;
    Vec3 origin;
    int32_t renderVertexCapacity;  // render arrays are sized for this many vertices
};

struct ClothObj {
    Cloth* cloth;
    ClothMesh* meshes[4];
    int32_t maxSubLod;
};

struct ClothLodSet {
    int32_t count;
    int32_t current;
    int32_t subLod;
    ClothObj** objects;
    void* nodeState;      // the graphics node's cloth state (owned there)
    Vec3* hooks;          // hook positions for the simulation
    Vec3* hookNormals;    // hook normals for drawing
};

// Reports an error of the cloth code (formatted to at most 1,024 characters); returns -1.
int clothErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Model ----
Cloth* ClothCreate(int minSubLod);
void ClothDestroy(Cloth* cloth);
int ClothAllocParticles(int width, int height, Cloth* cloth);
Cloth* ClothCreateWithParticles(int minSubLod, int width, int height);
Cloth* ClothCreateFromPoints(int minSubLod, int width, int height, const Vec3* positions, const float* masses);
Cloth* ClothCreateGrid(int minSubLod, int width, int height, const Vec3 step, const Vec3 origin, float xScale,
                       int circle);
void ClothSetParticle(Cloth* cloth, const float* position, int index, float mass);
int ClothAddAttachment(Cloth* cloth, int particle, int hookA, int hookB, float weight);
int ClothFindHook(Cloth* cloth, int particle);
void ClothSetColRad(Cloth* cloth, float radius);
void ClothSetGravity(Cloth* cloth, float gravity);
void ClothSetDrag(Cloth* cloth, float drag);
void ClothSetWind(Cloth* cloth, const Vec3 dir, float speed, float scale);
void ClothSetRipple(Cloth* cloth, float amplitude, float frequency, float period);
void ClothSetIterations(Cloth* cloth, int n);
void ClothSetMinSubLod(Cloth* cloth, int value);
void ClothSetSubLod(Cloth* cloth, int value);
int ClothGetSubLod(const Cloth* cloth);
void ClothSetRootMatrix(Cloth* cloth, const Mat4 matrix);
int ClothAddCollidable(Cloth* cloth);
ClothCollidable* ClothGetCollidable(int index, Cloth* cloth);
void ClothCollidableSetLods(ClothCollidable* c, int minLod, int maxLod);
void ClothCollidableReset(ClothCollidable* c);
// Flags: bits 0-1 distance levels, bit 2 down-right and bit 3 down-left diagonals.
void ClothBuildConstraints(Cloth* cloth, int flags, int valueCount, const float* values);
void ClothCopyState(Cloth* dst, const Cloth* src);

ClothObj* ClothObjCreate(int maxSubLod, int minSubLod);
void ClothObjDestroy(ClothObj* obj);
void ClothObjBuildMeshes(ClothObj* obj);
ClothMesh* ClothObjGetMesh(ClothObj* obj, int subLod);

ClothLodSet* ClothLodSetCreate();
int ClothLodSetAddLevel(ClothLodSet* set, int maxSubLod, int minSubLod);
int ClothLodSetAppend(ClothLodSet* set, ClothObj* obj);
int ClothLodSetLevelCount(const ClothLodSet* set);
int ClothLodSetSelectObj(int index, ClothLodSet* set);
void ClothLodSetSelectLevel(ClothLodSet* set, int level);
void ClothLodSetSetSubLod(int subLod, ClothLodSet* set);
void ClothLodSetSetColRad(ClothLodSet* set, float radius);
void ClothLodSetSetDrag(ClothLodSet* set, float drag);
void ClothLodSetSetWind(ClothLodSet* set, const Vec3 dir, float speed, float scale);
void ClothLodSetSetRipple(ClothLodSet* set, float amplitude, float frequency, float period);
void ClothLodSetResetGravity(ClothLodSet* set);
void ClothLodSetUpdate(ClothLodSet* set, float dt);
Cloth* ClothLodSetCurrent(ClothLodSet* set);
void ClothLodSetDestroy(ClothLodSet* set);
// Sets alive (made and not yet destroyed); the render side's free counts them down.
int* clothLiveSets();

// ---- Solver ----
void ClothUpdate(Cloth* cloth, float dt);
void ClothIntegrate(Cloth* cloth, float dt);
void ClothIntegrateSimple(Cloth* cloth, float dt);
float ClothWaveShape(float x);
void ClothCollideAll(Cloth* cloth);
float ClothCollideParticle(const ClothCollidable* shape, float* point, float colRad);
void ClothCollideParticles(Cloth* cloth, const ClothCollidable* shape);
void ClothRelaxConstraints(Cloth* cloth);
void ClothUpdateAttachments(Cloth* cloth, const Vec3* hooks, float fraction, int recentre);
int ClothMoveRoot(const Mat4 root, Cloth* cloth, float dt, int force);
void ClothApplyRootDelta(Cloth* cloth, const Mat4 root, int rigid);
void ClothShiftOrigin(Cloth* cloth, const Vec3 origin);
int ClothMoveRootAndHooks(const Mat4 root, Cloth* cloth, float dt, const Vec3* hooks, int flag);
int ClothLodSetMoveRoot(ClothLodSet* set, float dt, const Mat4 root, const Vec3* hooks, int flag);
void ClothCollidableSetSphere(ClothCollidable* c, const Vec3 centre, float radius);
void ClothCollidableSetPlane(const Vec3 normal, ClothCollidable* c, const Vec3 point);
void ClothCollidableSetCylinder(const Vec3 p2, const Vec3 p1, ClothCollidable* c, float radius, float ext1,
                                float ext2);
void ClothCollidableSetBalloon(const Vec3 p2, const Vec3 p1, ClothCollidable* c, float radius, float ext1,
                               float ext2);
void ClothCollidableSetBox(const Vec3 axis1, ClothCollidable* c, const Vec3 centre, const Vec3 axis3,
                           const Vec3 axis2, float size1, float size2, float size3);

// ---- Render mesh ----
struct ClothMeshStrip {
    int32_t kind;  // 0 strip, 1 fan, 2 list
    int32_t indexCount;
    uint16_t* indices;
    int32_t minIndex, maxIndex;
};

struct ClothMesh {
    int32_t ownsArrays;
    int32_t stripCount;
    ClothMeshStrip* strips;
    int32_t vertexCount;
    Vec3* positions;
    Vec3* normals;
    Vec3* binormals;
    Vec3* tangents;
    Vec2* texCoords;
    float colour[4];
    void* textures[4];
    int32_t textureOptions[4];
    RtClothMesh* drawView;  // what the render thread draws (clothMeshDrawView)
};

int ClothRenderVertexCount(int width, int height, int subLod);
void ClothRenderSetup(Cloth* cloth, int generateTexCoords);
void ClothCopyToRender(Cloth* cloth, const Vec3* hookNormals, int bits);
void ClothRenderHookNormals(ClothRenderData* rd);
void ClothRenderCalcNormals(ClothRenderData* rd);
void ClothRenderSubdivide(ClothRenderData* rd);
void ClothRenderPrepare(ClothRenderData* rd);
ClothMesh* ClothBuildMesh(Cloth* cloth, int subLod);
void ClothLodSetPrepareRender(ClothLodSet* set);
// Only the first part of that: the current object's mesh and render sub-level for the next draw
// (the render thread rebuilds the mesh's vertices from the draw's positions).
void ClothLodSetChooseRenderMesh(ClothLodSet* set);
void ClothLodSetUpdateAndPrepare(ClothLodSet* set, float dt);
ClothMesh* ClothMeshCreate();
void ClothMeshFree(ClothMesh* mesh);
int ClothMeshAllocVerts(ClothMesh* mesh, int n);
int ClothMeshAllocStrips(int count, ClothMesh* mesh, int kind);
void ClothMeshCalcIndexRanges(ClothMesh* mesh);
void ClothCollidableBuildMesh(ClothCollidable* c);
void ClothCollidableFreeMesh(ClothCollidable* c);
void ClothCollidableDrawMatrix(const ClothCollidable* c, Mat4 out);
// The render thread's view of a mesh (strips and arrays as they stand); refreshed on each call.
RtClothMesh* clothMeshDrawView(ClothMesh* mesh);

// ---- Definitions and builders ----
int ClothParseDefinition(ClothLodSet* set, const char* text);
int ClothPlaceGrid(Cloth* cloth, int width, int height, const Vec3 step, const Vec3 origin, float xScale, int circle);
int ClothBuildGridFromTriList(int triCount, Cloth* cloth, int vertexCount, const Vec3* positions,
                              const Vec2* texCoords, const float* masses, float stiffness, const int* tris,
                              const Vec3 scale);
int ClothBuildAttachHarness(Cloth* cloth, int hookCount, const Vec3* harness);
int ClothBuildReducedLevels(ClothLodSet* set, float bottomXScale, float stiffness);
int ClothBuildReduced(int r, Cloth* cloth, const Cloth* source, float bottomXScale, float stiffness);
void ClothResampleFrom(Cloth* cloth, const Cloth* source, float bottomXScale);

// Installs the render thread's cloth hooks (render commands 85 and 86).
void clothInstall();
