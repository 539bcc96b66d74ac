// The world editor's transform tool: a gizmo of three graphics-tree nodes (pivot, offset,
// scale) carrying ghost copies of the selection (or of a library piece being placed) in a
// private collision grid; per-frame moving, turning, snapping and nudges; the pick under the
// mouse with quick placement; radius editing by mouse; the typed-in toolbar; and selecting the
// contents of the selection's bounds.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GfxNode;
struct Grid;
struct GroupDef;

inline constexpr int kEditGhostMax = 12000;
inline constexpr float kEditPickLength = 10000;
inline constexpr const char* kEditOneItemOnly = "You can only do this with one item selected!";

// What the tool reads of the mouse each frame (screen pixels, y down); tests give their own.
struct EditPointer {
    int x = 0, y = 0;
    int dx = 0, dy = 0;
    bool leftHeld = false;
    bool captured = false;     // the mouse drives the camera
    bool focused = true;       // the program window has the keyboard
    bool inWindow = true;      // the pointer lies over the window
    Vec3 rayStart = {0, 0, 0}, rayEnd = {0, 0, 0};
};
using EditPointerFn = void (*)(EditPointer* out);
void editSetPointerSource(EditPointerFn fn);   // null: the interface's mouse and the view's ray
EditPointer editPointer();

// Steps of the grid (0.5 x 2^i) and of turns (the rotation table), in feet and degrees.
float editGridStepAt(int index);
// Cut toward zero to a whole step; rounded to the nearest step with an exact half toward zero.
float editSnapCut(float value, float step);
float editSnapRound(float value, float step);
// A sizing value after a frame's vertical mouse movement: 1 % of it (at least 0.01) a unit,
// never below 0.
float editRadiusStep(float value, float mouseDy);
// The outermost closed ancestor of a hit (the hit's ancestors walked up to an opened one).
DefTracker* editClimbClosed(DefTracker* hit);

// ---- The gizmo

bool editGizmoExists();
GfxNode* editGizmoPivot();
GfxNode* editGizmoOffset();
GfxNode* editGizmoScale();
// The paste transform: scale, then offset, then pivot.
void editGizmoTransform(Mat4 out);
int editGhostCount();
DefTracker* editGhostAt(int i);
Grid* editGhostGrid();

// (Re)builds the gizmo and its ghosts for the selection or the placement (at point, or ahead of
// the camera without one).
void editTransform(const Vec3* point);
// Deletes the gizmo and its ghosts, empties the private grid, closes the placement tracker.
void editTransformDelete();
// Around a world update: the pivot, offset and scale matrices of a gizmo that carries the
// selection (false without one); then the gizmo built again over the selection as restored,
// with the saved matrices when given, so that the ghosts follow the trackers the update
// replaced. A placement is left alone.
bool editTransformSave(Mat4 out[3]);
void editTransformFollowSelection(const Mat4* saved);
// Per-frame radius editing and gizmo movement; true when the gizmo was left alone.
bool editTransformUpdate(const Vec3 rayStart, const Vec3 rayEnd, bool toolbarHover);
// The pick under the mouse; the result of the click rules (or none).
DefTracker* editMouseHitUpdate(const Vec3 rayStart, const Vec3 rayEnd);
void editTransformBake();
void editTransformDrawGhosts();
// Draws and runs the toolbar; hover tells whether the mouse is over it.
void editTransformToolbar(bool* hover);
void editSelectContents();
bool editCanSelect(DefTracker* tracker);
// The picking flags' not-selectable bit ("select_notselectable", set every editor frame).
void editSetPickNotSelectable(bool on);

// ---- The placement (a library piece being placed) and its loading

GroupDef* editPlacementDef();
void editPlacementSet(GroupDef* def, const Mat3 rotation);
void editPlacementClear();
bool editPlacementCut();
void editPlacementSetCut(bool cut);
// A piece asked of the server ("defload") and not yet here.
bool editLibraryLoading();
const char* editLibraryLoadingName();
void editLibrarySetLoading(const char* name);   // null: cleared

// What the pick found, for the status block.
struct EditHitInfo {
    DefTracker* tracker = nullptr;
    int subObject = -1;            // the tracker's model triangle hit, -1 none
    Vec3 point = {0, 0, 0};
    Vec3 normal = {0, 1, 0};
    Mat3 frame;
    bool known = false;            // used as the pivot when the tool starts
    Vec3 vertexSnap = {0, 0, 0};
    bool haveVertexSnap = false;
    char snapText[16] = "";
    char defName[256] = "";
    char topName[256] = "";
};
EditHitInfo& editHitInfo();

// The tool's angles (radians): raw and snapped pitch, yaw, roll.
void editTransformAngles(Vec3 raw, Vec3 snapped);

// The toolbar: mode 0 absolute, 1 offset; fields x, y, z, then pitch, yaw, roll in degrees.
struct EditToolbar {
    int mode = 0;
    float values[6] = {0, 0, 0, 0, 0, 0};
    float shown[6] = {0, 0, 0, 0, 0, 0};
    char text[6][32] = {};
    int focus = -1;
};
EditToolbar& editToolbar();
// A field's text: "%1.2f", a value below 0.00001 in size as 0.
void editToolbarFormat(float value, char* out, int size);
// The text read with "%f"; unreadable text keeps the old value.
float editToolbarParse(const char* text, float old);
// Enter in a field: bake, then set (absolute) or add (offset) the angles and the position.
void editToolbarApply();

// "quickplaceonme": the quick-placement piece placed at the player and pasted at once.
void editQuickPlaceOnMe();
// The transform tool's editor-frame steps (the pick, radius and movement) and the camera's
// question whether a drag holds the view.
bool editTransformDragging();

void editTransformResetForTests();
