// The interface's scroll bar: a track-less tab of caps and a stretched middle with arrow buttons
// at both ends, dragged, clicked, held and wheeled; the caller owns the state and reads offset.
#pragma once

#include <cstdint>

struct CBox;
struct UIBox;

struct ScrollBar {
    int windowId;      // > 0 that window; 0 screen bar in skin colours; < 0 screen bar in white
    int grab;          // tab position less the mouse position at drag start (pixels)
    int offset;        // 0 .. content - view: the caller's scroll
    int dragging;
    int arrowHold;     // 0 none, 1 back, 2 forward
    int ribs;          // 0 .. 10
    int horizontal;
    int pulse;
    int pageButtons;
    float grabFraction;
    float fade;        // 0.5 .. 1
    float pulsePhase;  // 0 .. 1
    int colourFlags;   // bit 0: use colour
    uint32_t colour;
    int colourScheme;  // 0 none, 1 pale cyan, 2 pale yellow
};

inline constexpr int kScrollClick = 15;    // pixels (times the window scale) an arrow click moves
inline constexpr int kScrollHeldRate = 50; // pixels per frame-time unit while an arrow is held

// wheelArea (corners), else areaBox, else the window's rectangle is where the wheel scrolls.
// Always 0.
int doScrollBar(ScrollBar* bar, int view, int content, float x, float y, float z, const CBox* wheelArea,
                const UIBox* areaBox, float xScale, float yScale);
// The view and content lengths shown beside the bar, then the bar with no area and scales 1.
int doScrollBarDebug(ScrollBar* bar, int view, int content, float x, float y, float z);

// Forgets the art handles kept from the first call.
void scrollBarResetArtForTests();
