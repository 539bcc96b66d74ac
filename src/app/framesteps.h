// The small per-frame functions beside the frame loop: the desaturation fade, the developers'
// test display, the reloads and upkeep other subsystems asked for, the display-mode toggle,
// and the logout and map-loading waits.
#pragma once

#include <cstdint>

inline constexpr int kLogoutAbortLastKey = 236;  // keys 0..236 abort a logout
inline constexpr uint32_t kLogoutTextColour = 0x5050ffff;
inline constexpr float kLogoutTextDepth = 90.0f;
inline constexpr int kLogoutReferenceSize = 1024;  // outside the game view
inline constexpr int kLogoutTextRise = 30;         // above a quarter of the height
inline constexpr int kLogoutPromptGap = 60;        // the abort prompt below the countdown
inline constexpr int kTestDisplayRow = 13;
inline constexpr int kTestDisplayColumn = 60;
inline constexpr int kTestDisplayBarColumn = 76;
inline constexpr int kTestDisplayVecRow = 23;

// Moves the desaturation value toward its target by this frame's seconds.
void desaturateUpdate();
// Sets the fade as the map server's desaturation command gives it.
void desaturateSet(float delay, float start, float target, float fadeTime);

void testDisplayDraw();

// Door animations, the start of the game, the reloads file changes and commands asked for,
// the display-mode toggle, and one memory-pool compaction pass.
void checkOddball();

// Applies a wanted change of full screen (Alt+Enter or the "fullscreen" setting) or of the
// full-screen size; the first call only remembers the settings.
void windowResizeToggle();
void windowResizeToggleReset();  // forgets what the first call remembered (tests)
// The 2-D screen (when the menus scale uniformly) and the 3-D viewport, after a mode change.
void mainSetupViews();

// The logout countdown and its abort by a key, or the map-loading notice.
void checkLogoutProgress();
