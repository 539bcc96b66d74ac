// Effect geometry nodes: records in the effect's node list, made by events with everything a
// behaviour asks for at creation (spin, start rotation, velocity, offset, scale, particle
// systems, a physics body), moved, faded, scaled and aimed each frame, killed (fading out) and
// destroyed. While the character-and-effect graphics tree exists each node owns a graphics
// node there (under its parent, or at the top following it) whose local matrix is the node's
// own; the node keeps its world matrix as a cache. Particle systems, sounds and the other
// attachments above this subsystem's built parts go through FxGeoHooks.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Behavior;
struct DefTracker;
struct FxCapeInst;
struct FxEvent;
struct FxGeoGroupDraw;
struct GroupDef;
struct FxObject;
struct FxParams;
struct GfxNode;

inline constexpr int kFxGeoNameSize = 40;  // 39 characters and the zero
inline constexpr int kFxGeoMaxParticles = 20;
inline constexpr int kFxSoundOwnerFirst = 1000;
inline constexpr int kFxSoundOwnerEnd = 90000;  // the counter wraps to the first id here

enum FxGeoState : uint8_t {
    kFxGeoAlive = 0,
    kFxGeoDying = 1,  // fading out
    kFxGeoDead = 2,   // fully faded: destroyed by the node pass
};

enum FxGeoFlag : uint8_t {
    kFxGeoArrived = 1,       // reached its magnet target
    kFxGeoDeathMade = 2,     // made by a death-triggered event
    kFxGeoNameRoot = 4,      // its name ends in "ROOT"
    kFxGeoOwnsBhvr = 8,      // its behaviour is a private override copy
    kFxGeoTintPending = 32,  // its tint goes to its own sequencer's model
    kFxGeoRelight = 64,      // its vertex colours were dropped: lit again on the next run
};

enum FxGeoMode : uint8_t {
    kFxGeoLookAtCamera = 1,
    kFxGeoCameraSpace = 2,
    kFxGeoStuck = 16,  // the whole byte, once a collision stuck the node
};

// Graphics-node flags the effect nodes set.
inline constexpr uint16_t kFxGfxNodeTinted = 0x200;   // its two colours tint the model
inline constexpr uint16_t kFxGfxNodeUpdated = 0x400;  // the node pass moved it this frame

struct Model;

struct FxGeo {
    uint32_t handle;
    FxGeo* next;  // older
    FxGeo* prev;  // newer
    FxObject* fx;
    const FxEvent* event;  // null for a root node
    int condition, eventIndex;
    char name[kFxGeoNameSize];
    GfxNode* parentNode;  // the graphics node it was attached at, when one was given
    Mat4 mat;             // world matrix
    Mat4 prevMat;         // at the start of the latest update
    Vec3 lastPos;
    float age;
    float lifeSpan;       // 0: unlimited
    uint8_t state;
    uint8_t root;
    uint8_t deathNode;    // made by a death-triggered event
    uint8_t alpha;        // its own, by its fades
    uint8_t drawAlpha;    // drawn with: its own alpha under the effect's
    uint8_t hidden;
    uint8_t splat;
    uint8_t flags;        // FxGeoFlag
    uint8_t mode;         // FxGeoMode
    uint8_t scaling;      // scaling towards "EndScale" has not finished
    uint8_t tint[3];
    uint8_t primary[4], secondary[4];  // the colour override: all 255 none
    uint8_t tinted;       // primary and secondary set from the parameters
    uint32_t childFx;     // handle
    uint32_t physicsBody; // actor id of the physics wrapper; 0 none
    uint32_t forceBody;   // the kinematic body of a "Drag" force; 0 none
    Vec3 velocity, angVelocity;
    Behavior* bhvr;       // shared, or the node's own copy (kFxGeoOwnsBhvr)
    Vec3 spin;            // radians per time unit
    Vec3 scale, minScale, maxScale;  // a clamp whose first component is 0 is off
    Vec3 rotation;        // the spin applied so far
    float fadeInClock, fadeOutClock;
    int soundOwner;       // kFxSoundOwnerFirst .. kFxSoundOwnerEnd - 1
    int soundEntry;       // the sound playing, -1 none
    void* particles[kFxGeoMaxParticles];
    int particleIds[kFxGeoMaxParticles];
    int particleCount;
    uint32_t magnet, lookAt, pMagnet, pOther;  // node handles, 0 none
    // The node's own graphics node (null without a character tree) and the id and tree
    // generation it had when made: a later difference means it is gone.
    GfxNode* gfx;
    uint32_t gfxId, gfxGeneration;
    GfxNode* follow;  // followed each frame by the event's "Update" flags
    int followId;     // -1 none
    uint32_t followGeneration;
    Model* model;
    uint8_t primaryTint[3], secondaryTint[3];  // of the parameters; 255, 255, 255 none
    float worldMatAge;            // the age at which mat was last computed; -1 never
    uint32_t seqHandle;           // its own sequencer; 0 none
    GfxNode* splatNode;           // the splat it lays, with its id and tree generation
    uint32_t splatId, splatGeneration;
    float seqAnimScale;           // its own sequencer's speed, the behaviour's "AnimScale"
    uint8_t seqAttachPending;     // a new move waits for the sequencer's models to load
    uint8_t* vertexColors;        // owned: one colour (4 bytes) per vertex of its model, or null
    // The world group it wears: the def, the world's load counter it was found in, its name
    // (owned) and the drawing record (owned) made on first use.
    GroupDef* groupDef;
    int32_t groupGeneration;
    char* groupName;
    FxGeoGroupDraw* groupDraw;
    FxCapeInst* cape;  // owned: the cape (or flag) it wears, or none
};

