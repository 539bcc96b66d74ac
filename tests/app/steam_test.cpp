// Steam services over a scripted provider: the flags, the refusals without Steam, the store
// cycle, the console answers, tickets and the floating-point precision around every call.
#include "app/steam.h"

#include "core/language/menumessages.h"

#include "file/conprint.h"
#include "platform/fpu.h"
#include "platform/steamclient.h"
#include "support/settingsfolder.h"
#include "system/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Every game id the tests deliver is built from this number, so near misses such as 4478 differ
// from it in one known way.
constexpr uint32_t kAppId = 4477;

// What the scripted Steam client knows and was asked.
struct FakeSteam {
    bool initResult = true;
    std::vector<std::string> calls;
    std::map<std::string, bool> achievements;   // known names and whether earned
    bool storeResult = true;
    // The table belongs to the code under test; only its address is kept here, and it is null
    // again after an unregister.
    const PlatSteamCallbacks* callbacks = nullptr;
    std::vector<std::function<void()>> queued;  // delivered by runCallbacks
    // Tickets count up from 40, so a test can tell the first, second and third apart, and none is
    // the 0 that a refusal returns.
    uint32_t nextTicket = 40;
    // Reported as the ticket's length whatever buffer size was offered, so a test can claim more
    // bytes than fit.
    uint32_t ticketLength = 12;
    uint16_t lastControlWord = 0;
};
// The provider is a table of plain function pointers with no context argument, so the fake
// functions find their state here. It must be set before the first of them that uses it runs.
FakeSteam* g_fake = nullptr;

// Runs inside the provider call, so the control word kept is the one Steam itself would run under.
// A later call overwrites it, while the names pile up in order.
void note(const std::string& call) {
    g_fake->calls.push_back(call);
    g_fake->lastControlWord = fpuControlWord();
}

bool fakeInit() {
    note("init");
    return g_fake->initResult;
}
void fakeShutdown() { note("shutdown"); }
void fakeSetCallbacks(const PlatSteamCallbacks* callbacks) {
    note(callbacks ? "register" : "unregister");
    g_fake->callbacks = callbacks;
}
void fakeRunCallbacks() {
    note("run");
    // The queue is taken out before it runs. An event that queues another adds to the emptied
    // list, which waits for the next tick, and the loop does not walk a vector that is growing.
    auto queued = std::move(g_fake->queued);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    g_fake->queued.clear();
    for (auto& event : queued) event();
}
// Not noted, so the application id check adds nothing to the call lists that the tests compare.
// The same holds for fakeSteamId.
uint32_t fakeAppId() { return kAppId; }
bool fakeRequestStats() {
    note("request");
    return true;
}
bool fakeSet(const char* name) {
    // Noted before the lookup, so a name that Steam refuses still appears in the calls. This is
    // how the tests tell a refusal by Steam from one made before Steam was asked.
    note(std::string("set ") + name);
    auto it = g_fake->achievements.find(name);
    if (it == g_fake->achievements.end()) return false;
    it->second = true;
    return true;
}
bool fakeGet(const char* name, bool* achieved) {
    note(std::string("get ") + name);
    auto it = g_fake->achievements.find(name);
    // An unknown name leaves *achieved as it was; only the return value reports the failure.
    if (it == g_fake->achievements.end()) return false;
    *achieved = it->second;
    return true;
}
bool fakeClear(const char* name) {
    note(std::string("clear ") + name);
    auto it = g_fake->achievements.find(name);
    if (it == g_fake->achievements.end()) return false;
    it->second = false;
    return true;
}
bool fakeReset(bool achievementsToo) {
    note(achievementsToo ? "reset all" : "reset stats");
    return true;
}
bool fakeStore() {
    note("store");
    return true;
}
uint32_t fakeTicket(void* buffer, int size, uint32_t* length) {
    note("ticket " + std::to_string(size));
    // Fills the whole buffer with one recognisable byte, so ticket data printed as hex would show
    // up as "abab".
    std::memset(buffer, 0xAB, std::size_t(size));
    *length = g_fake->ticketLength;
    return g_fake->nextTicket++;
}
void fakeCancel(uint32_t ticket) { note("cancel " + std::to_string(ticket)); }
uint64_t fakeSteamId() { return 0x0110000100ABCDEFull; }
const char* fakePersona() {
    note("persona");
    return "Roreduzaro";
}

