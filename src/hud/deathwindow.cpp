// The death window: opened on defeat, closed when the server restores the player.
#include "hud/deathwindow.h"
#include "core/standin.h"

#include <cstdio>

#include "app/cmdcontrol.h"
#include "character/character.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "hud/hudhooks.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "protocol/clientcomm.h"
#include "protocol/groups.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr uint32_t kButtonRed = 0xff0000ffu;

// Both blocks are made on first draw and reused on later frames. The countdown text is kept here
// because deathRespawnCountdown hands out a pointer to it, so it must outlive the call.
struct DeathState {
    SMFBlock* message = nullptr;
    SMFBlock* countdown = nullptr;
    char countdownText[24] = {};
};
DeathState g_death;

// Defeated: no hit points left. Below zero counts too, or the window would stay shut.
bool defeated(const Entity* e) { return e && e->pchar && e->pchar->attrCur.fHitPoints <= 0; }

// Compares the supergroup's type with the player's type, each reduced to 1 or 0. With no entity,
// supergroup or player record there is nothing to compare, so the answer is false and the base
// stays on offer.
bool supergroupOfOtherSide(const Entity* e) {
    if (!e || !e->supergroup || !e->pl) return false;
    const int sgSide = e->supergroup->type == kSupergroupTypeVillain ? 1 : 0;
    return sgSide != (e->pl->playerType == 1 ? 1 : 0);
}

// Takes the address of the block pointer so that the block made on the first call is stored in
// g_death. Creating one per frame would leak, as only deathWindowResetForTests destroys them.
void drawBlock(SMFBlock** block, const char* text, float x, float y, float z, float width, float height) {
    if (!*block) *block = smfblock_Create();
    smf_ParseAndFormat(text, *block, x, y, z, width, height, false, false, false, nullptr, nullptr);
    smf_Display(*block, x, y, z, width, height, false, false, nullptr, nullptr);
}

void button(const char* text, float cx, float bottom, float z, float width, float s, bool toBase) {
    if (drawStdButton(cx, bottom - 16 * s - 10 * s, z, width, 20 * s, kButtonRed, text, s, 0) == kStdButtonClicked)
        deathWindowAnswer(toBase);
}

}  // namespace

// The order of the tests decides: an arena event outranks a base map, and a base map outranks the
// general permission to use base transport. The hospital is what remains when none of them
// applies.
DeathChoice deathWindowChoice() {
    const HudHooks& h = hudHooks();
    bool rule = false;
    int period = 0;
    uint32_t start = 0;
    if (VTR_CALL_HOOK(h, arenaEvent, &rule, &period, &start)) return DeathChoice::Arena;
    if (VTR_CALL_HOOK(h, onBaseMap)) return DeathChoice::BaseOnly;
    if (VTR_CALL_HOOK(h, baseTransportAllowed) && !supergroupOfOtherSide(playerPtr()))
        return DeathChoice::BaseOrHospital;
    return DeathChoice::Hospital;
}

// The result points into g_death and is overwritten by the next call, so copy it if it has to
// last.
const char* deathRespawnCountdown(int period, uint32_t start, uint32_t now) {
    char* out = g_death.countdownText;
    out[0] = 0;
    if (period <= 0 || start == 0) return out;
    // The subtraction is done in signed 64 bits, since a start later than now would wrap round in
    // uint32_t.
    const int64_t since = int64_t(now) - int64_t(start);
    // The remainder takes the sign of since, so the period is added and the remainder taken again.
    // With a period of 30, since = 70 gives 10 and leaves 20, while since = -5 gives 25 and leaves
    // 5. On an exact multiple the full 30 is left, never 0.
    const int64_t left = period - ((since % period) + period) % period;
    // 3725 seconds read "1:02:05" and 125 seconds read "2:05".
    if (left >= 3600)
        std::snprintf(out, sizeof g_death.countdownText, "%d:%02d:%02d", int(left / 3600), int(left / 60 % 60),
                      int(left % 60));
    else std::snprintf(out, sizeof g_death.countdownText, "%d:%02d", int(left / 60), int(left % 60));
    return out;
}

void deathWindowAnswer(bool toBase) { playerStateSendAnswer(commInputPacket(), toBase); }

// Opening and closing are settled before the window's dimensions are asked for, so a closed window
// can open itself. A missing player neither opens nor closes it, but disablegurneys closes it in
// either case.
int deathWindow() {
    Entity* e = playerPtr();
    const bool noGurneys = g_serverTimeValues.disablegurneys != 0;
    const bool shown = windowIsOpen(kWdwDeath);
    if (!shown) {
        if (defeated(e) && !noGurneys) windowSetMode(kWdwDeath, kWdwGrowing);
    } else if ((e && !defeated(e)) || noGurneys) {
        // A window already shrinking or closed is left alone, so the closing mode and its state
        // are not sent again on each frame of the shrink.
        const int mode = windowGetMode(kWdwDeath);
        if (mode != kWdwShrinking && mode != kWdwClosed) {
            windowSetMode(kWdwDeath, kWdwShrinking);
            windowSendState(kWdwDeath);
        }
    }
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kWdwDeath, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    // The window manager draws the frame in the window's colours.
    UIBox clip{x + 3 * s, y + 3 * s, wd - 6 * s, ht - 6 * s};
    // Must be matched by the clipperPop after the switch, so the cases leave with break and not
    // with return.
    clipperPush(&clip);
    const float tx = x + 6 * s, ty = y + 6 * s, tw = wd - 12 * s;
    const float bottom = y + ht;
    switch (deathWindowChoice()) {
    case DeathChoice::Arena: {
        bool rule = false;
        int period = 0;
        uint32_t start = 0;
        // Called without the hook macro because Arena is chosen only when this same hook has just
        // returned true, so it is set.
        hudHooks().arenaEvent(&rule, &period, &start);
        drawBlock(&g_death.message, rule ? "WaitForResurrectRespawn" : "WaitForResurrectCam", tx, ty, z + 1, tw,
                  ht / 2);
        drawBlock(&g_death.countdown, deathRespawnCountdown(period, start, timerSecondsSince2000()), tx, ty + ht / 2,
                  z + 1, tw, ht / 2 - 6 * s);
        break;
    }
    case DeathChoice::BaseOnly:
        drawBlock(&g_death.message, "BaseTransport", tx, ty, z + 1, tw, ht);
        button("GoToBase", x + wd / 2, bottom, z + 1, 140 * s, s, true);
        break;
    case DeathChoice::BaseOrHospital:
        drawBlock(&g_death.message, "BaseHospitalTransport", tx, ty, z + 1, tw, ht);
        // With two answers the buttons are narrower and sit at a quarter and three quarters of the
        // width, where a single button takes the middle.
        button("GoToHospital", x + wd / 4, bottom, z + 1, 100 * s, s, false);
        button("GoToBase", x + wd * 3 / 4, bottom, z + 1, 100 * s, s, true);
        break;
    case DeathChoice::Hospital:
        drawBlock(&g_death.message, "HospitalTransport", tx, ty, z + 1, tw, ht);
        button("GoToHospital", x + wd / 2, bottom, z + 1, 140 * s, s, false);
        break;
    }
    clipperPop();
    return 0;
}

void deathWindowInstall() { windowSetDrawFunction(kWdwDeath, &deathWindow); }

void deathWindowResetForTests() {
    // The blocks are destroyed first, as the assignment below overwrites the only pointers to
    // them.
    if (g_death.message) smfblock_Destroy(g_death.message);
    if (g_death.countdown) smfblock_Destroy(g_death.countdown);
    g_death = DeathState{};
}