// The drawing record of a node's world group: its tracker, the volume it sits in, the alpha it
// is drawn with.
struct FxGeoGroupDraw {
    DefTracker* tracker;
    DefTracker* volume;
    uint8_t alpha;
};

// What the nodes reach above this subsystem's built parts. Each member does nothing (answers
// none) until installed.
struct FxGeoHooks {
    // Particle systems: made with the node's handle as owner; id out. Null when none is made.
    void* (*partCreate)(const char* name, uint32_t owner, int placement, int power, int showWhenTouched,
                        float scale, int* id) = nullptr;
    bool (*partValid)(void* system, int id) = nullptr;  // in use and still carrying the id
    void (*partStop)(void* system) = nullptr;           // stops emitting; it dies by itself
    void (*partKill)(void* system) = nullptr;
    // A positional sound at pos for the node's sound owner id.
    void (*playSound)(const char* name, const Vec3 pos, int owner, float radius, float rampStart, float volume,
                      int priority) = nullptr;
    // The world's line test from start to end; true with the hit point on a hit.
    bool (*lineHit)(const Vec3 start, const Vec3 end, Vec3 hit) = nullptr;
    // The camera's world matrix; false without one.
    bool (*cameraMat)(Mat4 out) = nullptr;
};
// The physics wrapper as the nodes use it (installed by the program's wiring: the effects may
// not reach it). Bodies are named by the wrapper's ids; 0 is none.
struct FxGeoBody {
    Vec3 pos, velocity, angVelocity;
    float density, radius;
    int group;
    float restitution, staticFriction, dynamicFriction;
    float extraGravity;  // vertical force added to the scene's gravity
    float drag, angularDrag;
};
struct FxGeoJoint {
    int dofs;  // kPhysJoint* bits of the behaviour's "PhysJointDOFs"
    Vec3 anchor;
    float angLimit, linLimit, breakTorque, breakForce;
    float linSpring, linSpringDamp, angSpring, angSpringDamp;
    bool collidesWorld;
};
struct FxGeoPhysicsHooks {
    bool (*active)() = nullptr;  // client physics runs and its scene exists
    int (*createSphere)(const FxGeoBody* body) = nullptr;
    // The body's pose and velocities; false once its actor is gone.
    bool (*bodyState)(int id, Mat4 pose, Vec3 velocity, Vec3 angVelocity) = nullptr;
    void (*release)(int id) = nullptr;
    // Convex bodies: shapes cooked once under a name; the body takes the node's pose.
    bool (*convexExists)(const char* name) = nullptr;
    void (*cookConvex)(const char* name, const Vec3* points, int count, int kind) = nullptr;
    int (*createConvex)(const char* name, const Mat4 pose, const FxGeoBody* body) = nullptr;
    bool (*hardware)() = nullptr;  // the hardware scene runs
    // A six-degrees-of-freedom joint holding the body at pose.
    void (*addJoint)(int id, const Mat4 pose, const FxGeoJoint* joint) = nullptr;
    // A kinematic body's next pose (the "Drag" force sphere).
    void (*moveKinematic)(int id, const Mat4 pose) = nullptr;
};
void fxGeoSetPhysicsHooks(const FxGeoPhysicsHooks& hooks);
const FxGeoPhysicsHooks& fxGeoPhysicsHooks();
void fxGeoSetHooks(const FxGeoHooks& hooks);
const FxGeoHooks& fxGeoHooks();

