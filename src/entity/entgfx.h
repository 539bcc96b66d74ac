// The entity graphics pass: after the client walk, every live entity chooses its level of
// detail, decides whether it is visible, computes its opacity, is lit and animated (aim pitch,
// sprint smoothing, ragdoll blending) and places its ground shadow. Main thread only.
#pragma once

#include "system/mathutil.h"

struct Entity;

inline constexpr int kEntVisible = 0;
inline constexpr int kEntOccluded = 1;
inline constexpr int kEntNotInFront = 2;
inline constexpr int kEntHidden = 3;
inline constexpr float kEntOccludedGraceTicks = 30.0f;
inline constexpr int kEntInViewBit = 64;
inline constexpr int kEntNearPlaneBit = 16;
inline constexpr float kEntLightRaise = 0.1f;
inline constexpr float kEntDefaultLightScale = 0.2f;
inline constexpr float kEntFindRadius = 0.1f;

void entClientGfxUpdateAll();
void entClientGfxUpdate(Entity* e);
int entClientUpdateVisibility(Entity* e, float focusDistance, const Vec3 camPos, bool isPlayer);
int entVisibilityTest(Entity* e, float focusDistance, const Vec3 camPos, bool isPlayer, bool* occluded);
int entAlpha(Entity* e, float focusDistance);
void entUpdateSimpleShadow(Entity* e, float cameraDistance);
// The ground shadow of the entity's sequencer unlinked and freed; it does not outlive the body.
void entFreeSimpleShadow(Entity* e);
Entity* entFindAtPos(const Vec3 pos);
// The aim pitch values of one frame (moves flagged to pitch at their target).
void entUpdateAimPitch(Entity* e);
// The ragdoll blend-out weight for t seconds left of a blend of total seconds.
float entRagdollBlendWeight(float left, float total);

struct EntGfxFrame {
    int drawn;
    bool hideAll;     // the debug switch that hides every entity
    bool entityList;  // the entity list display
    int listRow;      // its next row this frame
};
// The entity list display's line of one entity (and, for the selected one, its state names).
void entPrintDebugLine(Entity* e);
EntGfxFrame& entGfxFrame();
