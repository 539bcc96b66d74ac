// Graphics trees: the node hierarchies that characters, their attached effects and the sky are
// drawn from. Node pools and ids, linking and unlinking, deletion, lookup, world matrices,
// per-node material options, the re-hanging of effect nodes when a skeleton is rebuilt, and
// the refresh of node tricks after the tricks changed.
#pragma once

#include <cstdint>

#include "entity/bones.h"
#include "system/mathutil.h"

struct BoneAnimTrack;
struct MemoryPool;
struct Model;
struct SeqLight;
struct TrickNode;

// Node flags.
inline constexpr uint16_t kGfxNodeHidden = 0x2;        // the node and all below it are not drawn
inline constexpr uint16_t kGfxNodeCustomTex = 0x4;
inline constexpr uint16_t kGfxNodeSkeletonA = 0x20;    // on every skeleton node
inline constexpr uint16_t kGfxNodeSkeletonB = 0x40;
inline constexpr uint16_t kGfxNodeBaseSkeletonTrack = 0x80;
inline constexpr uint16_t kGfxNodeLightAsDoor = 0x100;
// The node takes its bone's geometry scale: the sequencer's per-bone body scale of the nearest
// bone above it, which the skin is drawn with but the bone matrices do not carry.
inline constexpr uint16_t kGfxNodeParentGeoScale = 0x1000;
inline constexpr uint16_t kGfxNodeNoPose = 0x8000;      // posing leaves the node alone

// Usage bits of a bone node.
inline constexpr uint32_t kGfxUseSkinnedBone = 1;
inline constexpr uint32_t kGfxUseCarriesSkin = 2;
inline constexpr uint32_t kGfxUseHasFx = 4;
inline constexpr uint32_t kGfxUseAbove = 8;

inline constexpr int kGfxCharPoolChunk = 2000;
inline constexpr int kGfxSkyPoolChunk = 16;
inline constexpr int kGfxTrickNodeChunk = 100;
inline constexpr uint8_t kGfxFreedByte = 0xFA;
inline constexpr uint32_t kGfxFreedId = 0xFAFAFAFAu;

struct GfxNode {
    uint32_t owner;          // the owning sequencer instance's handle; 0 for plain nodes
    uint32_t usageFlags;
    GfxNode* next;
    GfxNode* child;
    uint8_t alpha;
    uint8_t spareByte;
    uint16_t flags;
    int32_t boneId;
    Model* model;
    uint32_t drawWord;
    Mat4 mat;                // relative to the parent
    Vec3 basePos;
    // Beside the matrix: posing reads them with it for every bone each frame.
    Vec3 restOffset;         // the track's rest position less the base skeleton's
    const BoneAnimTrack* animTrack;   // the bone's track in the current animation
    uint32_t drawWords[4];
    void* splat;             // owned
    void* clothObject;       // owned
    uint8_t spare2;
    uint8_t trickFromModel;  // 1: trickNode is a copy of the model's trick
    uint8_t blendMode;       // worked out by the drawing code
    uint8_t spare3;
    uint32_t animData;
    uint32_t id;
    void* seqData;           // into the owner's sequencer instance
    uint8_t rgb1[4];
    uint8_t rgb2[4];
    TrickNode* trickNode;
    const void* customTex1;
    const void* customTex2;
    uint32_t drawWords2[2];
    GfxNode* parent;
    GfxNode* prev;
    uint8_t fxUseCount;      // FX attached to the bone; 200 and above saturate
    const uint8_t* vertexColors;   // per-vertex colours (4 bytes each) drawn instead of lighting; not owned
    // The lighting record a node without an owner is lit by (a cloth node takes its wearer's, a
    // debris piece has its own); not owned.
    SeqLight* light;
};

// A tree: its pool and its first and last top-level nodes.
struct GfxTree {
    MemoryPool* pool;
    GfxNode* root;
    GfxNode* tail;
    int dirty;
};
GfxTree* gfxTreeCharacters();
GfxTree* gfxTreeSky();

// Drops and recreates the character-and-effect pool (every node goes), frees the geometry the
// characters held and lets the drawing and effect code start afresh.
void gfxTreeInitCharacterAndFxTree();
// Counts the character tree's recreations: a node kept from an earlier count is gone.
uint32_t gfxTreeCharacterGeneration();
void gfxTreeInitSkyTree();

GfxNode* gfxTreeAllocNode(MemoryPool* pool);
// Appends node and the siblings after it under parent (or at the top level after the tail).
void gfxTreeInsertNode(GfxNode* node, GfxNode** root, GfxNode** tail, GfxNode* parent);
void gfxTreeUnlinkNode(GfxNode* node, GfxNode** root, GfxNode** tail);
// Frees what the node owns, fills it with 0xFA and returns it to the pool. Its children lose
// their parent link, so no live node points at freed memory.
void gfxTreeFreeNode(GfxNode* node, MemoryPool* pool);
// Frees a sibling chain and, depth first, everything below it.
void gfxTreeDeleteNodeList(GfxNode* first, MemoryPool* pool);
// Unlinks a node of the character-and-effect tree and frees it with everything below it.
void gfxTreeDelete(GfxNode* node);
// Depth first over nodes of that owner only: the first with the bone id.
GfxNode* gfxTreeFindNode(int boneId, GfxNode* first, uint32_t owner);
void gfxTreeFindWorldSpaceMat(const GfxNode* node, Mat4 out);
// The node's matrix relative to its parent as drawn: its local one, with its bone's geometry
// scale on the axes when it carries kGfxNodeParentGeoScale.
void gfxTreeDrawnLocalMat(const GfxNode* node, Mat4 out);
// The geometry scale a flagged node takes from the nearest bone above it; false (and 1, 1, 1)
// when it takes none.
bool gfxTreeParentGeoScale(const GfxNode* node, Vec3 out);
TrickNode* gfxTreeAllocTrickNode(GfxNode* node);

// Skeleton rebuild: stashes the effect nodes of other owners by their bone, deletes the old
// skeleton; after the caller built the new one, re-hangs them (1 when every one found its bone;
// the others are deleted with "GFXTREE: %s Bone missing from model! FX will die").
void gfxTreeStashForeignNodes(GfxNode* root, uint32_t owner);
int gfxTreeRehangNodes(uint32_t owner, GfxNode* root);

// Gives nodes their model's trick again after tricks changed (siblings and children).
void gfxTreeRefreshTricks(GfxNode* first);
// The drawing code's alpha-sort flags of a sibling list and its subtrees, after the models or
// tricks of its nodes changed (no change until that code is installed).
void gfxTreeRefreshAlphaSort(GfxNode* first);

// The next node id (tests only: the counter's wrap).
void gfxTreeSetNextIdForTests(uint32_t id);

// ---- Services of the drawing and effect code (each does nothing until installed) ----

struct GfxTreeServices {
    void (*freeSplat)(void* splat);
    void (*freeMiniTrackers)(GfxNode* node);
    void (*freeClothObject)(void* cloth);
    void (*refreshClothObject)(void* cloth);
    void (*resetDrawCounters)();
    void (*rebuildSkyObjects)();
    void (*preloadFxGeometry)();
    // Recomputes which nodes of a rebuilt sibling list and their subtrees sort as alpha.
    void (*setAlphaSortFlags)(GfxNode* first);
};
void gfxTreeSetServices(const GfxTreeServices* services);
const GfxTreeServices* gfxTreeServices();
