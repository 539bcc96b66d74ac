// The idle watch (away after five minutes, a warning at eighteen, logged out at twenty), the
// large centred countdown numbers, and the loading screen's tips. Main thread only.
#pragma once

#include <cstdint>

inline constexpr uint32_t kAfkAwaySeconds = 300;
inline constexpr uint32_t kAfkWarnSeconds = 1080;
inline constexpr uint32_t kAfkQuitSeconds = 1200;
inline constexpr const char* kAfkWarningText = "AFKTooLongWarning";
inline constexpr const char* kTipKeyFormat = "Tip_%i";
inline constexpr const char* kTipSetting = "LoadintTip";
inline constexpr int kTipTextMax = 2000;

struct IdleState {
    uint32_t lastActivity;  // 0: not tracking
    uint8_t away;
    uint8_t warning;
};
IdleState& idleState();

void afkCheck();
void afkWarningOk(void* data);

// A countdown the server started: its length in whole seconds from now.
void countdownStart(int seconds);
int countdownLength();  // 0 when none runs
void countdownDisplay();

void loadingTips_Init();
void loadingTips_Load();
void loadingTips_Draw(float z);
int loadingTipNumber();
const char* loadingTipText();

// The idle watch and the countdown read whole seconds of a monotonic clock (null: the tick
// clock), so that changing the wall clock neither logs a player out nor keeps one in.
void idleSetClock(uint32_t (*seconds)());
void idleResetForTests();

// Start-up: the frame step's idle, countdown and effect slots, the loading screen's tips and the
// server commands' announcements.
void idleAndFxInstall();