// The entries are matched by position. Several share a signature, for example fakeSet with
// fakeClear and fakeRequestStats with fakeStore, so two of them swapped would still compile.
const PlatSteamProvider kFake = {fakeInit,    fakeShutdown,     fakeSetCallbacks, fakeRunCallbacks,
                                 fakeAppId,   fakeRequestStats, fakeSet,          fakeGet,
                                 fakeClear,   fakeReset,        fakeStore,        fakeTicket,
                                 fakeCancel,  fakeSteamId,      fakePersona};

// Lines printed on the game console while the scope lives.
std::vector<std::string>* g_lines = nullptr;
// Copies the text, so the lines outlive the buffer they were printed from.
void keepLine(const char* line) { g_lines->push_back(line); }

// Puts the real Steam code between two scripted ends: kFake below it answers as the Steam client,
// and keepLine above it collects the console's lines. Tests queue events with the deliver methods,
// and these reach the code only when a tick calls fakeRunCallbacks.
class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = &fake;
        g_lines = &lines;
        conSetLinePrinter(&keepLine);
        // The state under test is global, so what an earlier test left is dropped before the
        // scripted provider goes in.
        steamResetForTests();
        platSteamSetProvider(&kFake);
    }
    void TearDown() override {
        // Comes first, while the provider and g_fake are still in place: a provider call made
        // during the reset would go through note(), which dereferences g_fake.
        steamResetForTests();
        platSteamSetProvider(nullptr);
        conSetLinePrinter(nullptr);
        g_lines = nullptr;
        g_fake = nullptr;
    }

    // Steam started, without its start-up line on the test's output.
    static bool start() {
        testing::internal::CaptureStdout();
        bool active = steamStartup(true);
        testing::internal::GetCapturedStdout();
        return active;
    }
    // Steam started and the statistics received.
    void startWithStats() {
        // ASSERT macros return from the function they stand in and so need a void one, which is
        // why start() hands its result back instead of asserting it.
        ASSERT_TRUE(start());
        // Must come before the delivery is processed, because a request clears statsReceived.
        VTRSteam_RequestCurrentStats();
        deliverStats(kAppId, kPlatSteamResultOk);
        VTRSteam_Tick();
        ASSERT_TRUE(VTRSteam_GetState()->statsReceived);
        // Drops the calls made so far, so the lists a test compares begin after this set-up.
        fake.calls.clear();
    }
    void deliverStats(uint64_t gameId, int result) {
        // The id and result are captured by value because the event runs later, inside a tick. The
        // callback table is looked up at that moment too, so it must still be registered then.
        fake.queued.push_back([this, gameId, result] { fake.callbacks->userStatsReceived(gameId, result); });
    }
    void deliverStored(uint64_t gameId, int result) {
        fake.queued.push_back([this, gameId, result] { fake.callbacks->userStatsStored(gameId, result); });
    }

    FakeSteam fake;
    std::vector<std::string> lines;
    vtrtest::ScopedSettingsFolder settings;
};

using Lines = std::vector<std::string>;

