// The entity debug displays: the server's and the client's debug texts of the current target
// and the player, world-space debug texts, the control-state status lines, the panel of client
// facts, the server's debug buttons, and in 3-D the entity lines by "entdebugclient" bits and the
// debug power's area. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "system/mathutil.h"

struct BasePower;
struct Entity;

// "entdebugclient" bits.
inline constexpr int kEntDebugHistory = 0x01;      // the target's movement history
inline constexpr int kEntDebugServerPos = 0x02;    // server-side positions and facings
inline constexpr int kEntDebugTrail = 0x08;        // the player's server position trail
inline constexpr int kEntDebugFacing = 0x10;       // the player's interpolated facing
inline constexpr int kEntDebugPlayerPos = 0x20;    // as 0x02, the player only
inline constexpr int kEntDebugCapsules = 0x40;     // capsules of nearby entities
inline constexpr int kEntDebugSkeleton = 0x100;    // the target's skeleton
inline constexpr int kEntDebugPanelBits = kEntDebugHistory | kEntDebugServerPos | kEntDebugTrail;
inline constexpr int kEntDebugEntityBits = kEntDebugPanelBits | kEntDebugPlayerPos;

inline constexpr float kEntDebugTextRange = 200;   // world texts and items, from the camera
inline constexpr int kEntDebugTextLine = 13;       // pixels per line of an entity text
inline constexpr int kEntDebugZoomBand = 200;      // pixels from the left and top edges

struct EntDebugViewState {
    bool textsHidden;
    float zoom;         // the target text's smoothed zoom, 0..1
    float zoomTarget;
    int zoomSlot;       // the entity the zoom belongs to; 0 none
    bool panelShown;    // the client panel's "show"
    bool textDrawn;     // an entity text was up this frame
    bool overControl;   // the mouse was over a debug control when the last frame ended
};
// Once a frame, outside the passes (the main loop's entity-debug flag): keeps whether the last
// frame ended with the mouse over a debug control, and forgets its texts.
void entDebugFrameFlags();
EntDebugViewState& entDebugViewState();

// 2-D, called by the overlay pass.
void displayEntDebugInfoText();
void displayClientStuff();
void displayDebugButtons();
// 3-D.
void displayEntDebugLines();
void displayDebugPowerArea();

// The scale of a world text at a distance from the camera; 0 when it is not drawn.
float entDebugWorldTextScale(float distance);
// The target text's scale for a zoom, its height at scale 1 and the window's height.
float entDebugTargetTextScale(float zoom, int textHeight, int windowHeight);
// The colour of an entity's lines by kind (0xRRGGBB), random for other kinds.
uint32_t entDebugKindColour(int kind);
// The related entities' colour by hit points (0xAARRGGBB).
uint32_t entDebugHealthColour(float hp, float maxHp);
// Segments of a ring or disc of a radius.
int entDebugRingSegments(float radius);

// The player's control-state flags as the displays read them.
inline constexpr int kEntDebugServerIgnoresControls = 1;
inline constexpr int kEntDebugServerDisabledShell = 2;
inline constexpr int kEntDebugClientIgnoresControls = 4;
inline constexpr int kEntDebugTrailMax = 100;  // server positions of the player
inline constexpr int kEntDebugTemplateRadiiMax = 32;

// The power fields the area is drawn from, with the values the power definitions use.
inline constexpr int kEntDebugTargetNone = 0, kEntDebugTargetCaster = 1, kEntDebugTargetLocation = 20;
inline constexpr int kEntDebugAreaCharacter = 0, kEntDebugAreaCone = 1, kEntDebugAreaSphere = 2,
                     kEntDebugAreaLocation = 3, kEntDebugAreaBox = 9;
struct EntDebugPowerArea {
    int targetType = 0, effectArea = 0;
    float radius = 0, arc = 0, range = 0;  // the arc in radians
    Vec3 boxOffset = {}, boxSize = {};
    float templateRadii[kEntDebugTemplateRadiiMax] = {};  // the templates' inner and outer radii
    int templateRadiusCount = 0;
};

// What the displays read of the subsystems the tools do not reach: the cursor code's current
// target and hovered entity, the player's control state and server positions, hit points, NPC
// names and the power's area. The program's wiring fills it; a null member answers none.
struct EntDebugHooks {
    Entity* (*target)() = nullptr;
    Entity* (*hovered)() = nullptr;
    int (*controlFlags)() = nullptr;  // kEntDebug*Controls, kEntDebugServerDisabledShell
    void (*moveSpeed)(float out[4]) = nullptr;  // x, y, z and back
    int (*serverTrail)(Vec3* out, int max) = nullptr;  // newest first; the count
    bool (*hitPoints)(const Entity* e, float* hp, float* maxHp) = nullptr;
    const char* (*npcName)(const Entity* e) = nullptr;
    bool (*powerArea)(const BasePower* power, EntDebugPowerArea* out) = nullptr;
};
EntDebugHooks& entDebugHooks();
Entity* entDebugTarget();
Entity* entDebugHovered();

// What the displays read of an entity's sequencer (its graphics): the type's name and file,
// the level of detail in use and the four distances (three levels, then the fade-out end).
struct EntDebugTypeFacts {
    const char* name = "";
    const char* file = "";
    int lod = 0;
    float distances[4] = {};
};
bool entDebugTypeFacts(const Entity* e, EntDebugTypeFacts* out);  // false without a sequencer
bool entDebugPerBoneCollision(const Entity* e);
// The graphics root's position and its first bone's; false without them.
bool entDebugRootAndBone(const Entity* e, Vec3 root, Vec3 bone);
void entDebugBoneCapsules(const Entity* e, uint32_t colour);
void entDebugSkeleton(const Entity* e);
// A capsule under a matrix whose y runs from 0 to length.
void entDebugCapsule(const Mat4 m, float length, float radius, uint32_t colour);

// A prediction miss ("controldebug"): the console banner's text, and the hook that prints it
// (bits 0 or 1) and marks the two positions in the world (any bit). The follow step's debug
// lines, while entity debugging is on.
std::string entDebugMissedBanner(int id, int32_t time, const Vec3 server, const Vec3 client);
void entDebugControlMissed(uint16_t id, int32_t time, const Vec3 server, const Vec3 client);
void entDebugFollowText(int row, const char* text);

// The displays into the overlay passes and the lower subsystems' debug hooks within reach.
void entDebugDisplaysInstall();
void entDebugViewResetForTests();
