// The Steam client library as the shell reaches it, and the "none" provider used without one.
#include "platform/steamclient.h"

#include <atomic>

namespace {

// Each none function refuses or does nothing, and kNone gathers them into one constant table.
// g_provider starts out pointing at it, so platSteamProvider has a table to return before
// platSteamSetProvider is ever called.
bool noneInit() { return false; }
void noneShutdown() {}
void noneSetCallbacks(const PlatSteamCallbacks*) {}
void noneRunCallbacks() {}
uint32_t noneAppId() { return 0; }
bool noneRequestCurrentStats() { return false; }
bool noneSetAchievement(const char*) { return false; }
// Clears the output as well, so a caller that ignores the result still reads a defined value.
bool noneGetAchievement(const char*, bool* achieved) {
    if (achieved) *achieved = false;
    return false;
}
bool noneClearAchievement(const char*) { return false; }
bool noneResetAllStats(bool) { return false; }
bool noneStoreStats() { return false; }
uint32_t noneGetAuthSessionTicket(void*, int, uint32_t* length) {
    if (length) *length = 0;
    return 0;
}
void noneCancelAuthTicket(uint32_t) {}
uint64_t noneSteamId() { return 0; }
const char* nonePersonaName() { return ""; }

// Entries follow the member order of PlatSteamProvider; swapping two of the same signature, such
// as noneInit and noneStoreStats, would still compile.
constexpr PlatSteamProvider kNone = {
    noneInit,           noneShutdown,       noneSetCallbacks,    noneRunCallbacks,
    noneAppId,          noneRequestCurrentStats, noneSetAchievement, noneGetAchievement,
    noneClearAchievement, noneResetAllStats, noneStoreStats,     noneGetAuthSessionTicket,
    noneCancelAuthTicket, noneSteamId,      nonePersonaName,
};

std::atomic<const PlatSteamProvider*> g_provider{&kNone};

}  // namespace

const PlatSteamProvider* platSteamNoneProvider() { return &kNone; }

const PlatSteamProvider* platSteamProvider() { return g_provider.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in platSteamProvider, so a thread that sees the
// new pointer also sees the record filled in before this call.
void platSteamSetProvider(const PlatSteamProvider* provider) {
    g_provider.store(provider ? provider : &kNone, std::memory_order_release);
}
