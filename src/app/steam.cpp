// Steam services: start-up and shutdown, the per-frame tick, statistics and achievements, the
// authentication ticket and the display name.
#include "app/steam.h"

#include "core/language/menumessages.h"
#include "file/conprint.h"
#include "platform/fpu.h"
#include "platform/steamclient.h"
#include "system/registry.h"
#include "system/strprintf.h"

#include <cinttypes>

namespace {

// Puts one shared state record between the client and the Steam provider. Start-up marks the
// record active, and a statistics request is answered through a callback that opens the
// achievement calls, which are refused until then. An accepted change only marks a store as
// pending; the frame tick sends it, and the stored callback lets the next one start. One ticket
// handle is held so that a renewal or the exit routine can cancel it.
constexpr const char* kInstalledThroughSteam = "installedThroughSteam";
constexpr const char* kNotInitialized = "Steam is not initialized\n";

VTRSteamState g_state;
bool g_callbacksRegistered = false;

// The main thread runs the x87 unit in single precision; the library expects the full one.
class FullPrecision {
public:
    // Scopes may nest: an inner one puts back the full precision it found, and the outermost
    // restores the caller's mode.
    FullPrecision() : saved_(fpuSetFullPrecision()) {}
    ~FullPrecision() { fpuRestoreControlWord(saved_); }
    FullPrecision(const FullPrecision&) = delete;
    FullPrecision& operator=(const FullPrecision&) = delete;

private:
    uint16_t saved_;
};

// Asked for at each use rather than kept; the result is dereferenced, so a provider must exist
// before any call here.
const PlatSteamProvider& steam() { return *platSteamProvider(); }

// Answers for another application must not open the achievement calls or end a store of ours.
bool forThisApp(uint64_t gameId) { return gameId == uint64_t(steam().appId()); }

void onUserStatsReceived(uint64_t gameId, int result) {
    if (forThisApp(gameId) && result == kPlatSteamResultOk) g_state.statsReceived = true;
}

void onUserStatsStored(uint64_t gameId, int result) {
    if (!forThisApp(gameId)) return;
    // A failed store is not tried again: the change waits for the next one.
    if (result != kPlatSteamResultOk) g_state.storePending = false;
    g_state.storeInProgress = false;
}

// Changes no state: a ticket counts as held once its handle is returned, whatever result arrives
// here.
void onAuthTicketResponse(uint32_t ticket, int result) {
    if (g_state.debugLevel)
        consolePrintf("SteamCallbackHandlerClass::OnGetAuthSessionTicketResponse() for AuthTicket %d "
                      "result %d\n",
                      int(ticket), result);
}

constexpr PlatSteamCallbacks kCallbacks = {onUserStatsReceived, onUserStatsStored, onAuthTicketResponse};

// The answer of a change: Steam is asked only once the statistics arrived; an accepted change
// is stored by the next tick.
bool changeAchievement(bool (*call)(const char*), const char* name, const char* what) {
    if (!g_state.statsReceived || !name) return false;
    FullPrecision precision;
    bool ok = call(name);
    if (g_state.debugLevel) consolePrintf("STEAM DEBUG: %s '%s': return %d\n", what, name, int(ok));
    if (ok) g_state.storePending = true;
    return ok;
}

// The gate of the console commands; it prints the refusal itself, so callers just return.
bool active() {
    if (g_state.active) return true;
    conPrintf("%s", kNotInitialized);
    return false;
}

const char* outcome(bool ok) { return ok ? "succeeded" : "failed"; }

}  // namespace

// Points at the live record, so a caller that keeps the pointer sees later changes.
const VTRSteamState* VTRSteam_GetState() { return &g_state; }

bool steamStartup(bool launchedFromSteam) {
    // The stored value is read only without the switch, and only 1 counts: a value of 2 leaves
    // Steam unrequested. The flag stays true if initialisation then fails, which tells a failed
    // start from one not asked for.
    g_state.requested = launchedFromSteam || regGetAppInt(kInstalledThroughSteam) == 1;
    if (!g_state.requested) return false;
    if (VTRSteam_Init()) {
        consolePrintf("Steam API initialized\n");
        // Set here and not in VTRSteam_Init, so calling that directly leaves the tick, the console
        // commands and the exit routine idle.
        g_state.active = true;
    }
    return g_state.active;
}

