// The content-editor look: an overlapping tab bar over a framed panel, the bulb bar button and
// the gradient panel backgrounds with an optional emblem.
#pragma once

#include <cstdint>

inline constexpr int kTabStyleGreen = 1;

// Labels: a growable list of message keys. The selected index (-1 none) after this frame's
// clicks.
int drawTabBar(float x, float y, float z, float scale, float width, float height, int style, const char** labels,
               int selected);
inline constexpr int kBulbBarDisabled = 1;
// 1 when clicked.
int drawBulbBar(const char* icon, const char* caption, const char* hoverIcon, float x, float y, float width, float z,
                float scale, int flags);
// Bulb header bar results.
inline constexpr int kBulbHeaderNothing = 0, kBulbHeaderClicked = 1, kBulbHeaderDelete = 2, kBulbHeaderDrag = 3;
// The slide offset (kept by the caller) stays within [-10, 30 x scale].
int drawBulbHeaderBar(const char* icon, const char* caption, const char* hoverIcon, float x, float y, float width,
                      float z, float scale, bool bright, float* slideOffset);
void drawArchitectBackground(uint32_t leftColour, uint32_t rightColour, float x, float y, float z, float scale,
                             float w, float h, uint32_t borderColour, bool emblem);
void drawArchitectBackgroundLeft(uint32_t leftColour, uint32_t rightColour, float x, float y, float z, float scale,
                                 float w, float h, float topOffset, float gradientRight, uint32_t borderColour);
