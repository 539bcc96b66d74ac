// The developer overlays' frame: the 2-D pass with its order and conditions, the 3-D pass, the
// rings of world-space debug lines (10,000) and texts (1,000) that other code fills, and the
// load covering that fades the loading picture out after a load.
#pragma once

#include <cstdint>

inline constexpr int kEntDebugLineMax = 10000;
inline constexpr int kEntDebugTextMax = 1000;
inline constexpr int kEntDebugTextLength = 49;
inline constexpr float kLoadCoverTicks = 60;  // 2 s of 1/30 s ticks
inline constexpr int kRdrCmdBegin2D = 21, kRdrCmdEnd2D = 22;

struct EntDebugLine {
    float end[3], start[3];
    uint32_t startColour, endColour;  // 0xAARRGGBB
};
struct EntDebugText {
    float position[3];
    char text[kEntDebugTextLength + 1];
    uint32_t value;
};

// Ring access: count (at most the ring's size) and the entry at an index of the ring.
void entDebugAddLine(const float start[3], const float end[3], uint32_t startColour, uint32_t endColour);
void entDebugAddText(const float position[3], const char* text, uint32_t value);
int entDebugLineCount();
int entDebugLineWriteIndex();
const EntDebugLine* entDebugLineAt(int index);
int entDebugTextCount();
int entDebugTextWriteIndex();
const EntDebugText* entDebugTextAt(int index);

// The passes (the graphics frame calls them through its hooks).
void displayDebugUI();
void displayDebug3D();
// The load covering of the 2-D pass; the request is raised when a load ends.
void displayCrazyLoadCovering();
void entDebugRequestLoadCover();
float entDebugLoadCoverTicksLeft();

// The steps later overlays add to the passes; each does nothing until its overlay is built.
struct EntDebugSteps {
    void (*entDebugInfoText)();     // 2-D, every player
    void (*netGraph)();
    void (*bitGraph)();             // 2-D, developers
    void (*scriptDebugInfo)();
    void (*performanceInfo)();
    void (*encounterStats)();
    void (*clientStuff)();
    void (*debugCameraEditor)();
    void (*debugButtons)();
    void (*cameraInfo)();
    void (*beaconDebugButtons)();
    void (*physicsRecording2D)();
    void (*beaconLines)();          // 3-D
    void (*debugPowerArea)();
    void (*entDebugLines)();
    void (*aStarRecording)();
    void (*encounterBeacons)();
    void (*physicsRecording3D)();
};
EntDebugSteps& entDebugSteps();

// Tests: every ring and the overlay state back to their start.
void entDebugResetForTests();
