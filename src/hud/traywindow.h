// The tray window (window 3): its stack of tray rows, the slots with their icons, rings and
// animations, clicks that fire or make a power the default, the one drag of a tray object for
// the whole interface and its drops on slots and in the world. Main thread only.
#pragma once

#include "entity/tray.h"

struct AtlasTex;
struct CBox;
struct Entity;
struct WorldClickHooks;

inline constexpr float kTrayRowHeight = 50;
inline constexpr float kTraySlotSize = 40;
inline constexpr float kTraySlotLeft = 55;
inline constexpr float kTrayWindowWidth = 440;
inline constexpr float kTrayGrowStep = 0.1f;
inline constexpr float kTrayDimmedAlpha = 102;
inline constexpr int kChatTypeInfo = 3;
inline constexpr int kOptionDisableDrag = 28;

struct TrayDragState {
    bool dragging = false;
    TrayObj obj{};  // with the source's position fields; -1 each from outside the trays
    AtlasTex* icon = nullptr;
    int source = 0;
    float scale = 1;
};
TrayDragState& trayDrag();

AtlasTex* trayObjIcon(const TrayObj* obj, Entity* e);
void trayObjStartDrag(TrayObj* obj, AtlasTex* icon, int source, float scale);
// A drag started by another window from the box it drew the object in (the icon at scale 1,
// source value 0).
void trayObjStartDragAt(const CBox* box, AtlasTex* icon, TrayObj* obj);
void trayObjClearDrag();
void trayObjFromPower(AtlasTex* icon, int iset, int ipow);

// A drop of the dragged object on a slot (trayNum -1: the server tray). True when the drag
// ended; a refused drop says why and keeps it going.
bool traySlotDrop(Entity* e, int trayNum, int slot);
// The dragged object back into the slot it came from (mouse-look, a drop in the world).
void trayDragPutBack();

// One frame of a slot icon's growth towards target (t thirtieths of a second); sets the grown
// flag when it arrives at full size.
void trayIconGrow(TrayObj* obj, float target, float t);
// One frame of the sparkle after growing: false once it is over (flag and timer cleared).
bool traySparkleStep(TrayObj* obj, float t);

// One slot at centre (x, y): icon, rings, tooltip (for windowId), clicks, drags and drops.
// trayNum -1: the server tray. row is the main window's row, whose held flag decides whether a
// control-click fires; -1 for windows that show no row, where it sets the default power.
void traySlotDraw(Entity* e, int slot, int trayNum, int row, float x, float y, float z, float scale, uint32_t frameColour,
                  int windowId);

// What layout row i of n shows: a tray row 0..2, or -1 for the server tray.
int trayWindowRowShows(int i, int rows, bool serverLayout);
// The window's height after one frame towards rows x 50 x scale.
float trayWindowHeightStep(float current, int rows, float scale, float t);

int trayWindow();
void trayWindowInstall();
void trayWindowInstallDrops(WorldClickHooks* hooks);
void trayWindowResetForTests();
