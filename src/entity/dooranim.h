// Doors: the walk-in animation the map server starts when the player uses a door, the screen
// fade around the move to the far side (with its safety limits), the door exit that waits for
// the server's forced move, the enter-door and base-choice requests, and the leaving-mission
// countdown. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;
struct Packet;

// Walk-in states: 9 finished, 10 finished and reported to the server.
inline constexpr int kDoorAnimFinished = 9;
inline constexpr int kDoorAnimReported = 10;
inline constexpr int32_t kDoorAnimFlagFadeOut = 2;  // time to fade to black
inline constexpr float kDoorFadeSteps = 15;         // frame steps of a fade
inline constexpr float kDoorFadeBlack = 100;
inline constexpr uint32_t kDoorRequestSeconds = 10;  // a request older than this is not pending
inline constexpr uint32_t kDoorBlackSeconds = 30;    // the screen never stays black longer
inline constexpr uint32_t kDoorLoadWaitMs = 100;

// Door-exit states.
inline constexpr int kDoorExitNone = 0;
inline constexpr int kDoorExitWaiting = 1;  // black, waiting for the forced move
inline constexpr int kDoorExitLoading = 2;  // moved, waiting for the loads to finish

// The walk-in record the server sends; the controlled player's data holds at most one.
struct DoorAnimState {
    int32_t state;
    Vec3 entryPos;   // A
    Vec3 targetPos;  // B
    Vec3 stepPos;    // C, beyond the target; set by the walk step
    float stepSpeed;
    char* animation;  // the move name, owned; null for none
    int32_t flags;    // kDoorAnimFlag*
    int32_t value;
};

// What the doors need of the graphics frame and the render queue. Each member does nothing
// (or answers the neutral value given) until its owner installs it.
struct DoorGfxServices {
    void (*preloadTextures)() = nullptr;       // the textures around the camera
    void (*setRefreshAfterMove)() = nullptr;   // the scene refreshes once the player has moved
    bool (*loadsPending)() = nullptr;          // texture or geometry loads; neutral: none
    // A filled rectangle over the screen in the colour, between the render commands that bracket
    // the 2-D overlay.
    void (*fillScreen)(int width, int height, const uint8_t rgba[4]) = nullptr;
};

// Fonts and rich text: text drawn at a point with the current text colours.
struct EntFontServices {
    // The colours of the next text, top and bottom.
    void (*setTextColors)(const uint8_t top[4], const uint8_t bottom[4]) = nullptr;
    // The message key translated with one integer argument, drawn at (x, y) with the given
    // flags and scales.
    void (*printTextFlags)(float x, float y, int flags, float scaleX, float scaleY, const char* key,
                           int argument) = nullptr;
};

void doorSetGfxServices(const DoorGfxServices& table);
const DoorGfxServices& doorGfxServices();
void entSvcSetFont(const EntFontServices& table);
const EntFontServices& entSvcFont();

// The walk-in step for the controlled entity: 1 while it runs, 0 once finished (states 9, 10).
int dooranim_Step(DoorAnimState* anim, Entity* e);

// ---- Server commands

void receiveDooranim(Packet* packet);
// Null: the map link was lost; the door exit runs without a packet.
void receiveDoorexit(Packet* packet);
void receiveMissionKicktimer(Packet* packet);

// ---- Per frame

void dooranim_ClientUpdate();
// The movement code reports a forced move (a new position from the server).
void dooranim_OnForcedMove();
void dooranim_DrawFade();
void dooranim_DrawKickTimer(bool disconnect);

// ---- Fade

void dooranim_SetFade(float percent);  // current, start and target; clamped to 0..100
void dooranim_FadeIn();
void dooranim_FadeOut();
bool dooranim_IsBlack();
float dooranim_CurrentFade();
int dooranim_ExitState();
// The controls wait for up to 10 ticks after a door exit began.
bool dooranim_ExitWaiting();

// ---- Requests and queries

bool dooranim_HasDoorAnim();
// The controlled entity's walk-in record; null without one.
DoorAnimState* dooranim_Current();
// Position null: the volume the player stands in. Name null: none.
void dooranim_SendEnterDoor(const float* position, const char* name);
void dooranim_SendEnterBaseChoice(const char* text, int choice);
bool dooranim_DoorRequestPending();
void dooranim_ClearKickTimer();
int dooranim_KickTimeLeft();  // seconds, not below 0; -1 without a kick time
uint32_t dooranim_KickTime();  // seconds since 2000; 0 without one

// Frees the record of a player's data (the player data's release calls it).
void dooranim_Free(DoorAnimState* anim);

// Installs the handlers of the door and kick-timer commands, the door console commands and the
// shell's door members. Once at start-up.
void dooranimInstall();

// The module state back to a fresh process; the clock of the request and black-screen limits
// (whole seconds) and of the kick timer (seconds since 2000). Null: the system clocks (tests).
void dooranimResetForTests();
void dooranimSetClocksForTests(uint32_t (*seconds)(), uint32_t (*secondsSince2000)());
void dooranimSetSleepForTests(void (*sleepMs)(uint32_t ms));
void dooranimSetLinkForTests(bool (*up)());  // whether the map link is up; null: the link's answer
