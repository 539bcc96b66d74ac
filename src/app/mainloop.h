// The frame loop: game_mainLoop runs frame after frame on the main thread until the process
// ends through the exit routine; engine_update is one frame's work, in a fixed order, reaching
// the subsystems above the shell through the service tables. The frame values and the game
// state live here, as does the quit request every way out of a session goes through.
#pragma once

#include "platform/process.h"
#include "system/mathutil.h"

#include <cstdint>

// Game time runs in thirtieths of a second.
inline constexpr float kTimestepsPerSecond = 30.0f;
inline constexpr float kRenderClockWrap = 65536.0f;

// The length of the last frame in thirtieths of a second: set by the frame limiter (the
// graphics frame's, or the shell's stand-in); the demo player overrides it.
extern float TIMESTEP;

// Game states.
inline constexpr int kGameStateCoreStart = 0;
inline constexpr int kGameStatePlay = 1;
inline constexpr int kGameStateShowcase = 2;  // the player's look shown alone
inline constexpr int kGameStateDemo = 3;
inline constexpr int kGameStateEngineStart = 4;
// Showcase states.
inline constexpr int kShowcaseIdle = 2;
inline constexpr int kShowcaseActive = 4;

// Frame values: process-wide, main thread only.
struct FrameValues {
    int loopFrames = 0;     // passes of game_mainLoop
    int frameCount = 0;     // engine_update runs (start-up's end sets it to 1)
    uint32_t cpuTicks = 0;  // the frame's scaled processor tick stamp
    double gameTime = 0;    // the sum of TIMESTEP
    float renderClock = 0;  // the sum of TIMESTEP, less 65536 whenever it passes 65536
    int gameState = kGameStateCoreStart;
    int showcaseState = kShowcaseIdle;
    bool firstMapReached = false;  // the game view was reached once
};
extern FrameValues g_frame;

// The desaturation fade (seconds and values 0..1); the map server's desaturation command
// writes its four fields in this order, and "desaturate" binds the target.
struct Desaturation {
    float delay;
    float value;
    float target;
    float fadeTime;
};
extern Desaturation g_desaturate;

// The developers' test display: the values "test1" to "test10" and "testVec1" to "testVec4"
// set, with the history its bars show (the current value first).
inline constexpr int kTestValues = 10;
inline constexpr int kTestVecs = 4;
inline constexpr int kTestHistory = 10;
extern float g_testValues[kTestValues];
extern float g_testVecs[kTestVecs][3];

// Console settings the frame reads; the game command table binds its rows to them (the names
// in quotes). The screen's own settings ("fullscreen", "maximize") are in displaymode.h.
extern int g_maxFps;              // "maxfps": 0 unlimited
extern int g_maxInactiveFps;      // "maxInactiveFps": 0 follows "maxfps"
extern float g_gamma;             // "gamma"
extern int g_priorityBoost;       // "priorityBoost"
extern int g_stopInactiveDisplay; // "stopinactivedisplay"
extern int g_testDisplay;         // "testDisplay"
extern int g_missionControl;      // "missioncontrol"
extern int g_searchVisible;       // "search_visible"
extern int g_animDebug;           // "animdebug": bit 0 runs the animation debug counters
extern int g_debugInfo;           // "debug_info"
extern int g_editNpc;             // "editnpc"
extern int g_canLook;             // "canlook" (the control table)
extern int g_camRotate;           // "camrotate" (the control table)
extern float g_cameraShake;       // "camera_shake": the camera shakes by it
extern int g_alwaysMobile;        // "alwaysmobile" (the control-debug table)
extern int g_noDebug;             // "nodebug": start-up keeps the system keys for the game
extern int g_reloadSeqsRequested; // set by "reloadSeqs": the next frame reloads the sequencers

// The loop; never returns. Records "game_mainLoop" in the loading progress record first.
[[noreturn]] void game_mainLoop(int loadTimer);
// One pass of the loop, housekeeping included (tests and the demo loop's neighbours).
void mainLoopFrame();
// One frame's work; the demo player runs it in a loop of its own.
void engine_update();
void engine_update_net();

void mainUpdateFrameTime();
void mainServeMenus();
void mainServeEditorMenus();
// The frame limit: "maxInactiveFps" while the window is inactive and that setting is not 0,
// else "maxfps".
int mainFrameLimit();
// The process priority a frame asks for: below normal while the window is inactive, else
// above normal with "priorityBoost".
ProcessPriority mainWantedPriority();

// Game states 1 and 2 switch the player's showcase on and off.
void setGameState(int state);
// Where the showcase camera stands from the shown entity: sideways, height, distance (3.4, 3.1,
// 20.5 at start). The creation screens place it for each screen.
void setShowcaseCameraOffset(const Vec3 offset);
void showcaseCameraOffset(Vec3 out);

// The quick login that ends start-up: with "quicklogin" naming a character slot (from 1).
void quickLogin();

// The quit request of the window's close button, the quit commands and the quit dialog:
// over the map link while one is up; without one a session ends at once (through winExit
// unless the player's quit target is the login screen). abort withdraws a logout under way.
void mainQuitRequest(bool abort);

// Makes this loop the shell's frame loop and answers the shell's frame questions (frame
// number, last frame's length, "maxfps", editors) from it. The program calls it before
// start-up.
void mainLoopInstall();

// Frame values, settings and the showcase back to their state at process start (tests).
void mainLoopReset();
