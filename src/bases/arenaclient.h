// The client's arena state and its answers to the arena game commands: the kiosk list, the
// player's current event, the event timer and status text, victory counters, the start
// countdown, the results notice and the scheduled-event teleport offer; the arena client
// commands 98, 109 and 114. Main thread only.
#pragma once

#include <cstdint>

#include "bases/arenastruct.h"

struct Packet;

// Window ids.
inline constexpr int kArenaWindowCreate = 43;
inline constexpr int kArenaWindowList = 44;
inline constexpr int kArenaWindowResult = 45;
inline constexpr int kArenaWindowOptions = 106;

inline constexpr int kArenaCountdownFrom = 25;  // seconds left at which the timer text starts it
inline constexpr int kArenaTimeTextSize = 21;   // 20 characters and the terminator
inline constexpr int kArenaChatTypeNotice = 15;
inline constexpr float kArenaNoServerChatSeconds = 8;
inline constexpr int kArenaCompassTextCapacity = 64;

struct ArenaCountdown {
    bool running;
    uint32_t startTicks;  // scaled tick count, low 32 bits
    int32_t total;
    int32_t left;
};

// ---- Handlers of the server's game commands (packet after the command id)

void arenaReceiveKioskList(Packet* packet, int id);      // 112
void arenaReceiveEventList(Packet* packet, int id);      // 113
void arenaReceiveEventUpdate(Packet* packet, int id);    // 114
void arenaReceiveTrayDisable(Packet* packet, int id);    // 115: the score button shows
void arenaReceiveKioskSetOpen(Packet* packet, int id);   // 116
void arenaReceiveRankings(Packet* packet, int id);       // 136
void arenaReceiveStartCount(Packet* packet, int id);     // 137
void arenaReceiveEventTimer(Packet* packet, int id);     // 138
void arenaReceiveVictoryInfo(Packet* packet, int id);    // 139
void arenaReceiveLeaveChoice(Packet* packet, int id);    // 140
void arenaReceiveEventForEdit(Packet* packet, int id);   // 141
void arenaOpenRankings(Packet* packet, int id);          // 142

// ---- Client commands

// CLIENTINP_ARENA_REQKIOSK with both values; the kiosk list then empties and the list window
// rebuilds.
void arenaRequestKiosk(int filter, int tabData);
// The same with the list window's filter and selected tab.
void arenaRequestKioskFromWindow();
// CLIENTINP_ARENA_REQ_TELEPORT for the last offer shown.
void arenaRequestTeleport();

// ---- State and queries

ArenaEvent*** arenaGetKioskEvents();
// Null until an event update or an edit request made it.
ArenaEvent* arenaCurrentEvent();
// The creation window's working event, made on first use.
ArenaEvent* arenaEditEvent();
bool arenaEventRuleActive();
bool arenaIsInEvent();
bool arenaHasCurrentEvent();
bool arenaHasVictoryCounters();
const int32_t* arenaVictoryInfo();  // three counters
const char* arenaCompassGetText();  // null when none
bool arenaShowScoreButton();
bool arenaResultsPending();
int32_t arenaTeleportOfferId();
uint32_t arenaEndTime();
int32_t arenaPeriod();
int32_t arenaPeriodOffset();
const ArenaCountdown& arenaCountdown();
void arenaStartCountdown(int seconds);
// Navigation text (at most 20 characters): the time left, else a victory counter, else "".
const char* arenaTimerText();
// Death-window text (at most 20 characters): the time to the next period, else "".
const char* arenaPeriodText();
// "events:", a line per kiosk event, "--end--" on the console.
void arenaPrintKioskEvents();
// On map-server connection and on quitting to the login screen.
void arenaClearState();
// While results wait: the "stats_loop" sound (called by the creation window while drawn).
void arenaPlayResultSound();
// The navigation bar's countdown: arenaTimerText, null when it is empty.
const char* arenaCompassCountdown();
// The death window's view of the event: whether the player is in one; its respawn rule (either
// counter it waits on set), its period and the period's start (the timer's end less the phase).
bool arenaDeathWindowEvent(bool* respawnRule, int* period, uint32_t* start);
// The server's clock: seconds since 2000 with the server's offset.
uint32_t arenaServerNow();

// The state back to a fresh process (tests).
void arenaClientResetForTests();
