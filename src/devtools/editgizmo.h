// The world editor's guide shapes in the 3-D view: the measuring ruler, the transform tool's
// rotation circle, the lasso rectangle, wire spheres (sound radii, group bounds), the snapping
// grid and the flat reference grid. All are debug lines; colours have red in the lowest byte.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;

inline constexpr float kEditRulerHalf = 20;
inline constexpr float kEditTowardCamera = 0.1f;
inline constexpr int kEditCircleMinSegments = 25;
inline constexpr int kEditCircleMaxSegments = 1000;
inline constexpr float kEditLassoDepth = 1.125f;
inline constexpr int kEditGridLines = 257;
inline constexpr int kEditGroundHalf = 4096;
inline constexpr int kEditGroundSpacing = 128;

// Red lowest, then green, blue, alpha.
constexpr uint32_t editRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}
inline constexpr uint32_t kEditCircleColour = 0xFF0000FFu;     // red
inline constexpr uint32_t kEditDiameterColour = 0xFFFF0000u;   // blue
inline constexpr uint32_t kEditSpoke45Colour = 0xFF00FF00u;    // green
inline constexpr uint32_t kEditLassoColour = 0xFFFFFF00u;
inline constexpr uint32_t kEditBoundsColour = 0xFFFF0F0Fu;
inline constexpr uint32_t kEditGridPlainColour = 0x2DFFFFFFu;
inline constexpr uint32_t kEditGridHighlightColour = 0x4BFFFF00u;
inline constexpr uint32_t kEditGrid16Colour = 0x5500FFFFu;     // alpha 0x55, red and green
inline constexpr uint32_t kEditGrid4Colour = 0x41FF00FFu;      // alpha 0x41, red and blue

// Where the lines go: the renderer's debug lines unless a test records them.
using EditLineFn = void (*)(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1, float width);
void editSetLineSink(EditLineFn fn);   // null: the renderer
void editLine(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1, float width = 1);

// The view's ray through a screen point (y down), length units long; tests give their own.
using EditScreenRayFn = void (*)(float x, float y, float length, Vec3 start, Vec3 end);
void editSetScreenRay(EditScreenRayFn fn);   // null: the view's
void editScreenRay(float x, float y, float length, Vec3 start, Vec3 end);

// The camera position the shapes are pulled toward.
void editCameraPosition(Vec3 out);

void editDrawRuler(const Vec3 point, const Mat3* orientation);
// The point the ruler was last drawn at (the status block shows it).
void editRulerLastPoint(Vec3 out);

// The box holding every selected tracker's def box corners carried into the world by its
// matrix; false when no selected tracker has a def.
bool editSelectionBox(Vec3 lo, Vec3 hi);
// -1 with nothing selected; the pending placement piece's radius for one selected piece while a
// piece is pending; else the diagonal of the selected trackers' world box.
float editSelectionSize();
// The pending placement piece's radius, or a negative value without one (the transform tool
// answers it).
using EditPlacementRadiusFn = float (*)();
void editSetPlacementRadius(EditPlacementRadiusFn fn);

// Segments of a circle of size s: s x 0.05 held to 25..1000.
int editCircleSegments(float size);
// Spoke colour at an angle in degrees: white at multiples of 90, green at 45, else red.
uint32_t editSpokeColour(double degrees);
void editDrawRotationCircle(const Vec3 centre, const Mat3 orientation, int axis);
// Forgets the cached circle size (the selection changed under the same count).
void editRotationCircleForget();

void editDrawLassoRect(int x1, int y1, int x2, int y2);
// rgb 0xRRGGBB (top byte 0: opaque).
void editDrawSphere(uint32_t rgb, const Mat4 mat, float radius, int rings);
void editDrawBoundsSphere(const Vec3 centre, float radius);

// The sounds "sound_info" lists: the spheres are drawn for each.
struct EditSoundSphere {
    Vec3 pos;
    float radius;
    DefTracker* tracker;
};
void editSoundSpheresSet(const EditSoundSphere* list, int count);
void editDrawSoundSpheres();

// The snapping grid, kept from the transform tool's request to the next view drawing. The
// frame's rows 0 and 2 span the plane; axis0/axis1 keep the families of lines along row 0 and
// row 2.
void editGridSet(const Mat4 frame, bool axis0, bool axis1, bool highlight);
void editGridDraw();
bool editGridPending();
float editGridCell();
void editDrawGroundGrid();

// The 3-D overlays of an editor frame: the snapping grid, the group-bounds spheres and the
// sound spheres. The transform tool's ghosts are models and come with the world walk.
void editDraw3D();

void editGizmoResetForTests();
