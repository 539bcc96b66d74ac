// Group tree walks, texture swaps and mini trackers. The generic walk visits every def instance of
// the world in preorder with its world matrix and the texture swaps in force there. Once per
// world change it builds, for each instance whose texture binds differ from its model's own, a
// mini tracker: per model piece, the binds after every swap above it. The world walk draws an
// instance with those binds, found by its preorder number. Identical results are shared, so a
// city of repeated buildings under the same swaps costs a handful of records. Main thread only.
#pragma once

#include "system/mathutil.h"

#include <cstdint>
#include <string>

struct BasicTexture;
struct DefTracker;
struct GroupDef;
struct Model;
struct TexBind;
struct TexSwap;

inline constexpr uint32_t kWalkBindHash = 0x1;
inline constexpr uint32_t kWalkWorldMatrices = 0x2;
inline constexpr uint32_t kWalkTexSwaps = 0x4;

struct GroupTreeWalker {
    // Called at every def before its children; 0 stops the descent.
    int (*callback)(GroupDef* def, DefTracker* tracker, const Mat4 world, GroupTreeWalker* record);
    uint32_t flags;
    int32_t instance;          // preorder number of the instance being visited
    const uint8_t* tint;       // two 4-byte colours in force, or none
    TexBind* replaceTex1;      // the def's ReplaceTex entry 0 (a composite binding) in force
    BasicTexture* replaceTex2; // ReplaceTex entry 1 (a texture) in force
    uint32_t swapScope;        // index + 1 of the innermost swap scope, 0 none
    uint32_t bindHash;
    uint32_t editorOnly;
    void* user;
};

void groupTreeWalk(GroupDef* def, const Mat4 local, const Mat4 parent, DefTracker* tracker, GroupTreeWalker* record);
// Every root of the world from instance 0; the swap scopes are emptied afterwards.
void groupTreeWalkRefs(GroupTreeWalker* record, const Mat4 mat);
// One def from the record's instance; afterwards the instance is past the def's subtree.
void groupTreeWalkDef(GroupTreeWalker* record, GroupDef* def);
void groupTreeWalkAll(int (*callback)(GroupDef* def, DefTracker* tracker, const Mat4 world, GroupTreeWalker* record));

// The binding of a model's texture group after the record's replacement textures and swap
// scopes (innermost first), with its 11 layer textures and blend mode.
TexBind* modelTexBindSwapped(const GroupTreeWalker* record, Model* model, int group, BasicTexture** layers, uint32_t* blend);

inline constexpr int kMiniTrackerPieces = 4;
struct MiniTracker {
    TexBind** binds[kMiniTrackerPieces];   // by texture group; none: the piece's model's own
    int counts[kMiniTrackerPieces];
};

void miniTrackerSetInit();
MiniTracker* createMiniTracker(MiniTracker* tracker, int instance, bool welded);
void groupMiniTrackerBuild(Model* model, GroupDef* def, GroupTreeWalker* record, int instance, bool welded);
void groupDrawApplyTexSwaps();
// Builds the current set for one def numbered from firstInstance; answers the first number
// past the def's subtree, where the next def of the same set may start.
int groupMiniTrackersUpdate(GroupDef* def, int firstInstance);
void miniTrackerSetPush();
// The set current before the last push is current again; the pushed set's records stay (what
// was drawn with them is still to be rendered) until miniTrackerSetWorld at the frame's end.
void miniTrackerSetPop();
void miniTrackerSetWorld();
void miniTrackerSetClear();
MiniTracker* miniTrackerFind(int instance, bool welded);
// The binds piece of an instance draws with, or none for its model's own (also when the
// record was made for a model of fewer texture groups: the world changed since the build).
TexBind** miniTrackerPieceBinds(int instance, int piece, const Model* model);

// Graphics-tree nodes (characters and effects) with a texture override of their own: per texture
// group of the node's model, the binding the override gives it. A node without an override, or
// whose override changes nothing, gets none (false). A rebuild replaces what the node had.
struct GfxNode;
bool gfxNodeMiniTrackerBuild(GfxNode* node);
void gfxNodeMiniTrackerFree(GfxNode* node);
// Every node of a sibling chain and, depth first, everything below it.
void gfxTreeMiniTrackersBuild(GfxNode* first);
// The binds a node's model draws with, by texture group, or none for its model's own.
TexBind** gfxNodeMiniTrackerBinds(const GfxNode* node);
int gfxNodeMiniTrackerCount();
// A developer's listing of the swapped binds of a model's mini trackers in the current set,
// one block per texture group.
std::string miniTrackerDumpModel(const Model* model);

struct MiniTrackerStats {
    int different, same;
    int cacheHits, copies;
    int trackers;          // records of the current set
    int instancesWalked, swapsApplied;
};
MiniTrackerStats miniTrackerStats();
// Everything back to nothing (tests).
void miniTrackerReset();
// The world walk's bind lookup, the world's swap application and the developers' rebuild.
void gfxMiniTrackerInstall();