// Pool "fxEngineInitialize" of 200 per chunk; fxGeoDestroyPool frees it (engine start).
void fxGeoInitPool();
void fxGeoDestroyPool();
int fxGeoLiveCount();
// The next sound owner id (1000 .. 89,999, wrapping); tests set the counter.
int fxGeoNextSoundOwner();
void fxGeoSetSoundOwnerCounter(int next);

// A node under the effect (newest first), with a handle, its behaviour and what that behaviour
// sets at creation; null when none can be had (nothing is left in the list). parentWorld is
// the attachment's world matrix (null: the identity), parent its graphics node (or null);
// pivot (or null) is applied before the transform the event's "Inherit" takes from the
// parent. A root node starts at the pivot under its parent, as "Update" all places it.
// worldObject is the tracker of the world piece the effect was placed on (vertex lighting of a
// model that asks for it), or null.
FxGeo* fxGeoCreate(FxObject* fx, const FxEvent* event, int condition, int eventIndex, const char* name,
                   GfxNode* parent, const Mat4 parentWorld, const Mat4 pivot, bool root,
                   const DefTracker* worldObject = nullptr);
// Applies "Inherit" / "Update" flags (1..7) from the parent's matrix to m, the parent's axis
// lengths clamped by the two clamps (a clamp whose first component is 0 is off).
void fxInheritTransform(int flags, const Mat4 parent, const Vec3 minScale, const Vec3 maxScale, Mat4 m);
// The node's graphics node while it still is the one it made; null once gone (or never made).
GfxNode* fxGeoGfxNode(const FxGeo* node);
// The node's world matrix, recomputed from the graphics tree when its age moved on since the
// last time; null when the handle no longer resolves.
const Vec3* fxGeoGetWorldMat(uint32_t handle);
// The node's tints from the parameters: the primary and secondary colours by their count
// (white without, or with the parameters' own-tint flag), and the tint-pending flag.
void fxGeoSetTints(FxGeo* node, const FxParams* params);
// The node's colours at age t on its model's graphics node (and its tint flag).
void fxGeoApplyModelTint(FxGeo* node, float t);
// The node's colours at age t, tinted by its parameter tints, on its own sequencer's models
// (and the bone colours); the tint-pending flag is consumed.
void fxGeoApplySeqTint(FxGeo* node, float t);
// The node's own sequencer running the animation (an entity type name), under its graphics node
// at the behaviour's speed; "failed to create anim %s" and false when it cannot be made.
bool fxGeoCreateAnim(FxGeo* node, const char* anim);
// One frame of the node's own sequencer: the effect's state bits and the event's "SetState"
// names, the move chosen at the origin's speed, weapon effects hidden for origins that ask, the
// animations attached once the models are in, alpha handed down, the bones posed.
void fxGeoAnimate(FxGeo* node, uint32_t originSeq, const uint32_t* fxState, int alpha, float timeScale,
                  const char* setState);
