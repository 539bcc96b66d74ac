// Trackers: the placed instances of defs. Root trackers belong to the world record; every other
// tracker is made when something opens its parent and freed when the parent closes. Opening,
// closing, refreshing after a def changed (keeping the editor's per-tracker state), filing in
// the collision grid (root trackers unopened, expanded by the first walk that meets them), ids,
// uids and paths.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Grid;
struct GridIdxList;
struct GroupDef;
struct VisTray;

// Tracker flags.
inline constexpr uint32_t kTrackerEditorFlag2 = 0x2;      // cleared with the editor's opened state
inline constexpr uint32_t kTrackerEditorOpened = 0x4;
inline constexpr uint32_t kTrackerMoved = 0x8;            // the editor changed the matrix
inline constexpr uint32_t kTrackerTagged = 0x10;          // only inside trackerRefresh
inline constexpr uint32_t kTrackerNoCollide = 0x40;
inline constexpr uint32_t kTrackerNoColl = 0x100;         // inherited; collides only when asked
inline constexpr uint32_t kTrackerReceived = 0x200;       // in the current world update
// The world editor's: the tracker is in its selection, and the selection toggle picked it last.
inline constexpr uint32_t kTrackerEditorSelected = kTrackerEditorFlag2;
inline constexpr uint32_t kTrackerEditorPicked = 0x80;

// Editor flags and display flags of a tracker's edit info.
inline constexpr uint32_t kTrackerEditHidden = 0x2000;
inline constexpr uint32_t kTrackerDrawHidden = 0x1000;
// The editor's own bits of the edit flags: frozen (never selected), and the highlight colour
// drawn over the tracker's look.
inline constexpr uint32_t kTrackerEditFrozen = 0x8;
inline constexpr uint32_t kTrackerEditHighlight = 0x1000;

inline constexpr int kTrackerPathMax = 100;   // child indexes a saved path holds

// Grid entry types of trackerGridAdd.
inline constexpr int kTrackerGridOpened = 0;
inline constexpr int kTrackerGridUnopened = 1;

struct TrackerEditInfo {
    uint32_t editFlags;
    uint32_t drawFlags;
    uint8_t highlight[4];   // red, green, blue, alpha while kTrackerEditHighlight is set
    uint8_t colorPair[2][4];  // the def's fog or tint pair as the editor last set it
};

struct DefTracker {
    Mat4 mat;               // world matrix
    Vec3 mid;               // world centre of the def's box
    GroupDef* def;          // none: an empty slot every walk skips
    uint32_t flags;
    DefTracker* parent;     // none for a root
    DefTracker* entries;    // count children while open, else none
    int count;
    int32_t defVersion;     // the def's version when the tracker was made
    float radius;           // half the diagonal of the def's box
    int refStamp;           // root references: when last emptied by a world update
    GridIdxList* gridIdx;   // the grid slots that hold the tracker
    int collStamp;          // the grid's query stamp of the last query that tested it
    int id;                 // -1 for opened children; a root's id from the map server
    int dynIndex;           // position + 1 in the dynamic-object list, 0 none
    VisTray* visTray;       // the tray whose lists hold the tracker
    TrackerEditInfo* editInfo;
    Grid* lightGrid;        // the lights inside, built by the lighting code
    float ambientFactor;
    int fx;                 // effect handle for the def
    void** renderData;      // EArray of the renderer's entries
    uint8_t healthWord;     // the drawing code's health-state bits of a breakable object's child
    uint32_t healthStart;   // its fade's start, milliseconds
    void* vertexColors;     // the drawing code's per-piece vertex colours, none until relit
    int lodForced;          // 0: the level of detail by distance; n + 1: always level n
};

// Trackers made by trackerOpen and not yet closed.
extern int trackerOpenCount;

int trackerOpen(DefTracker* tracker);
void trackerClose(DefTracker* tracker);
// Closes and frees the tracker's children, keeping the tracker itself (its edit info, effects,
// render data and trays). One the world grid had opened is filed unopened again, so that the
// grid still finds it and opens it on the next query that meets it.
void trackerCloseChildren(DefTracker* tracker);
// Brings a subtree up to date with def: a changed version (or force) closes it and opens again
// what the editor had opened, keeping hidden, opened, selected, remembered and moved states.
DefTracker* trackerRefresh(DefTracker* tracker, GroupDef* def, bool force);
void trackerResetEditState(DefTracker* tracker);
void trackerUpdateMidRadius(DefTracker* tracker);
void trackerGetMat(Mat4 out, const DefTracker* tracker);
// The child indexes from below the root down to the tracker (and, when names is given, the def
// names: copied with strdup when copyNames, else pointing at the defs' names). Returns the
// depth, or -1 for no tracker or a path deeper than kTrackerPathMax (nothing written then).
int trackerGetPath(const DefTracker* tracker, int* indexes, char** names, bool copyNames);
// Opens the trackers along the path below root; null when depth is -1, the root has no def or
// an index is out of range. Names, when given, are not checked.
DefTracker* trackerFromPath(const int* indexes, DefTracker* root, int depth, char** names);
// The tracker's position in a depth-first numbering of the whole world tree.
int trackerGetUid(const DefTracker* tracker);
int trackerGetRootId(const DefTracker* tracker);
TrackerEditInfo* trackerGetEditInfo(DefTracker* tracker);
void trackerFreeRenderData(DefTracker* tracker);

// ---- Filing in collision grids ----
// A tracker's grid entries belong to the world grid (closing removes them from there); only
// the world grid holds unopened trackers.

void trackerGridAdd(DefTracker* tracker, GroupDef* def, Grid* grid, int type);
void trackerGridAddRef(DefTracker* tracker);
void trackerGridExpand(DefTracker* tracker, Grid* grid);
void trackerGridRemove(DefTracker* tracker, Grid* grid);
void trackerGridRemoveTree(DefTracker* tracker, Grid* grid);
void groupRefsRegrid();
// A free-standing tracker of an entity's private collision model: the model "GEO_Collision" of
// a geometry file, or a prepared def. None when the model is missing.
DefTracker* groupCreateCollisionTracker(const char* geoFile, GroupDef* prepared, const Mat4 mat);
// Closes and frees such a tracker; freeDef also frees the def made from the geometry file.
void groupFreeCollisionTracker(DefTracker* tracker, bool freeDef);
void trackerFreeAllRenderData();
void trackerPrintStats();

// Clears the editor's selected and opened flags of the tracker and every existing descendant,
// and each one's highlight (its edit info made when missing), so that it is drawn afresh.
void trackerMarkUpdate(DefTracker* tracker);
