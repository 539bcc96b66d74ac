// The splash: the logo window that a thread of its own shows, fading in, while the client loads.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSplashWidth = 400, kSplashHeight = 200;
inline constexpr int kSplashTickMs = 20;
inline constexpr int kSplashFadeStart = 10;  // the fade counter's first value
inline constexpr int kSplashFadeEnd = 99;    // from this value on the logo is opaque

// Starts the splash thread (nothing when it already runs).
void winShowSplash();
// Ends it: the thread closes its window and is gone when this returns.
void winHideSplash();
bool winSplashShown();
// Whether the splash may be shown (on by default; cleared for a client without a GUI).
void winSetSplashEnabled(bool enabled);
bool winSplashEnabled();

// The opacity (0..255) that a tick with the fade counter at `step` gives the logo.
int splashAlpha(int step);

// The variant's logo as RGBA pixels, top row first (the window icon and the splash picture).
void winMakeLogo(int variant, int width, int height, std::vector<uint8_t>& rgba);
