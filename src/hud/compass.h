// The compass window (window 7): a strip of ticks scrolling with the player's heading, the
// destinations' icons at their bearings, the team leader's star, and under the strip the
// navigation bar (the destination's name and map, or the script widgets while they are shown
// here), with an exit button on finished instanced maps. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "system/mathutil.h"

struct Waypoint;
struct WaypointTask;
struct ScriptUiWidget;

inline constexpr float kCompassWidth = 280;
inline constexpr float kCompassHeight = 60;
inline constexpr float kCompassStripHeight = 27;

// The heading's fraction of a turn from a yaw (0..1).
float compassHeadingFraction(float yaw);
// The signed fraction of a turn (-0.5..0.5) between the heading and the bearing of (dx, dz).
float compassBearingFraction(float yaw, float dx, float dz);
// An icon's size: 1 up to |r| 0.45, falling to 0.5 at the band's ends.
float compassIconSizeFactor(float r);
// The icon's centre on a window of that left edge and width.
float compassIconX(float r, float windowX, float windowWidth, float halfTickWidth, float scale);

// The exit button's state across frames: shown once a task of this instanced map finished or a
// trial ended, until the map changes.
struct CompassExitState {
    int lastInstance = -1;
    bool seenTask = false;
    bool taskFirstSeenFlag = false;
    bool shown = false;
    int trialStatus = 0;  // 0 none, 1 completed, 2 failed
    int staleTrialStatus = 0;
};
struct CompassExitInput {
    int mapType;
    bool baseMap;
    int mapInstance;
    bool hasTask;          // a team task exists on this map
    unsigned taskFlags;
    bool inTeam;
    int trialStatus;       // as the server last sent it
};
// One frame's step; true while the button shows.
bool compassExitStep(CompassExitState* state, const CompassExitInput& in);
CompassExitState& compassExitState();

// What the navigation bar and the exit button need of the missions and of the arena and raid
// code, which are not built yet. Each member left null answers nothing.
struct CompassHooks {
    // Missions: the team's task on this map; null when there is none.
    const WaypointTask* (*teamTask)() = nullptr;
    // Missions: the summary line (formatted text) of the task with that id, with its timer;
    // *reserved the width it keeps clear at each side. Null: no such task.
    const char* (*taskSummary)(const uint32_t taskId[3], float scale, float* reserved) = nullptr;
    // Arena: its compass text (a message key), the countdown under it (null none) and whether
    // the score button is offered.
    const char* (*arenaText)() = nullptr;
    const char* (*arenaCountdown)() = nullptr;
    bool (*arenaScoreButton)() = nullptr;
    // Supergroup raids: the compass text with its countdown, and the trophies-left text.
    const char* (*raidText)() = nullptr;
    const char* (*raidTrophies)() = nullptr;
};
void compassSetHooks(const CompassHooks& hooks);
const CompassHooks& compassHooks();

// The navigation bar's formatted text for a destination: the arena's or a raid's status, a
// task's summary, or the destination's name and map. Empty: nothing to say.
struct NavText {
    std::string text;
    float reserved = 0;       // the width the task summary keeps clear at each side
    bool scoreButton = false;  // the arena's score button goes at the bar's right end
};
NavText navBuildText(const Waypoint& w, float scale = 1);
// The line the bar shows alone once a trial or a task-less mission ended (the exit button shows).
const char* navEndedText(int trialStatus);

// Lays out (draw false) or draws the visible script widgets; their total height.
float compassDrawWidgets(float x, float y, float z, float inset, bool draw, float scale);

int compassWindow();
void compassInstall();
void compassResetForTests();
