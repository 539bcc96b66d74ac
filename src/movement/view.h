// What the player sees and shows: the body's orientation (its pitch blend, the facing the server
// asks for, the no-strafe turn towards the movement direction, the delayed turn after facing)
// and the camera angles and distance that the mouse, the turn and look keys and the zoom keys
// move. Main thread only.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "system/mathutil.h"

struct Entity;

inline constexpr float kDegrees = kPi / 180.0f;
inline constexpr float kFaceTicks = 15.0f;
inline constexpr float kFacePitchFold = 45.0f * kDegrees;
inline constexpr float kTurnDelayTicks = 15.0f;
inline constexpr float kBodyTurnPerTick = 25.0f * kDegrees;  // while the turn delay runs
inline constexpr float kNoStrafeWide = 175.0f * kDegrees;
inline constexpr float kNoStrafeNarrow = 130.0f * kDegrees;
inline constexpr float kNoStrafeTurnedOffset = 90.0f * kDegrees;
inline constexpr float kTurnAroundBackTicks = 15.0f;
inline constexpr float kTurnAroundTicks = 7.0f;
inline constexpr float kTurnOffsetPerTick = 10.0f * kDegrees;
inline constexpr int kBodyPitchHoldDiffMs = 49;
inline constexpr float kMouseSpeedMax = 6.0f;
inline constexpr float kSpeedTurnMax = 30.0f;  // degrees per tick
inline constexpr float kMouseAngleScale = 0.002f;
inline constexpr float kPitchRest = -2.0f * kDegrees;
inline constexpr float kPitchDriftPerTick = 5.0f * kDegrees;
inline constexpr float kPitchSpringPerTick = 3.75f * kDegrees;
inline constexpr float kPitchSpringMouseStop = 0.05f * kDegrees;  // of mouse pitch a frame
inline constexpr float kPitchMaxGround = 1.2217305f;              // 70 degrees
inline constexpr float kZoomStep = 3.0f;
// Face flag bit 1: the facing turns the view as well.
inline constexpr uint32_t kFaceTurnsView = 0x2;
inline constexpr int kPitchSettingSpring = 1;
inline constexpr int kPitchSettingFixed = 2;

struct PlayerView {
    int32_t mousePitch;  // 1: the mouse moves the pitch; 0: it rests at -2 degrees
    bool bodyPitchOn;
    float pitchBlend, blendStart;
    float turnOffset;  // extra body yaw towards the movement direction (no-strafe)
    float turnTimer;   // ticks of the turn-around left
    bool turnedAround;
    float turnDelay;   // ticks of the limited body turn after facing
    int32_t faceId;    // the entity faced (0 and no reference: a location)
    EntityRef faceRef;
    Vec3 faceLoc;
    float faceTime;  // ticks left to finish facing
    uint32_t faceFlags;
    float cameraPitch;  // free-camera pitch; the saved view pitch while following
};
PlayerView& playerView();
// Mouse pitch on, nothing facing, nothing turning (a control-state reset).
void playerViewReset();
// The entity type turns the body towards where it moves, as the "nostrafe" setting does.
bool playerTypeNoStrafe(Entity* e);

// ---- Facing (server commands) and the body

void playerFaceEntity(Entity* target);
void playerFaceLocation(const Vec3 pos);
// Once a frame after the steps, while the game view is shown: body pitch, facing or the body's
// yaw following the view, then the entity's matrix.
void playerUpdateBody(Entity* e, float ticks);

// ---- Camera

// Once a frame unless the camera is detached: edits the view or free-camera angles and the
// distance, then hands the camera its angles.
void playerCameraInput(float ticks);

// What the view needs of the graphics frame, the editor and the sequencer above it. Members
// left null: no camera to move or settle, the camera's yaw from the view, no editor, and no
// move that keeps a facing going.
struct ViewHooks {
    void (*camShake)(float pitch, float yaw, float roll) = nullptr;
    void (*settle)() = nullptr;  // the camera swings back behind the player
    void (*setSettleSpeed)(float speed) = nullptr;
    bool (*cameraYaw)(float* yaw) = nullptr;  // false: none known
    void (*overheadView)() = nullptr;         // orthographic mode's camera
    bool (*worldEditorActive)() = nullptr;
    bool (*editorHasKeyboard)() = nullptr;  // an editor panel took the keyboard
    // The camera modes in which following does not turn the view.
    bool (*followKeepsView)() = nullptr;
};
void playerSetViewHooks(const ViewHooks& hooks);
const ViewHooks& playerViewHooks();
