// Steam services: start-up and shutdown, the per-frame tick, statistics and achievements, the
// authentication ticket and the display name, over the provider of platform/steamclient.h.
// Every call that reaches the provider runs with the x87 precision the library expects.
#pragma once

#include <cstdint>

inline constexpr int kSteamTicketBufferSize = 1024;

// What the client relies on; read it with VTRSteam_GetState.
struct VTRSteamState {
    bool requested;         // "-launchedFromSteam", or installed through Steam
    bool active;            // start-up's VTRSteam_Init succeeded
    bool statsReceived;     // the user's statistics arrived for this application
    bool storePending;      // an achievement changed and is not yet being stored
    bool storeInProgress;   // a store was started and its answer has not come
    int debugLevel;         // "steamDebug": non-zero prints the "STEAM DEBUG:" lines
    uint32_t heldTicket;    // the authentication ticket handed out last, 0 for none
};
const VTRSteamState* VTRSteam_GetState();

// Start-up: with "-launchedFromSteam" (launchedFromSteam) or the application value
// "installedThroughSteam" equal to 1, initialises Steam, prints "Steam API initialized\n" and
// marks it active; otherwise, or when that fails, the client runs without it. True when active.
bool steamStartup(bool launchedFromSteam);
// The exit routine's part: cancels the held ticket and shuts Steam down (nothing when inactive).
void steamExitShutdown();

// The library's own start and stop; start registers the callbacks, stop removes them. Init
// answers the library's result.
bool VTRSteam_Init();
void VTRSteam_Shutdown();
// Once a frame while active: starts a pending store (one at a time), then runs the callbacks.
void VTRSteam_Tick();
// Forgets the statistics and asks for them again (the end of start-up).
bool VTRSteam_RequestCurrentStats();

// Achievements: false without calling Steam until the statistics arrived. A change that
// Steam accepted is stored by the next tick.
bool VTRSteam_SetAchievement(const char* name);
// True when Steam knows the achievement; *achieved tells whether it is earned.
bool VTRSteam_GetAchievement(const char* name, bool* achieved);
bool VTRSteam_ClearAchievement(const char* name);
bool VTRSteam_ClearAllAchievements();

// A new ticket's handle (0 on failure), its bytes in buffer (kSteamTicketBufferSize) and their
// count in *length. The bytes are never printed.
uint32_t VTRSteam_GetAuthSessionTicket(uint8_t* buffer, uint32_t* length);
void VTRSteam_CancelAuthSessionTicket(uint32_t ticket);
// Cancels the held ticket and holds a new one, for the web browser and the console command.
uint32_t steamRenewHeldTicket(uint8_t* buffer, uint32_t* length);
// Never null.
const char* VTRSteam_GetUserName();

// The messages' achievement grants reach these achievements.
void steamInstallMessageHooks();

// A badge with a Steam name was earned: grants the achievement when Steam knows it unearned.
void steamGrantBadgeAchievement(const char* steamName);

// The console commands, for the game command table. Each prints "Steam is not initialized\n"
// while Steam is inactive, and its answer on the console otherwise.
void steamCmdDebug(int level);                         // "steamDebug"
void steamCmdSetAchievement(const char* name);         // "steamGrantAchievement", "steamAddAchievement"
void steamCmdClearAchievement(const char* name);       // "steamRevokeAchievement", "steamRemoveAchievement"
void steamCmdCheckAchievement(const char* name);       // "steamCheckAchievement"
void steamCmdClearAllAchievements();                   // "steamRevokeAllAchievements", "steamRemoveAllAchievements"
void steamCmdGetUserName();                            // "steamGetUserName"
void steamCmdGenerateAuthSessionTicket();              // "steamGenerateAuthSessionTicket"

// Back to the state at load, for tests.
void steamResetForTests();
