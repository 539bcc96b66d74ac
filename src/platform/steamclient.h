// The Steam client library as the shell reaches it: the calls and callbacks it uses, served by a
// provider. No provider ships for this system, so the installed one is "none", which answers as
// a machine without a running Steam client: start-up fails and every call refuses.
#pragma once

#include <cstddef>
#include <cstdint>

// The library's result code for success, in callbacks.
inline constexpr int kPlatSteamResultOk = 1;

// Events the provider delivers, from inside runCallbacks only.
struct PlatSteamCallbacks {
    void (*userStatsReceived)(uint64_t gameId, int result);
    void (*userStatsStored)(uint64_t gameId, int result);
    void (*authTicketResponse)(uint32_t ticket, int result);
};

// Each member is required. The none provider is the reference for the refusals.
struct PlatSteamProvider {
    bool (*init)();
    void (*shutdown)();
    // Registers the events' receiver (null removes it).
    void (*setCallbacks)(const PlatSteamCallbacks* callbacks);
    void (*runCallbacks)();
    uint32_t (*appId)();
    bool (*requestCurrentStats)();
    bool (*setAchievement)(const char* name);
    bool (*getAchievement)(const char* name, bool* achieved);
    bool (*clearAchievement)(const char* name);
    bool (*resetAllStats)(bool achievementsToo);
    bool (*storeStats)();
    // A new ticket's handle (0 on failure) with its bytes in buffer and their count in *length.
    uint32_t (*getAuthSessionTicket)(void* buffer, int size, uint32_t* length);
    void (*cancelAuthTicket)(uint32_t ticket);
    uint64_t (*steamId)();
    // Never null.
    const char* (*personaName)();
};

const PlatSteamProvider* platSteamNoneProvider();
// The installed provider; the none provider until another is installed.
const PlatSteamProvider* platSteamProvider();
// The record must stay valid while installed; null puts the none provider back.
void platSteamSetProvider(const PlatSteamProvider* provider);
