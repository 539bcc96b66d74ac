// The camera: the one camera record and its per-frame update (first person, third person with
// its distance search against the world, the server's cut-scene camera, the editor's orbit), the
// shake, the fade of the player's own model, and the copy of the camera between two clients of
// one user. Main thread only.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "system/mathutil.h"

struct DefTracker;
struct Entity;
struct GfxNode;

inline constexpr float kCamRayOffset = 0.6f;
inline constexpr float kCamMinRayLength = 0.5f;
inline constexpr float kCamCeilingMargin = 1.5f;
inline constexpr float kCamDeadHeight = 2.0f;
inline constexpr float kCamDefaultHeight = 6.0f;
inline constexpr float kCamGapBeyond = 5.0f;     // a gap wider than this between triangles is a spot
inline constexpr int kCamSamples = 30;
inline constexpr int kCamSampleSeed = 37;
inline constexpr float kCamSampleRadius = 1.8f;
inline constexpr float kCamGlide = 0.1f;         // of the gap per thirtieth of a second
inline constexpr float kCamCoordLimit = 1000000.0f;
inline constexpr float kCamEditorStartDistance = 30.0f;
inline constexpr int kOptionDisableCameraShake = 76;

struct CameraInfo {
    Mat4 base;
    Mat4 mat;  // rows: side, up, back; then the eye
    Mat4 viewMat;
    Mat4 viewMatAlt;
    Vec3 pyr;
    Vec3 targetPyr;
    float yawSpring;
    uint8_t locked;
    float requestedDistanceCopy;
    float distance;
    float collDistance;
    float requestedDistance;
    float leftFirstPerson;
    DefTracker* volume;
    uint32_t splatId;
    GfxNode* splat;
    uint32_t splatTree;  // the character tree's generation the splat was made in
};
extern CameraInfo cam_info;

// The camera's console values.
struct CameraVars {
    float fovCurrent;
    float fovCustom;      // not 0: replaces fovCurrent after every update
    int cameraDebug;      // 1 splat, 2 rays, 4 print, 16 fixed offset, 32 the old ray method
    Vec3 cameraDebugPos;
};
CameraVars& camVars();

// What the camera asks of others; each answers the neutral value until installed.
struct CameraHooks {
    bool (*editorActive)() = nullptr;
    bool (*editorLocked)() = nullptr;
    bool (*entityCutSceneApply)(CameraInfo* cam) = nullptr;  // true: it placed the camera
    bool (*detachedActive)() = nullptr;
    void (*detachedUpdate)(CameraInfo* cam) = nullptr;
    // The sky's depth-of-field distances (focus, near, far) for a cut scene's -1.
    void (*skyDof)(float out[3]) = nullptr;
    void (*ownEntityInside)(bool inside) = nullptr;  // the controlled entity seen from inside
};
void camSetHooks(const CameraHooks& hooks);
const CameraHooks& camHooks();

// The depth-of-field override a cut scene sets (mode 2).
struct CamDofOverride {
    int mode;
    float focusDist, focusValue, nearDist, nearValue, farDist, farValue;
    int elapsed, duration;
};
const CamDofOverride& camDofOverride();

// The server's cut-scene camera as the camera runs it: times are seconds since 2000.
struct CamCutScene {
    bool active;
    Mat4 current, start, end;
    float currentDof, startDof, endDof;
    uint32_t startTime, endTime;
};
CamCutScene& camCutScene();
// One step at nowMs (milliseconds since 2000); mat receives the camera.
void camCutSceneStep(CamCutScene* cut, int64_t nowMs, Mat4 mat);

void camUpdate();
void camShake(float pitch, float yaw, float roll);
void camSetPosition(const Vec3 pos, bool shake);
// The anchor's rotation; an overridden camera looks that way too.
void camSetRotation(const Mat3 rotation);
float camCalcHeight();
// The developers' camera readout (eye and yaw, pitch, roll in degrees) while "debug_info" is on;
// false, out untouched, while it is off.
bool camDebugText(char* out, int size);
void camFadeOwnEntity(CameraInfo* cam);
void camFirstPerson(CameraInfo* cam);
void camThirdPerson(CameraInfo* cam);
void camEditor(CameraInfo* cam);

// The third-person search, in parts (tests and the benchmark call them).
// Candidate distances from the camera splat's triangles, falling; answers the count (>= 1).
int camFindGoodSpots(const GfxNode* splat, float distance, float* out, int max);
// The 30 sample offsets' radius and angle (degrees) for sample i.
void camSampleOffset(int i, float* radius, float* angleDegrees);
// The distance the samples allow; pushed reports a camera pushed in.
float camFindDistance(CameraInfo* cam, const Vec3 target, float distance, bool* pushed);

// Editor orbit state.
struct CamEditorState {
    Vec3 focus;
    float distance;
};
CamEditorState& camEditorState();

// Camera sharing between two clients of this user: plain values only, versioned and sized.
inline constexpr uint32_t kCamShareVersion = 1;
inline constexpr char kCamShareName[] = "VtrCameraShare";
struct CamShareBlock {
    uint32_t version;
    uint32_t size;
    uint32_t written;  // 0 until a master wrote it
    float base[12], mat[12], viewMat[12], viewMatAlt[12];
    float pyr[3], targetPyr[3];
    float yawSpring, distance, collDistance, requestedDistance, fovCurrent;
};
CamShareBlock* camGetSharedMemory();
void camShareWrite(CamShareBlock* block, const CameraInfo* cam);
// Takes the block's values when they are whole and finite; the camera keeps its own splat and
// volume. False (nothing taken) otherwise.
bool camShareRead(const CamShareBlock* block, CameraInfo* cam);

// The entity the camera follows instead of the controlled one (0: none); it is dropped when its
// reference no longer resolves.
void camSetFollow(EntityRef ref);
EntityRef camFollowRef();
Entity* camFollowed();
// "camerafollowentity": follow the selected entity, or stop when it is the followed one or none.
void camFollowToggle(Entity* selected);

// While overridden the camera keeps the matrix its owner placed (demo playback, the showcase):
// the modes do not run, the view matrices still follow.
void camSetOverride(bool on);
// The showcase locks the camera: on, identity rotation at pos with the given field of view; off,
// the game's camera again at its default field.
void camShowcase(bool on, const Vec3 pos, float fovDegrees);
// Runs a cut-scene camera (an entity's, else the server's) for an overridden camera; true when
// one placed it.
bool camCutSceneApply();
// Forgets the server's cut-scene camera (a new map link).
void camCutSceneClear();

// The yaw swings back behind the player slowly after a settle; a speed of 1 is the normal pace.
inline constexpr float kCamSettleSpring = 0.01f;
void camSettle();
void camSetSettleSpeed(float speed);

// The wheel's notches of this frame for zooming, 0 once the console took the wheel this frame.
int camWheelDelta();
void camConsoleUsedWheel();
void camClearConsoleWheel();  // each input update

void camReset();  // tests
