// The physics recording viewer: a row of controls per motion recording at the bottom centre of
// the window, and the recorded steps drawn as lines in the world.
#pragma once

#include <cstdint>

inline constexpr int kPhysHighlightMs = 1023;
inline constexpr int kPhysRowHeight = 30;
inline constexpr int kPhysRecordingsMax = 256;  // rows a frame handles

// A recording's view state, made on its first use and kept by name.
inline constexpr uint32_t kPhysShown = 1, kPhys3D = 2, kPhysStay = 4, kPhysSeek = 8, kPhysHovered = 16;
struct PhysRecordingView {
    int current;
    int highlightStart, highlightEnd;
    int highlightMs;  // counts down from 1023
    uint32_t flags;
};

struct PhysViewSwitches {
    bool hideVelocity = false;
    bool hideInputVelocity = false;
    bool showEmpty = false;
    int seekId = -1;
};

// 0 from the 2-D pass, 1 from the 3-D pass; nothing while a debug menu exists.
void displayPhysicsRecording(int threeD);

PhysRecordingView* physRecordingView(const char* name);  // null until the recording was handled
PhysViewSwitches& physViewSwitches();

// The clock the highlight counts down by (milliseconds); null: the program's clock.
void physViewSetClock(int64_t (*nowMs)());
void physViewResetForTests();

// Into the overlay passes.
void physViewInstall();
