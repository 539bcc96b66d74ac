// The supergroup window (id 13) and the supergroup actions on the current target: the roster
// refresh ("sgstats" on opening and every 60 seconds while open), invite, promote, demote and
// kick (names travel as one quoted argument), supergroup mode, quitting, the compact modes and
// the availability of the window's buttons.
#pragma once

#include <string>

inline constexpr int kWdwSupergroup = 13;
inline constexpr int kSgMemberLimit = 150;
inline constexpr float kSgRefreshSeconds = 60;
inline constexpr float kSgHeaderHeight = 85;
inline constexpr float kSgButtonBarHeight = 40;
inline constexpr uint32_t kSgQuitColour = 0xff0000ffu;

// Every frame, also while the window is closed; seconds is the frame's elapsed time.
void sgStatsRefreshTick(float seconds);
void sgStatsRequestNow();

void sgKickConfirm(const char* name);
void supergroupModeSet(bool on);

// Target actions (context-menu codes: 0 hidden, 3 available).
int sgHasSupergroup(void* = nullptr);
int sgCanInviteTarget(void* = nullptr);
int sgTargetIsJunior(void* = nullptr);
int sgCanKickTarget(void* = nullptr);
int sgCanPromoteTarget(void* = nullptr);
int sgCanDemoteTarget(void* = nullptr);
void sgInviteTarget(void* = nullptr);
void sgPromoteTarget(void* = nullptr);
void sgDemoteTarget(void* = nullptr);
void sgKickTarget(void* = nullptr);
void sgLeave(void* = nullptr);

// The button bar.
enum SgButton { kSgBtnPromote, kSgBtnDemote, kSgBtnRemove, kSgBtnRefresh, kSgBtnRaid, kSgBtnSettings, kSgBtnQuit,
                kSgBtnCount };
bool sgButtonAvailable(int button);
void sgButtonClick(int button);
// The header's mode and coalition buttons.
bool sgHeaderButtonsAvailable();

// The arrow's cycle of "HideHeader" and "HideButtons"; returns the height change asked
// (-85, -40 or +125) before the window's limits.
float sgCompactCycle();

// The window's draw function: the refresh first (also while closed), then the header, the
// roster and its selection handling, the button bar and the compact arrow.
int supergroupWindow();
void sgWindowResetForTests();
void sgWindowDrawResetForTests();