// The cape of one of the event's "Cape" lines, chosen at random, for the origin sequencer and
// the effect's parameters.
void fxGeoCreateCape(FxGeo* node, uint32_t originSeq, const FxParams* params);
// One frame of the node's cape: rebuilt after cape data reloaded; reset while its owner is hidden;
// else its cloth updated from the harness skinned by the origin's skeleton (a cape), from the
// harness placed at its owner (a flag), or from fixed hooks.
void fxGeoUpdateCape(FxGeo* node, uint32_t originSeq);
// Wears the group def on the node (the "External" world group of the effect).
void fxGeoSetWorldGroup(FxGeo* node, GroupDef* def);
// One frame of a world-group node: the def found again after the world reloaded, its tracker
// made or refreshed when the def or the volume it sits in changed, its mini trackers built once
// per def, the group drawn at the node.
void fxGeoUpdateWorldGroup(FxGeo* node, const void* lighting, int alpha, bool attach);
// Drops the table of mini-tracker ids (the world editor rebuilt them).
void fxGeoResetMiniTrackers();
// Drops the node's cached lighting after the lights around it changed: its vertex colours (lit
// again by fxGeoRelight) and the colours of its world group's trackers (the group drawing
// relights them when it next draws them).
void fxGeoResetLighting(FxGeo* node);
// A node whose lighting was reset: its vertex colours lit again from the world piece the effect
// sits on, as at creation.
void fxGeoRelight(FxGeo* node, const void* worldObject);
// The child effect of the node (empty or "0": none, success): keyframe 0 at the node's graphics
// node with the first sequencer, keyframe 1 with the second; the parameters' tints go along.
// 0 when it cannot be made.
int fxGeoCreateChildFx(const FxParams* params, FxGeo* node, const char* name, uint32_t seq1, uint32_t seq2);
// The splat of a splat node, laid again when it moved or changed size (its graphics node made
// when it has none).
void fxGeoUpdateSplat(FxGeo* node, int alpha);
// The camera shake and blur of the node's first frame by its distance to the camera; 1 when it
// started either.
int fxGeoShakeAndBlur(FxGeo* node);
// The event's "Part" lines as particle systems of the node (at most 20); 1 when all were made.
int fxGeoCreateParticles(FxGeo* node, const FxParams* params, int power, float particleScale);
// The life span of an event: "LifeSpan" plus jitter; a result at or below 0 is 0.001.
float fxGeoLifeSpan(float lifeSpan, float jitter);
// Starts the fade out of a living node: its child effect is soft-deleted, its particle systems
// stop emitting. 0 for a node whose graphics node is gone ("GEO: Bad node for %s").
int fxGeoKill(FxGeo* node);
// Unlinks and frees the node; its child effect is deleted (hard with the flag); a node named
// "Prime" sets 0x4 in its effect's pending-trigger word.
void fxGeoDestroy(FxGeo* node, bool hard);
// One frame: fades, moves, spins, scales, follows its magnet and look-at targets, collides.
// Trigger bits go into *triggers. True while it lives.
bool fxGeoUpdate(FxGeo* node, uint32_t* triggers, int alpha, float timeScale);
// Resolves the event's magnet, look-at and particle targets on the node's first frame.
void fxGeoFirstFrame(FxGeo* node);
// The trigger bit a node name of the "Prime" family sets on reaching its magnet; 0 for others.
uint32_t fxGeoPrimeArrivalBit(const char* name);
// The effect's oldest node of that name (no case) that is not dead; null when none.
FxGeo* fxGeoFind(FxObject* fx, const char* name);
FxGeo* fxGeoFromHandle(uint32_t handle);
// A sound entry of the event, none of its recently played ones; -1 without sounds.
int fxGeoPickSound(const FxEvent* event);
// Plays (or keeps playing) the node's sound.
void fxGeoPlaySound(FxGeo* node);

// ---- The nodes' particle systems (fxgeopart.cpp) ----

struct FxInfo;
// One frame of the node's systems: its world matrix as their emitter, its particle-magnet and
// particle-other targets' positions (in the system's space for local particles), the hidden
// flag, a set forget-previous-position flag, the effect alpha and the time scale. Systems that
// ended are forgotten.
void fxGeoUpdateParticles(FxGeo* node, int hidden, int forgetPrevPos, int alpha, float timeScale);
// One update of each of the node's systems that has a definition, drawn at once: the caller has
// the particle drawing set up (a capture or a portrait's warm-up).
void fxGeoUpdateAndDrawParticles(FxGeo* node);
// Whether the node's graphics node or one above it is hidden.
bool fxGeoGfxHidden(const FxGeo* node);
// The node's systems re-coloured from the parameters' tints: two colours rebuild each colour
// path with them; one shifts the definitions' colours from the effect's dominant hue to its.
void fxGeoRetintParticles(const FxParams* params, FxGeo* node, FxInfo* info);
// The particle pass's hooks for systems drawn as a graphics node's model.
void fxGeoInstallPartHooks();
