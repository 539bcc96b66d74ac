// Walks over the world tree from the root references: the def walk with a cursor that carries
// the world matrix, nesting state and hooks; the plain def walk with pruning; the tracker walk
// that opens trackers as it descends; and the collection of cursors at chosen defs.
//
// A def may (by a damaged file or update) be placed inside itself. Every recursive walk marks
// the defs it is inside; a placement of a def that is still in progress is skipped with an
// error instead of recursing for ever.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GroupDef;
struct GroupEnt;
struct GroupInfo;

// Cursor bits.
inline constexpr uint8_t kTravInVisTray = 0x1;   // at or below a vis-tray def
inline constexpr uint8_t kTravPostOrder = 0x2;   // enter everything, callback after the children
inline constexpr uint8_t kTravEnterHooks = 0x4;
inline constexpr uint8_t kTravStateHooks = 0x8;

struct GroupDefTraverser {
    GroupDef* def;
    Mat4 mat;
    GroupEnt* ent;            // the parent's child entry; none at a root
    int noCollCount;          // defs above with "NoColl"
    uint8_t flags;
    void* user;
    void (*enter)(void* user, GroupDefTraverser* trav);
    void (*leave)(void* user, GroupDefTraverser* trav);
    void* state;              // the user state the state hooks snapshot
    void* (*stateCreate)();
    void (*stateCopy)(const void* from, void* to);
    void (*stateFree)(void* snapshot);
};

// Nodes visited by the latest groupTreeTraverse.
extern int groupTreeVisitCount;

// The callback's zero result prunes the subtree (ignored with kTravPostOrder).
void groupTreeTraverse(GroupDefTraverser* trav, GroupInfo* info, int (*callback)(GroupDefTraverser* trav));
void groupTreeTraverseDefs(GroupInfo* info, int (*callback)(GroupDef* def, const Mat4 mat, void* user), void* user);
void groupForEachTracker(GroupInfo* info, int (*callback)(DefTracker* tracker, void* user), void* user);
// Result bits of the collect callback.
inline constexpr int kCollectKeep = 1;
inline constexpr int kCollectPrune = 2;
// An EArray of cursor copies, freed with groupTreeCollectFree.
GroupDefTraverser** groupTreeCollect(GroupInfo* info, int (*callback)(GroupDefTraverser* trav, void* user),
                                     void* user);
void groupTreeCollectFree(GroupDefTraverser*** list);

// ---- The in-progress marks of recursive def walks ----

uint32_t groupWalkBegin();
// Enters child (placed in parent) for the walk: false, with an error, when the walk is already
// inside child. saved receives the mark to restore on leaving.
bool groupWalkEnter(GroupDef* child, const GroupDef* parent, uint32_t walk, uint32_t* saved);
void groupWalkLeave(GroupDef* def, uint32_t saved);
