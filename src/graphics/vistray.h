// Vis trays and portals: interiors are built of tray defs whose models carry portal points where
// they meet their neighbours. Matching points join trays into portals; an interior is drawn from
// the tray holding the camera through the portals in view and not occluded. World objects inside
// a tray (its details) are drawn only with it. The same graph answers whether a tray was drawn
// this frame and whether a sound reaches the listener. Main thread only.
#pragma once

#include "system/mathutil.h"

#include <cstdint>
#include <vector>

struct DefTracker;
struct GridIdxList;
struct GroupDrawCtx;
struct VisTray;

struct Portal {
    VisTray* target;   // the tray on the other side; none: unmatched
    Vec3 centre;
    Vec3 boxMin, boxMax;   // world space
    float radius;          // half the box diagonal
    int stamp;             // traversal of the last test
};

struct VisTray {
    DefTracker* tracker;
    std::vector<DefTracker*> details;
    std::vector<int> detailIndex;   // instance number of each detail, -1 until known
    int stamp;                      // traversal at which it was last drawn
    int portalCount;
    Portal* portals;
    int portalsBuilt;
    int instance;                   // the tray tracker's instance number, -1 until known
};

VisTray* vistrayFind(const DefTracker* tracker);
VisTray* vistrayGet(DefTracker* tracker);
// Every tray of the world, in creation order.
const std::vector<VisTray*>& vistrayAll();

void vistrayAddTracker(DefTracker* tracker);
void vistrayRemoveTracker(DefTracker* tracker);
void vistrayDetailAll(bool layers);
void vistrayUndetail(DefTracker* tracker, int depth);
void vistrayEnsure(DefTracker* tracker);
void vistrayFree(VisTray* tray);
void vistrayFreeDetails(VisTray* tray);
void vistrayDestroyAll();
void vistrayResetAll();
void vistrayDetailsFreeRenderData(DefTracker* tracker);
// Tracker close: a detail leaves its tray's lists; a tray tracker's record goes.
void vistrayRemoveListedTracker(DefTracker* tracker, VisTray* tray);
void vistrayDestroyForTracker(DefTracker* tracker);

// The tray enclosing a point (a probe 1.0 upwards through the world's volume filter), or none.
DefTracker* vistrayTrayAt(const Vec3 pos);

// Drawing, from the world walk.
void vistrayDrawCameraTray(GroupDrawCtx* ctx, const Mat4 view);
void vistrayDrawTrayPortals(VisTray* tray, int mode, GroupDrawCtx* ctx, const Mat4 view, bool visible);
void vistrayDrawVisible(GroupDrawCtx* ctx, const Mat4 view);
void vistrayDrawTray(DefTracker* tracker, GroupDrawCtx* ctx, int mode);
void vistrayNoteTracker(DefTracker* tracker, int index);
void vistrayNoteOutsideTray(DefTracker* tracker);
void vistrayClearOutside();
void vistraySetInstance(DefTracker* tracker, int index);
// After the walk: the trays drawn, sorted for vistrayWasDrawn.
void vistraySortDrawn();
// Whether the tray was drawn in the last walk; for none, whether the outdoors was walked.
bool vistrayWasDrawn(const DefTracker* trayTracker);
bool vistraySoundReaches(const Vec3 listener, const Vec3 sound);

struct VisTrayCounts {
    int portals, details;
};
// For the editor's panel (one record reused by every call); none without a built tray.
const VisTrayCounts* vistrayCounts(const DefTracker* tracker);

// The walk's tray hooks and the world's tray services.
void gfxVisTrayInstall();
