// The world editor's picking and visibility operations: click selection, the lasso and its
// selection volume, select all, all instances of a model, inverting, hiding and freezing (and
// their "others" forms), framing the selection, the pivot selection and snapping a carried
// selection to the ground.
#pragma once

#include "system/mathutil.h"

struct DefTracker;

inline constexpr int kEditInvertTableSlots = 5000;
inline constexpr float kEditGroundRayUp = 1;
inline constexpr float kEditGroundRayDown = 1000;

// The piece under the cursor when "sel" last selected.
DefTracker* editLastClicked();
void editSetLastClicked(DefTracker* tracker);

// The selection volume through a screen rectangle: inside, outside or partial.
enum EditLassoResult { kLassoOutside = 0, kLassoInside = 1, kLassoPartial = 2 };
struct EditLassoVolume {
    Vec4 planes[5];   // a point p is inside when dot(n, p) + d >= 0 for every plane
};
// False for a rectangle without width or height.
bool editLassoVolume(int x1, int y1, int x2, int y2, EditLassoVolume* out);
bool editLassoContains(const EditLassoVolume& v, const Vec3 point);
EditLassoResult editLassoTest(DefTracker* tracker, const EditLassoVolume& v, int rootId);

// Where "setview" aims the editor camera.
struct EditViewTarget {
    Vec3 target = {0, 0, 0};
    float radius = 0;
};
EditViewTarget& editViewTarget();

void editClickSelect(DefTracker* underMouse);
void editLassoUpdate();
void editSelectAll();
void editSelectAllInstances();
void editInvertSelection();
void editHideSelection();
void editUnhideAll();
void editHideOthers();
void editFreezeSelection();
void editUnfreezeAll();
void editFreezeOthers();
void editSetView();
void editSetPivot();
void editGroundSnap();
bool editIsHidden(const DefTracker* tracker);
void editSetHidden(DefTracker* tracker, bool hidden);

// Step 18 of the editor frame: the requests above, by their command variables.
void editSelectionRequestsStep(DefTracker* underMouse);

void editPickResetForTests();