void steamExitShutdown() {
    if (!g_state.active) return;
    if (g_state.heldTicket) {
        // Must come before the shutdown, because cancelling still calls the library.
        // VTRSteam_Shutdown does not clear the handle, so it is zeroed here.
        VTRSteam_CancelAuthSessionTicket(g_state.heldTicket);
        g_state.heldTicket = 0;
    }
    VTRSteam_Shutdown();
}

bool VTRSteam_Init() {
    FullPrecision precision;
    bool ok = steam().init();
    // A repeated successful start does not register twice, and a failed one registers nothing.
    if (ok && !g_callbacksRegistered) {
        steam().setCallbacks(&kCallbacks);
        g_callbacksRegistered = true;
    }
    return ok;
}

void VTRSteam_Shutdown() {
    FullPrecision precision;
    if (g_callbacksRegistered) {
        steam().setCallbacks(nullptr);
        g_callbacksRegistered = false;
    }
    steam().shutdown();
    g_state.active = false;
    // Achievement calls are refused again from here on; requested and debugLevel keep their
    // values.
    g_state.statsReceived = false;
    g_state.storePending = false;
    g_state.storeInProgress = false;
}

void VTRSteam_Tick() {
    if (!g_state.active) return;
    FullPrecision precision;
    // The pending flag is cleared before the store starts, so a change accepted while it runs sets
    // the flag again. For example, change A is sent in one tick, B arrives before the answer, and
    // B goes out in the first tick after onUserStatsStored has cleared storeInProgress.
    if (g_state.storePending && !g_state.storeInProgress) {
        g_state.storeInProgress = true;
        g_state.storePending = false;
        if (g_state.debugLevel) consolePrintf("STEAM DEBUG: storing stats\n");
        steam().storeStats();
    }
    steam().runCallbacks();
}

bool VTRSteam_RequestCurrentStats() {
    // Achievement calls are refused until the new answer arrives in a callback; the return value
    // tells only how the request itself went.
    g_state.statsReceived = false;
    if (g_state.debugLevel) consolePrintf("STEAM DEBUG: VTRSteam_RequestCurrentStats\n");
    FullPrecision precision;
    return steam().requestCurrentStats();
}

bool VTRSteam_SetAchievement(const char* name) {
    return changeAchievement(steam().setAchievement, name, "VTRSteam_SetAchievement");
}

bool VTRSteam_GetAchievement(const char* name, bool* achieved) {
    bool earned = false;
    // Written before the early return, so a refused query leaves false rather than the caller's
    // old value.
    if (achieved) *achieved = false;
    if (!g_state.statsReceived || !name) return false;
    FullPrecision precision;
    bool ok = steam().getAchievement(name, &earned);
    if (g_state.debugLevel)
        consolePrintf("STEAM DEBUG: VTRSteam_GetAchievement '%s': result %d return %d\n", name, int(earned),
                      int(ok));
    if (achieved) *achieved = earned;
    return ok;
}

bool VTRSteam_ClearAchievement(const char* name) {
    return changeAchievement(steam().clearAchievement, name, "VTRSteam_ClearAchievement");
}

bool VTRSteam_ClearAllAchievements() {
    if (!g_state.statsReceived) return false;
    FullPrecision precision;
    // The argument includes achievements, so statistics and achievements are both reset.
    bool ok = steam().resetAllStats(true);
    if (g_state.debugLevel) consolePrintf("STEAM DEBUG: VTRSteam_ClearAllAchievements: return %d\n", int(ok));
    if (ok) g_state.storePending = true;
    return ok;
}

uint32_t VTRSteam_GetAuthSessionTicket(uint8_t* buffer, uint32_t* length) {
    uint32_t got = 0;
    uint32_t ticket = 0;
    {
        FullPrecision precision;
        // The buffer must hold kSteamTicketBufferSize bytes, since *length is only written and
        // never read as a capacity. A null buffer asks for no ticket and gives handle 0 and length
        // 0.
        if (buffer) ticket = steam().getAuthSessionTicket(buffer, kSteamTicketBufferSize, &got);
        // An oversized count becomes 0 and is not cut to the limit: 1500 against 1024 reports 0
        // bytes.
        if (got > uint32_t(kSteamTicketBufferSize)) got = 0;   // never more than the buffer holds
        if (!ticket) got = 0;
        if (g_state.debugLevel) {
            consolePrintf("STEAM DEBUG: VTRSteam_GetAuthSessionTicket() returned ID %d\n", int(ticket));
            consolePrintf("SteamID is 0x%016" PRIx64 "\n", steam().steamId());
        }
    }
    if (length) *length = got;
    return ticket;
}

