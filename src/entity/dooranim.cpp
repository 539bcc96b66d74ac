// Doors: the walk-in record and its per-frame driver, the screen fade, the door exit, the door
// requests and the leaving-mission countdown.
#include "entity/dooranim.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/launcher.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/initclient.h"
#include "net/packet.h"
#include "platform/thread.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "system/timing.h"

namespace {

// Runs a door passage on the client, from the server's walk-in record to the fade back in on the
// far side. receiveDooranim stores the record in the player's data, and dooranim_ClientUpdate
// steps it each frame, reports its end once and starts the fade-out. receiveDoorexit then either
// fades in at once or waits for dooranim_OnForcedMove, after which dooranim_DrawFade holds the
// black until loads finish. Fade, exit state, request and kick times share the one static state g,
// while the walk-in record is owned by the player data.
constexpr float kFadeExact = 0.00001f;
constexpr int kMoveNameMax = 255;
constexpr double kDoorExitWaitTicks = 10;
constexpr int kCmdIdSetFade = 264;
constexpr int kDataNotReadyStage = 3;
constexpr float kKickTextRise = 30;
constexpr int kKickTextFlags = 90;
constexpr uint8_t kKickTextColour[4] = {0, 255, 0, 255};
constexpr uint8_t kBlack[3] = {0, 0, 0};

// Levels are percentages from 0 (clear) to 100 (black). The fade is at rest when current equals
// target; otherwise dooranim_DrawFade moves it from start by elapsed / duration.
struct Fade {
    float current = 0, target = 0, start = 0;
    float duration = kDoorFadeSteps;
    float elapsed = 0;
    bool blackTimed = false;  // fully black, since blackSince (whole seconds)
    uint32_t blackSince = 0;
};

struct DoorState {
    Fade fade;
    int exitState = kDoorExitNone;
    // The highest packet id seen when the last forced move was reported; receiveDoorexit compares
    // its own packet's id with it.
    uint32_t lastForcedMovePacket = 0;
    // Set by each accepted record and cleared when its fade-out starts, so the flag that stays set
    // in the record starts only one fade.
    bool newDoorAnim = false;
    bool requestPending = false;
    uint32_t requestTime = 0;
    uint32_t kickTime = 0;  // seconds since 2000; 0: none
    int64_t exitBegan = -1;  // CPU ticks when the last door exit began; -1: none
};

DoorState g;
DoorGfxServices g_gfx;
EntFontServices g_font;
uint32_t (*g_seconds)() = nullptr;
uint32_t (*g_seconds2000)() = nullptr;
void (*g_sleep)(uint32_t ms) = nullptr;
bool (*g_linkUp)() = nullptr;

bool linkUp() { return g_linkUp ? g_linkUp() : commIsConnected(); }

uint32_t nowSeconds() { return g_seconds ? g_seconds() : timerCpuSeconds(); }
uint32_t nowSince2000() { return g_seconds2000 ? g_seconds2000() : timerSecondsSince2000(); }
void sleepMs(uint32_t ms) {
    if (g_sleep) g_sleep(ms);
    else threadSleepMs(ms);
}

bool doorFadeOn() { return g_gameVars.doorfade != 0; }

// With door fades off this leaves the fade as it is; dooranim_SetFade still works then.
void startFade(float from, float to) {
    if (!doorFadeOn()) return;
    g.fade.start = g.fade.current = from;
    g.fade.target = to;
    g.fade.elapsed = 0;
    g.fade.duration = kDoorFadeSteps;
}

EntPlayer* controlledPlayerData() {
    Entity* e = entPlayerPtr();
    return e ? e->pl : nullptr;
}

// Cuts the name at 255 bytes and ends it with a zero. The copy comes from malloc because
// dooranim_Free releases it with free.
char* copyName(const char* text) {
    const size_t n = strnlen(text, kMoveNameMax);
    char* out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

bool finite3(const Vec3 v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A float rounded toward zero; what no int holds becomes 0.
int32_t truncatedInt(float f) {
    // Casting a float outside the int range is undefined, so the range is tested first: -2.7 gives
    // -2, 3e9 gives 0.
    return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? int32_t(f) : 0;
}

void readVec3(Packet* packet, Vec3 out) {
    for (int i = 0; i < 3; ++i) out[i] = pktGetF32(packet);
}

void sendDoorAnimDone() { pktSendBitsPack(commInputPacket(), 1, CLIENTINP_DOORANIM_DONE); }

}  // namespace

void doorSetGfxServices(const DoorGfxServices& table) { g_gfx = table; }
const DoorGfxServices& doorGfxServices() { return g_gfx; }
void entSvcSetFont(const EntFontServices& table) { g_font = table; }
const EntFontServices& entSvcFont() { return g_font; }

void dooranim_Free(DoorAnimState* anim) {
    if (!anim) return;
    std::free(anim->animation);
    std::free(anim);
}

// ---- Server commands

void receiveDooranim(Packet* packet) {
    // Zeroed so that the fields not read from the packet (step position, speed and flags) start at
    // 0 for the walk step.
    DoorAnimState fresh{};
    readVec3(packet, fresh.entryPos);
    readVec3(packet, fresh.targetPos);
    fresh.value = truncatedInt(pktGetF32(packet));
    const bool hasName = pktGetBits(packet, 1) != 0;
    const char* name = hasName ? pktGetString(packet) : nullptr;
    fresh.state = int32_t(pktGetBits(packet, 32));
    // A cut-short or unusable record replaces nothing.
    if (packet->stream.errorFlags || !finite3(fresh.entryPos) || !finite3(fresh.targetPos)) return;
    // The name is still uncopied here, so leaving without a player has nothing to free.
    EntPlayer* pl = controlledPlayerData();
    if (!pl) return;
    auto* anim = static_cast<DoorAnimState*>(std::calloc(1, sizeof(DoorAnimState)));
    *anim = fresh;
    anim->animation = name ? copyName(name) : nullptr;
    // The old record goes only after the new one is complete; pointers taken earlier from
    // dooranim_Current are dead from here on.
    dooranim_Free(pl->doorAnim);
    pl->doorAnim = anim;
    g.newDoorAnim = true;
}

void receiveDoorexit(Packet* packet) {
    g.requestPending = false;
    bool wait = false;
    if (packet) {
        const bool bit = pktGetBits(packet, 1) != 0;
        // Waits only if the exit packet is newer than the last forced move. With a move recorded
        // at 120, exit packet 118 does not wait, since its move may already have come, while 121
        // does.
        wait = bit && !packet->stream.errorFlags && packet->id > g.lastForcedMovePacket;
    }
    bool exited = false;
    // True as soon as a fade-out has begun, even if the screen is not yet fully dark.
    if (dooranim_IsBlack()) {
        exited = true;
        g.exitBegan = timerCpuTicks64();
        if (wait) {
            verbosePrintf("Exiting door, waiting for force move...");
            // Jumps to full black, cutting short a fade-out still under way.
            dooranim_SetFade(kDoorFadeBlack);
            g.exitState = kDoorExitWaiting;
        } else {
            consolePrintf("Force exiting door...\n");
            g.exitState = kDoorExitNone;
            dooranim_FadeIn();
        }
    }
    Entity* e = entPlayerPtr();
    if (!e) return;
    const GameStartState* start = gameStartState();
    // Play starts after any exit from black, and otherwise only while neither start flag is set.
    if (!(start->characterReceived || start->receivedAcknowledged) || exited) setGameState(kGameStatePlay);
    if (e->pl) {
        dooranim_Free(e->pl->doorAnim);
        e->pl->doorAnim = nullptr;
    }
}

void receiveMissionKicktimer(Packet* packet) {
    const uint32_t kick = pktGetBits(packet, 32);
    if (!packet->stream.errorFlags) g.kickTime = kick;
}

// ---- Per frame

void dooranim_ClientUpdate() {
    Entity* e = entPlayerPtr();
    DoorAnimState* anim = e && e->pl ? e->pl->doorAnim : nullptr;
    if (!anim) return;
    // Stepping comes first so that a finish or fade flag set in this frame is acted on below in
    // the same frame.
    dooranim_Step(anim, e);
    if (anim->state == kDoorAnimFinished) {
        // Moving on to the reported state keeps the message from being sent again every frame
        // while the record remains.
        anim->state = kDoorAnimReported;
        sendDoorAnimDone();
    }
    if ((anim->flags & kDoorAnimFlagFadeOut) && g.newDoorAnim) {
        g.newDoorAnim = false;
        dooranim_FadeOut();
    }
}

void dooranim_OnForcedMove() {
    if (g.exitState == kDoorExitWaiting) {
        consolePrintf("received forced move.\n");
        // Set again because the black time limit may have cleared the screen during the wait
        // without changing the exit state.
        dooranim_SetFade(kDoorFadeBlack);
        VTR_CALL_HOOK(g_gfx, preloadTextures);
        VTR_CALL_HOOK(g_gfx, setRefreshAfterMove);
        g.exitState = kDoorExitLoading;
    }
    // Recorded in every exit state, so a door exit that arrives after its move knows not to wait.
    g.lastForcedMovePacket = entReceiveState()->maxPacketIdSeen;
}

void dooranim_DrawFade() {
    Fade& f = g.fade;
    if (!linkUp()) dooranim_SetFade(0);
    if (g.exitState == kDoorExitLoading) {
        // While loads are pending, each frame sleeps and stays black. Without an installed hook
        // nothing counts as pending and the fade-in starts at once.
        if (VTR_CALL_HOOK(g_gfx, loadsPending)) {
            sleepMs(kDoorLoadWaitMs);
        } else {
            dooranim_FadeIn();
            g.exitState = kDoorExitNone;
        }
    }
    if (f.current != f.target) {
        f.elapsed += TIMESTEP;
        if (f.elapsed > f.duration) f.elapsed = f.duration;
        // Linear in elapsed steps: a fade-out from 0 to 100 over 15 steps stands at 20 after 3.
        f.current = f.start + f.elapsed * (f.target - f.start) / f.duration;
        // Snaps away rounding error; the exact comparisons with target, here and for the black
        // timer, rely on it.
        if (std::fabs(f.current - f.target) <= kFadeExact) f.current = f.target;
    }
    // Timed from the first frame fully black, however it got there (a fade or a forced black).
    if (dooranim_IsBlack()) {
        if (!f.blackTimed && f.current == f.target) {
            f.blackTimed = true;
            f.blackSince = nowSeconds();
        }
        // Whole seconds and a strict comparison: black since second 100 is cleared at 131, not at
        // 130.
        if (f.blackTimed && nowSeconds() - f.blackSince > kDoorBlackSeconds) dooranim_SetFade(0);
    } else {
        f.blackTimed = false;
    }
    if (f.current > 0 && VTR_HOOK_INSTALLED(g_gfx, fillScreen)) {
        int w = 0, h = 0;
        windowGetSize(&w, &h);
        // Percent to alpha, rounded down: 50 gives 127.
        const uint8_t rgba[4] = {kBlack[0], kBlack[1], kBlack[2], uint8_t(f.current * 255 * 0.01f)};
        g_gfx.fillScreen(w, h, rgba);
    }
}

void dooranim_DrawKickTimer(bool disconnect) {
    const int left = dooranim_KickTimeLeft();
    // Only -1 means no countdown; 0 is still drawn.
    if (left < 0 || !VTR_HOOK_INSTALLED(g_font, printTextFlags)) return;
    int w = 0, h = 0;
    windowClientSizeCached(&w, &h);
    VTR_CALL_HOOK(g_font, setTextColors, kKickTextColour, kKickTextColour);
    g_font.printTextFlags(float(w) / 2, float(h) / 2 - kKickTextRise, kKickTextFlags, 1, 1,
                          disconnect ? "LeavingMissionTimeDisconnect" : "LeavingMissionTime", left);
}

// ---- Fade

void dooranim_SetFade(float percent) {
    if (!(percent > 0)) percent = 0;  // NaN too
    if (percent > kDoorFadeBlack) percent = kDoorFadeBlack;
    // Making all three equal stops any running fade, as dooranim_DrawFade then has nothing to
    // advance.
    g.fade.current = g.fade.start = g.fade.target = percent;
    g.fade.elapsed = 0;
}

void dooranim_FadeIn() { startFade(kDoorFadeBlack, 0); }
void dooranim_FadeOut() { startFade(0, kDoorFadeBlack); }
// Looks at the target, not at the current level, so it already holds during a fade-out and no
// longer holds once a fade-in starts.
bool dooranim_IsBlack() { return std::fabs(g.fade.target - kDoorFadeBlack) <= kFadeExact; }
float dooranim_CurrentFade() { return g.fade.current; }
int dooranim_ExitState() { return g.exitState; }

bool dooranim_ExitWaiting() {
    return g.exitBegan >= 0 && timerTicksToSeconds(timerCpuTicks64() - g.exitBegan) < kDoorExitWaitTicks / kTimestepsPerSecond;
}

// ---- Requests and queries

DoorAnimState* dooranim_Current() {
    EntPlayer* pl = controlledPlayerData();
    return pl ? pl->doorAnim : nullptr;
}

bool dooranim_HasDoorAnim() { return dooranim_Current() != nullptr; }

void dooranim_SendEnterDoor(const float* position, const char* name) {
    const LwcState* lwc = lwcState();
    // Refused before anything is marked pending, so no request is left waiting for an answer.
    if (lwc->active && (lwc->stage == 1 || lwc->stage == 2)) {
        lwcShowDataNotReady(kDataNotReadyStage);
        return;
    }
    g.requestPending = true;
    g.requestTime = nowSeconds();
    Packet* p = commInputPacket();
    pktSendBitsPack(p, 1, CLIENTINP_ENTER_DOOR);
    // A 1 bit means that no position follows; a 0 bit is followed by three floats.
    pktSendBits(p, 1, position ? 0 : 1);
    if (position)
        for (int i = 0; i < 3; ++i) pktSendF32(p, position[i]);
    pktSendString(p, name ? name : "0");
}

void dooranim_SendEnterBaseChoice(const char* text, int choice) {
    g.requestPending = true;
    g.requestTime = nowSeconds();
    Packet* p = commInputPacket();
    pktSendBitsPack(p, 1, CLIENTINP_ENTER_BASE_CHOICE);
    pktSendBitsAuto(p, uint32_t(choice));
    pktSendString(p, text ? text : "0");
}

bool dooranim_DoorRequestPending() {
    // The request expires when asked about, not by a timer: one sent at second 100 is pending
    // through 110 and dropped at 111.
    if (g.requestPending && nowSeconds() - g.requestTime > kDoorRequestSeconds) g.requestPending = false;
    return g.requestPending;
}

void dooranim_ClearKickTimer() { g.kickTime = 0; }
uint32_t dooranim_KickTime() { return g.kickTime; }

int dooranim_KickTimeLeft() {
    if (!g.kickTime) return -1;
    const uint32_t now = nowSince2000();
    // Tested before subtracting, since the unsigned difference would wrap to a huge time once the
    // moment has passed. A kick time of 1000 gives 60 at 940 and 0 from 1000 on.
    if (g.kickTime <= now) return 0;
    return int(std::min<uint32_t>(g.kickTime - now, uint32_t(INT32_MAX)));
}

// ---- Start-up and tests

void dooranimInstall() {
    commSetGameCmdHandler(SERVER_MISSION_KICKTIMER, [](Packet* p, int) { receiveMissionKicktimer(p); });
    commSetGameCmdHandler(SERVER_DOORANIM, [](Packet* p, int) { receiveDooranim(p); });
    commSetGameCmdHandler(SERVER_DOOREXIT, [](Packet* p, int) { receiveDoorexit(p); });
    cmdGameSetHandler(kCmdIdSetFade, [](Cmd* row, CmdContext*) { dooranim_SetFade(cmdArgFloat(row, 0)); });
    // Fades are on unless the console turns them off.
    g_gameVars.doorfade = 1;

    // Read, changed and written back so that members installed by others survive.
    PlayerCmdServices player = commPlayerCmdServices();
    player.enterDoor = &dooranim_SendEnterDoor;
    // The two sides take their arguments in opposite order, hence the swap.
    player.enterBaseChoice = [](int supergroup, const char* name) { dooranim_SendEnterBaseChoice(name, supergroup); };
    commSetPlayerCmdServices(player);

    MapLinkServices map{};
    // Without a packet the exit never waits for a forced move, which a lost link could not
    // deliver.
    map.doorExit = [] { receiveDoorexit(nullptr); };
    commSetMapServices(map);

    EntityServices shell = svcEntities();
    shell.doorAnimUpdate = &dooranim_ClientUpdate;
    svcSetEntities(shell);
}

void dooranimResetForTests() {
    // Resets module state only; a walk-in record held by a player's data is not freed, and
    // installed handlers stay.
    g = DoorState{};
    g_gfx = DoorGfxServices{};
    g_font = EntFontServices{};
    g_seconds = nullptr;
    g_seconds2000 = nullptr;
    g_sleep = nullptr;
    g_linkUp = nullptr;
}

void dooranimSetClocksForTests(uint32_t (*seconds)(), uint32_t (*secondsSince2000)()) {
    g_seconds = seconds;
    g_seconds2000 = secondsSince2000;
}

void dooranimSetSleepForTests(void (*sleepMs)(uint32_t ms)) { g_sleep = sleepMs; }
void dooranimSetLinkForTests(bool (*up)()) { g_linkUp = up; }
