// The cut-scene camera designer: the list of placed cut-scene cameras (numbered group objects
// of the map, or cameras kept only in the client), the view they give, and the editor that
// "debug_camera" opens over the game view.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct CameraInfo;
struct DefTracker;
struct Entity;

inline constexpr const char* kCutSceneCameraDef = "CutsceneCamera";
inline constexpr const char* kCutSceneCameraProperty = "CutSceneCamera";
inline constexpr float kCutSceneTrackRaise = 5;

enum CutSceneMode { kCutSceneOff = 0, kCutSceneDebug = 1, kCutSceneDesign = 2 };

struct CutSceneCamera {
    Mat4 mat;
    int relative;         // server id, 0 none
    int tracked;          // server id, 0 none
    DefTracker* tracker;  // a design-mode camera's world object
};

struct CutSceneState {
    int selected = 0;
    int nextNumber = 1;
    bool cameraOn = false;  // applies the selected camera in the game
    bool viewHidden = false;
    bool titleHidden = false;
    bool defRequested = false;
    int target = 0;         // the current target's server id, 0 none
};
CutSceneState& cutSceneState();

// The list: emptied and refilled from the world's cameras after each world receive (the next
// number stays).
int cutSceneCameraCount();
CutSceneCamera* cutSceneCameraAt(int index);
void cutSceneCamerasFromWorld();
// The number a camera placed with "-1" takes; the editor tells the map server.
int cutSceneCameraNumber(DefTracker* camera);

// Appends a camera at the matrix and selects it (its index).
int cutSceneCameraNew(const Mat4 mat);
// Removes a camera; the selection moves down with it.
void cutSceneCameraDelete(int index);

// True after placing the camera's view; false when none applies.
bool cutSceneCameraApply(CameraInfo* cam);
// Relative mode from the current target: the offset and a view facing along it.
bool cutSceneCameraMakeRelative(int index);
void cutSceneSetTarget(Entity* entity);

// The editor over the game view (the overlays' 2-D pass).
void displayDebugCameraEditor();

void cutSceneResetForTests();