// Leaves heldTicket alone, so whoever cancels the held ticket must also clear or replace it.
void VTRSteam_CancelAuthSessionTicket(uint32_t ticket) {
    if (g_state.debugLevel) consolePrintf("STEAM DEBUG: VTRSteam_CancelAuthSessionTicket %d\n", int(ticket));
    FullPrecision precision;
    steam().cancelAuthTicket(ticket);
}

uint32_t steamRenewHeldTicket(uint8_t* buffer, uint32_t* length) {
    if (g_state.heldTicket) VTRSteam_CancelAuthSessionTicket(g_state.heldTicket);
    // The old ticket is already cancelled, so a failed request leaves 0 held and not the earlier
    // handle.
    g_state.heldTicket = VTRSteam_GetAuthSessionTicket(buffer, length);
    return g_state.heldTicket;
}

const char* VTRSteam_GetUserName() {
    FullPrecision precision;
    const char* name = steam().personaName();
    return name ? name : "";
}

void steamInstallMessageHooks() {
    // Static because its address is handed over and must outlive this call.
    static const MenuSteamHooks kHooks = {
        &VTRSteam_GetAchievement,
        [](const char* name) { VTRSteam_SetAchievement(name); },
    };
    menuSetSteamHooks(&kHooks);
}

void steamGrantBadgeAchievement(const char* steamName) {
    if (!steamName || !*steamName) return;
    bool achieved = false;
    // An unknown achievement, or statistics that have not arrived, makes the query fail and grants
    // nothing; no retry is remembered. Skipping one already earned avoids a needless store.
    if (VTRSteam_GetAchievement(steamName, &achieved) && !achieved) VTRSteam_SetAchievement(steamName);
}

void steamCmdDebug(int level) {
    if (active()) g_state.debugLevel = level;
}

void steamCmdSetAchievement(const char* name) {
    if (!active()) return;
    conPrintf("VTRSteam_SetAchievement(%s) %s\n", name ? name : "", outcome(VTRSteam_SetAchievement(name)));
}

void steamCmdClearAchievement(const char* name) {
    if (!active()) return;
    conPrintf("VTRSteam_ClearAchievement(%s) %s\n", name ? name : "", outcome(VTRSteam_ClearAchievement(name)));
}

void steamCmdCheckAchievement(const char* name) {
    if (!active()) return;
    bool achieved = false;
    // Success implies a non-null name, so only the failure branch has to replace null.
    if (VTRSteam_GetAchievement(name, &achieved))
        conPrintf("VTRSteam_GetAchievement(%s) returned %s\n", name, achieved ? "true" : "false");
    else
        conPrintf("VTRSteam_GetAchievement(%s) failed\n", name ? name : "");
}

void steamCmdClearAllAchievements() {
    if (!active()) return;
    conPrintf("VTRSteam_ClearAllAchievements() %s\n", outcome(VTRSteam_ClearAllAchievements()));
}

void steamCmdGetUserName() {
    if (!active()) return;
    conPrintf("VTRSteam_GetUserName() returned %s\n", VTRSteam_GetUserName());
}

void steamCmdGenerateAuthSessionTicket() {
    if (!active()) return;
    uint8_t buffer[kSteamTicketBufferSize];
    uint32_t length = 0;
    // Shares the held handle with other renewals, so running the command cancels the ticket they
    // obtained last. The bytes are dropped with the local buffer.
    steamRenewHeldTicket(buffer, &length);
}

void steamResetForTests() {
    if (g_callbacksRegistered) steam().setCallbacks(nullptr);
    g_callbacksRegistered = false;
    // Unlike VTRSteam_Shutdown, this also clears requested, debugLevel and heldTicket, and it does
    // not stop the library.
    g_state = VTRSteamState{};
}
