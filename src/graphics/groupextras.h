// Work the world walk does on the way for particular kinds of def: the health-state children of
// breakable world objects with their timed fades and one-shot effects, the pulsing brightness of
// flagged defs, the wind sway of trees and plants, the per-vertex relighting of tracker models
// under a per-traversal budget and the effects of defs drawn under an owner.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GroupDef;
struct GroupDrawCtx;
struct Model;
struct TrickNode;

// Health-state word bits of a tracker.
inline constexpr uint8_t kHealthFxStarted = 0x01;  // the state's one-shot effect was started
inline constexpr uint8_t kHealthFxKilled = 0x02;   // the subtree's effects were killed
inline constexpr uint8_t kHealthShown = 0x04;
inline constexpr uint8_t kHealthFadingOut = 0x08;
inline constexpr uint8_t kHealthFadingIn = 0x10;

inline constexpr uint32_t kHealthFadeMs = 9000;
inline constexpr uint8_t kHealthRepairing = 0x80;
inline constexpr uint8_t kHealthFull = 100;  // the state of an object the server sent nothing for

// The health state in force while a dynamic object's subtree is drawn.
struct GroupHealthInForce {
    uint8_t state;  // low 7 bits health percent, bit 7 repairing
    bool on;
};
GroupHealthInForce& groupHealthInForce();

// The millisecond clock of the fades (a 32-bit count that may wrap); tests inject their own.
void groupHealthSetClock(uint32_t (*now)());
// Whether fades run (otherwise state changes take effect at once); tests inject their own.
void groupHealthSetFadesOn(bool (*on)());

// For a tracker with a dynamic index: the object's state byte comes into force. Answers whether
// a health state is now in force.
int groupHealthStateBegin(DefTracker* tracker, const GroupDef* def);
// 1 when the def (with its tracker) may be drawn under the state in force. With a context, the
// fade's alpha goes into it.
int groupHealthStateTest(DefTracker* tracker, const GroupDef* def, GroupDrawCtx* ctx);
// 1 when a dynamic ancestor's state hides the tracker; *breakable is set when the tracker's own
// def is breakable (the answer is then 0).
int groupTrackerHiddenByHealth(DefTracker* tracker, bool* breakable);
// The state byte of a 1-based dynamic index; full health when the server sent none for it.
uint8_t groupHealthStateOf(int dynIndex);

// Whether a tracker or its opened children still hold a live world effect; the kill deletes them.
bool groupSubtreeHasFx(const DefTracker* tracker);
void groupSubtreeKillFx(DefTracker* tracker, bool hard = false);

// For every drawn def with a tracker: its render data and light grid go into the context, the
// tracker opens when its children need trackers, a tray is made for a vis-tray def and an
// effect def keeps its world effect (main view only).
void groupDrawTrackerSetup(DefTracker* tracker, GroupDrawCtx* ctx, GroupDef* def);

// ---- Pulse ----

// The brightness of pulsing defs this frame (1.0 to 1.8 and back every 20 time steps).
float groupPulseBrightness(int frame, float timeStep);

// Whether the def pulses (a def flag no map text sets yet; code may).
inline constexpr uint32_t kGroupLoadPulsing = 1u << 7;
bool groupDefPulses(const GroupDef* def);

// ---- Relighting ----

// The model pieces of a def in the order its colour sets follow: its levels of detail, else its
// welded models, else its model. Answers the count (at most max written).
int groupDefModelPieces(const GroupDef* def, Model** out, int max);
// The vertices relit during a traversal, reset when the traversal stamp changes.
struct GroupRelightBudget {
    int traversal;
    int vertices;
};
GroupRelightBudget& groupRelightBudget();
// Whether relighting ignores the budget: the world editor with "fullRelight" on.
bool groupRelightForced();
// Computes the tracker's vertex colours, one set per model piece, from the light tracker's
// lights at the given brightness; unless forced, only while the traversal's count is at most
// "maxColorTrackerVerts". Answers whether the tracker now holds colours.
bool groupRelightTracker(DefTracker* tracker, DefTracker* lightTracker, int traversal, bool forced, float brightness);
// The colour buffer of a piece, or 0 when there is none or it was made for another vertex count.
uintptr_t groupTrackerPieceColors(const DefTracker* tracker, int piece, const Model* model);
// The trackers relit since the count was last taken; taking it starts it again.
int groupRelightTakeCount();
// Drops the tracker's vertex colours (a pulsing def relights every frame).
void groupTrackerDiscardColors(DefTracker* tracker);

// ---- Owner effects ----

// The effects a groupDrawDefMat owner (an effect node or entity) keeps for the effect defs of
// the group it draws, in the order the walk meets them.
inline constexpr int kGroupOwnerFxMax = 50;
struct GroupOwnerFx {
    uint32_t handles[kGroupOwnerFxMax];
    int count;
    int drawn;  // met during the current draw
};
// An effect def met without a tracker under an owner, on the main view: its effect is kept at
// the def's world matrix (camera x model-view), taken on while the owner holds fewer than 50.
void groupDrawOwnerFx(GroupOwnerFx* owner, const GroupDef* def, const Mat4 camera, const Mat4 modelView,
                      float scale, DefTracker* lightTracker, const uint8_t* tint);

// ---- Sway ----

inline constexpr int kSwayChannels = 64;
inline constexpr int kSwayWaveSize = 256;

struct SwayChannel {
    float speed, phase, value;
};
struct SwayState {
    float wave[kSwayWaveSize];
    SwayChannel channels[kSwayChannels];
    uint32_t random;  // the CRT-compatible generator's state
};
SwayState& swayState();

// Once per frame: the wave table and the channels advance by dt.
void swayUpdate(float dt);
float swayWave(float x);
// Turns the rotation of a model-view matrix by the trick's sway, on the channel of an instance.
void groupApplySway(const TrickNode* trick, int instance, Mat4 mat, float swayTime);

// Fills the world's members these own.
void groupExtrasInstall();
void groupExtrasReset();
