// The compass window (window 7): a strip of ticks scrolling with the player's heading, the
// destinations' icons at their bearings, the team leader's star, and under the strip the
// navigation bar (the destination's name and map, or the script widgets while they are shown
// here), with an exit button on finished instanced maps. Main thread only.
#pragma once

#include <string>

#include "system/mathutil.h"

struct Waypoint;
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

// The navigation bar's formatted text for a destination (empty: nothing to say).
std::string navBuildText(const Waypoint& w);

// Lays out (draw false) or draws the visible script widgets; their total height.
float compassDrawWidgets(float x, float y, float z, float inset, bool draw, float scale);

int compassWindow();
void compassInstall();
void compassResetForTests();