TEST_F(SteamTest, WithoutSteamEveryCallRefusesAndEveryCommandSaysSo) {
    platSteamSetProvider(nullptr);   // the none provider
    testing::internal::CaptureStdout();
    EXPECT_FALSE(steamStartup(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const VTRSteamState* state = VTRSteam_GetState();
    // A start that was asked for but failed leaves requested true and active false.
    EXPECT_TRUE(state->requested);
    EXPECT_FALSE(state->active);

    // Starts as true so that the check below proves a refused query writes false. The ticket
    // length does the same, going from 99 to 0.
    bool achieved = true;
    EXPECT_FALSE(VTRSteam_SetAchievement("Veraviri"));
    EXPECT_FALSE(VTRSteam_GetAchievement("Veraviri", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(VTRSteam_ClearAchievement("Veraviri"));
    EXPECT_FALSE(VTRSteam_ClearAllAchievements());
    EXPECT_FALSE(VTRSteam_RequestCurrentStats());
    uint8_t buffer[kSteamTicketBufferSize];
    uint32_t length = 99;
    EXPECT_EQ(VTRSteam_GetAuthSessionTicket(buffer, &length), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(VTRSteam_GetUserName(), "");
    VTRSteam_Tick();
    EXPECT_FALSE(state->storeInProgress);

    steamCmdDebug(1);
    steamCmdSetAchievement("Veraviri");
    steamCmdClearAchievement("Veraviri");
    steamCmdCheckAchievement("Veraviri");
    steamCmdClearAllAchievements();
    steamCmdGetUserName();
    steamCmdGenerateAuthSessionTicket();
    // Seven commands give seven equal lines. The debug command is refused as well, so the level
    // stays 0.
    EXPECT_EQ(lines, Lines(7, "Steam is not initialized"));
    EXPECT_EQ(state->debugLevel, 0);
    EXPECT_EQ(state->heldTicket, 0u);
    steamExitShutdown();   // nothing to shut down
}

TEST_F(SteamTest, StartupAsksSteamOnlyWhenRequestedOrInstalledThroughIt) {
    // With neither the argument nor the registry value, not even init is called.
    EXPECT_FALSE(steamStartup(false));
    EXPECT_TRUE(fake.calls.empty());

    regSetAppInt(2, "installedThroughSteam");   // only 1 counts
    EXPECT_FALSE(steamStartup(false));
    EXPECT_TRUE(fake.calls.empty());

    regSetAppInt(1, "installedThroughSteam");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(steamStartup(false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Steam API initialized\n");
    EXPECT_EQ(fake.calls, Lines({"init", "register"}));
    EXPECT_TRUE(VTRSteam_GetState()->active);

    steamExitShutdown();
    // Shutdown undoes the start in reverse: the callbacks go before Steam itself does.
    EXPECT_EQ(fake.calls, Lines({"init", "register", "unregister", "shutdown"}));
    EXPECT_FALSE(VTRSteam_GetState()->active);
    EXPECT_EQ(fake.callbacks, nullptr);
}

TEST_F(SteamTest, AFailedStartLeavesSteamInactive) {
    fake.initResult = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(steamStartup(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fake.calls, Lines({"init"}));   // no callbacks registered
    steamCmdGetUserName();
    EXPECT_EQ(lines, Lines({"Steam is not initialized"}));
}

TEST_F(SteamTest, StatisticsCountOnlyForThisApplicationAndOk) {
    ASSERT_TRUE(start());
    fake.achievements["Veraviri"] = false;
    EXPECT_FALSE(VTRSteam_SetAchievement("Veraviri"));   // before the statistics: Steam not asked
    // Still only the two start-up calls, so the refusal came without a "set" reaching the
    // provider.
    EXPECT_EQ(fake.calls, Lines({"init", "register"}));

    struct Case { uint64_t gameId; int result; bool received; };
    // The second id is 4294967296 + 4477. Its low 32 bits equal kAppId, so a comparison cut to 32
    // bits would accept it. The accepted case comes last, after three rejections.
    const Case cases[] = {
        {kAppId + 1, kPlatSteamResultOk, false},
        {(uint64_t(1) << 32) | kAppId, kPlatSteamResultOk, false},   // the high half must be 0
        {kAppId, 2, false},
        {kAppId, kPlatSteamResultOk, true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VTRSteam_RequestCurrentStats());
        EXPECT_FALSE(VTRSteam_GetState()->statsReceived);
        deliverStats(c.gameId, c.result);
        EXPECT_FALSE(VTRSteam_GetState()->statsReceived);   // only inside the tick
        VTRSteam_Tick();
        EXPECT_EQ(VTRSteam_GetState()->statsReceived, c.received) << c.gameId << " " << c.result;
    }
    // Asking again forgets what arrived.
    VTRSteam_RequestCurrentStats();
    EXPECT_FALSE(VTRSteam_GetState()->statsReceived);
}

TEST_F(SteamTest, ChangesAreStoredOneAtATimeAndAFailedStoreIsNotRetried) {
    startWithStats();
    // Assigned after startWithStats, which does not touch the known names. One is unearned and one
    // earned, so a set and a clear each have something to change.
    fake.achievements = {{"Veraviri", false}, {"Zonomeka", true}};
    const VTRSteamState* state = VTRSteam_GetState();

    EXPECT_FALSE(VTRSteam_SetAchievement("Unknown"));   // refused by Steam: nothing to store
    EXPECT_FALSE(state->storePending);
    EXPECT_TRUE(VTRSteam_SetAchievement("Veraviri"));
    EXPECT_TRUE(state->storePending);

    VTRSteam_Tick();
    // Within a tick the store is asked for before the callbacks run. The changes themselves send
    // nothing; they only mark a store as pending, so several of them can share one.
    EXPECT_EQ(fake.calls, Lines({"set Unknown", "set Veraviri", "store", "run"}));
    EXPECT_TRUE(state->storeInProgress);
    EXPECT_FALSE(state->storePending);

    // A change while a store runs waits for its answer.
    EXPECT_TRUE(VTRSteam_ClearAchievement("Zonomeka"));
    fake.calls.clear();
    VTRSteam_Tick();
    // The change is pending, but a store is already in progress, so this tick only runs the
    // callbacks.
    EXPECT_EQ(fake.calls, Lines({"run"}));
    deliverStored(kAppId + 1, kPlatSteamResultOk);   // another application's answer
    VTRSteam_Tick();
    EXPECT_TRUE(state->storeInProgress);
    deliverStored(kAppId, kPlatSteamResultOk);
    VTRSteam_Tick();
    EXPECT_FALSE(state->storeInProgress);
    // The answer arrives in the callback part of the tick, after the point where a store is asked
    // for. The waiting change therefore goes out with the next tick.
    EXPECT_TRUE(state->storePending);
    fake.calls.clear();
    VTRSteam_Tick();
    EXPECT_EQ(fake.calls, Lines({"store", "run"}));

    // The store fails: the waiting change is dropped with it.
    EXPECT_TRUE(VTRSteam_ClearAllAchievements());
    EXPECT_TRUE(state->storePending);
    // Answers the store that the last tick began. The clear above is still waiting at this point,
    // and the failure resets both flags.
    deliverStored(kAppId, 5);
    VTRSteam_Tick();
    EXPECT_FALSE(state->storeInProgress);
    EXPECT_FALSE(state->storePending);
    fake.calls.clear();
    VTRSteam_Tick();
    // With nothing pending, a later tick asks for no store; only a new change would start one.
    EXPECT_EQ(fake.calls, Lines({"run"}));
}

TEST_F(SteamTest, ConsoleAnswersAndDebugLines) {
    startWithStats();
    fake.achievements = {{"Veraviri", false}};
    steamCmdSetAchievement("Veraviri");
    steamCmdSetAchievement("Unknown");
    steamCmdCheckAchievement("Veraviri");
    steamCmdCheckAchievement("Unknown");
    steamCmdClearAchievement("Veraviri");
    steamCmdCheckAchievement("Veraviri");
    steamCmdClearAllAchievements();
    steamCmdGetUserName();
    // "failed" means that Steam did not know the name, while "returned false" is a proper answer
    // for one not earned. The check of Veraviri turns from true to false because the clear between
    // them changed the fake's map.
    EXPECT_EQ(lines, Lines({
                         "VTRSteam_SetAchievement(Veraviri) succeeded",
                         "VTRSteam_SetAchievement(Unknown) failed",
                         "VTRSteam_GetAchievement(Veraviri) returned true",
                         "VTRSteam_GetAchievement(Unknown) failed",
                         "VTRSteam_ClearAchievement(Veraviri) succeeded",
                         "VTRSteam_GetAchievement(Veraviri) returned false",
                         "VTRSteam_ClearAllAchievements() succeeded",
                         "VTRSteam_GetUserName() returned Roreduzaro",
                     }));

    steamCmdDebug(2);
    EXPECT_EQ(VTRSteam_GetState()->debugLevel, 2);
    testing::internal::CaptureStdout();
    VTRSteam_SetAchievement("Veraviri");
    bool achieved = false;
    VTRSteam_GetAchievement("Veraviri", &achieved);
    VTRSteam_ClearAchievement("Unknown");
    VTRSteam_ClearAllAchievements();
    // The changes above left a store pending and none is in progress, so this tick prints the
    // storing line.
    VTRSteam_Tick();
    VTRSteam_RequestCurrentStats();
    // Called straight through the registered table, not through the queue, so its line appears
    // without a tick.
    fake.callbacks->authTicketResponse(7, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "STEAM DEBUG: VTRSteam_SetAchievement 'Veraviri': return 1\n"
              "STEAM DEBUG: VTRSteam_GetAchievement 'Veraviri': result 1 return 1\n"
              "STEAM DEBUG: VTRSteam_ClearAchievement 'Unknown': return 0\n"
              "STEAM DEBUG: VTRSteam_ClearAllAchievements: return 1\n"
              "STEAM DEBUG: storing stats\n"
              "STEAM DEBUG: VTRSteam_RequestCurrentStats\n"
              "SteamCallbackHandlerClass::OnGetAuthSessionTicketResponse() for AuthTicket 7 result 1\n");
}

TEST_F(SteamTest, TicketsAreHeldOneAtATimeAndCancelledAtExit) {
    ASSERT_TRUE(start());
    steamCmdDebug(1);
    fake.calls.clear();
    testing::internal::CaptureStdout();
    steamCmdGenerateAuthSessionTicket();
    // The command keeps the ticket it was given, where the plain VTRSteam_GetAuthSessionTicket
    // hands it to the caller.
    EXPECT_EQ(VTRSteam_GetState()->heldTicket, 40u);
    steamCmdGenerateAuthSessionTicket();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(VTRSteam_GetState()->heldTicket, 41u);
    // The held ticket 40 is cancelled before its successor is asked for, so no two are held at
    // once. 1024 is the buffer size offered to the provider.
    EXPECT_EQ(fake.calls, Lines({"ticket 1024", "cancel 40", "ticket 1024"}));
    EXPECT_EQ(out, "STEAM DEBUG: VTRSteam_GetAuthSessionTicket() returned ID 40\n"
                   "SteamID is 0x0110000100abcdef\n"
                   "STEAM DEBUG: VTRSteam_CancelAuthSessionTicket 40\n"
                   "STEAM DEBUG: VTRSteam_GetAuthSessionTicket() returned ID 41\n"
                   "SteamID is 0x0110000100abcdef\n");
    // The printed SteamID ends in "abcdef", which holds "ab" but not "abab", so it cannot set this
    // check off.
    EXPECT_EQ(out.find("abab"), std::string::npos);   // never the ticket's bytes

    // A length beyond the buffer is not believed.
    fake.ticketLength = kSteamTicketBufferSize + 1;
    uint8_t buffer[kSteamTicketBufferSize];
    uint32_t length = 5;
    steamCmdDebug(0);
    // The ticket is still valid and held as 42; only its length is reported as 0, one byte too
    // many being enough.
    EXPECT_EQ(steamRenewHeldTicket(buffer, &length), 42u);
    EXPECT_EQ(length, 0u);

    fake.calls.clear();
    steamExitShutdown();
    // The cancel needs a running Steam, so it comes before the unregister and the shutdown.
    EXPECT_EQ(fake.calls, Lines({"cancel 42", "unregister", "shutdown"}));
    EXPECT_EQ(VTRSteam_GetState()->heldTicket, 0u);
}

TEST_F(SteamTest, BadgesGrantOnlyKnownUnearnedAchievements) {
    startWithStats();
    fake.achievements = {{"Veraviri", false}, {"Zonomeka", true}};
    steamGrantBadgeAchievement("Veraviri");
    steamGrantBadgeAchievement("Zonomeka");
    steamGrantBadgeAchievement("Unknown");
    steamGrantBadgeAchievement("");
    // An unearned name takes a get and then a set, an earned or unknown one stops after the get,
    // and the empty name does not reach Steam at all.
    EXPECT_EQ(fake.calls, Lines({"get Veraviri", "set Veraviri", "get Zonomeka", "get Unknown"}));
    EXPECT_TRUE(fake.achievements["Veraviri"]);
}

// The messages' achievement grants (a reward text naming one) reach Steam through the shell.
TEST_F(SteamTest, TheMessagesGrantAchievementsThroughTheShell) {
    startWithStats();
    fake.achievements = {{"Veraviri", false}, {"Zonomeka", true}};
    steamInstallMessageHooks();
    // True means newly granted: an earned name and an unknown one both give false.
    EXPECT_TRUE(achievementUnlock("Veraviri"));
    EXPECT_FALSE(achievementUnlock("Zonomeka")) << "already earned";
    EXPECT_FALSE(achievementUnlock("Unknown"));
    EXPECT_EQ(fake.calls, Lines({"get Veraviri", "set Veraviri", "get Zonomeka", "get Unknown"}));
    EXPECT_TRUE(fake.achievements["Veraviri"]);
    // The hooks were installed by this test alone and TearDown does not remove them, so they are
    // taken out here.
    menuSetSteamHooks(nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
// On x86, bits 8 and 9 of the x87 control word (mask 0x300) select the precision: both set means
// extended, both clear means single. The word seen inside the provider must have both set, while
// the caller's own word must be unchanged after each call.
TEST_F(SteamTest, SteamRunsInFullPrecisionAndTheCallerKeepsItsOwn) {
    uint16_t before = fpuControlWord();
    fpuSetSinglePrecision();
    uint16_t single = fpuControlWord();
    ASSERT_TRUE(start());
    EXPECT_EQ(fake.lastControlWord & 0x300, 0x300);
    EXPECT_EQ(fpuControlWord(), single);
    // Cleared so that the next check cannot pass on the word left by an earlier call.
    fake.lastControlWord = 0;
    EXPECT_STREQ(VTRSteam_GetUserName(), "Roreduzaro");
    EXPECT_EQ(fake.lastControlWord & 0x300, 0x300);
    EXPECT_EQ(fpuControlWord(), single);
    fake.lastControlWord = 0;
    VTRSteam_Tick();
    EXPECT_EQ(fake.lastControlWord & 0x300, 0x300);
    EXPECT_EQ(fpuControlWord(), single);
    // The control word belongs to the thread, so later tests would otherwise run in single
    // precision.
    fpuRestoreControlWord(before);
}
#endif

}  // namespace
