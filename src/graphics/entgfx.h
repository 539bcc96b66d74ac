// The graphics side of one entity: its level of detail with hysteresis, the alpha-sort flags of
// its graphics tree, and its screen extents (name plates, reticles, target boxes, picking).
#pragma once

#include "system/mathutil.h"

struct GfxNode;
struct SeqInst;

inline constexpr float kLodStepMargin = 9.0f;       // feet, only when stepping to lower detail
inline constexpr float kLodCameraFree = 40.0f;      // camera distances beyond this push the bands
inline constexpr int kLodLowest = 3;

// Extents methods (SeqInst::extentsKind and the answer of entGetScreenExtents).
inline constexpr int kExtentsNone = 0;
inline constexpr int kExtentsBones = 1;
inline constexpr int kExtentsCapsule = 2;
inline constexpr int kExtentsLibraryPiece = 3;

// The bones whose pivots frame an entity on screen: the body, arms, hands, legs, feet, toes and
// the legs of four-legged creatures.
inline constexpr int kExtentsBoneCount = 37;
extern const int kExtentsBones37[kExtentsBoneCount];

// The level of detail for an entity distance feet from the camera; stored in the sequencer.
int seqChooseLod(SeqInst* seq, float distance);

// Flags the nodes of a sibling list and their subtrees that must be sorted as alpha.
void gfxTreeSetAlphaSortFlags(GfxNode* first);

// The screen corners (pixels of the current view) of the entity, and optionally the view-space
// points projected for them. Answers the method used (kExtents*), 0 without a sequencer or
// graphics root (everything written is then 0). capsulePoint is reserved for the capsule method.
int entGetScreenExtents(SeqInst* seq, const Vec3 capsulePoint, Vec2 ul, Vec2 lr, Vec3 ulView, Vec3 lrView);
// The view-space point above the head where name plates and reticles attach; false (and zero)
// without a sequencer.
bool seqGetOverheadPos(SeqInst* seq, Vec3 out);
// The screen position of the head (hair, head or hips bone with a model); false without one.
bool seqGetHeadScreenPos(SeqInst* seq, Vec2 out);

// The two ends of the entity's collision capsule placed by its matrix, and its radius.
void entGfxCapsuleEnds(SeqInst* seq, const Mat4 entMat, Vec3 a, Vec3 b, float* radius);

// The camera's fade of the controlled entity (the render-pass source of its alpha): the
// sequencer it applies to and the alpha; every other entity's source stays 255.
void entGfxSetPassAlpha(const SeqInst* seq, int alpha);
int entGfxPassAlpha(const SeqInst* seq);
// The current view's entity draw distance; 0 (no limit) outside a view or for an unlimited one.
float entGfxDrawDistance();

// The developers' level-of-detail overlay of an entity: its type's distances at column 50, then
// its distance from the camera, its level and the triangles of every model it draws.
void seqDebugShowLod(SeqInst* seq);
// The developers' costume listing of an entity: by bone, its geometry, textures and colours.
void seqDebugShowCostume(SeqInst* seq);
// Once a frame after the entities' pass: "checklod" and "checkcostume" show their blocks for the
// current target, else the player.
void entDebugOverlays();

// Fills the entity, targeting and render-tree members these own.
void entGfxInstall();
