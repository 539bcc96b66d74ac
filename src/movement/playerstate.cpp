// The player state machine.
#include "movement/playerstate.h"

#include "app/cmdcontrol.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "movement/player.h"
#include "net/packet.h"

namespace {

// Steps the player between life, death and transfer, and remembers one number with the state.
// playerStateSet logs a change and playerStateReceive stores it silently; playerStateUpdate, given
// the elapsed ticks, times death and leaves RESURRECT. Names are looked up by state number, so
// their order must match the state constants.
constexpr const char* kNames[kPlayerStateCount] = {
    "SIMPLE", "CREATE_TEAM_CONTAINER", "CREATE_TEAM_CONTAINER_WAIT_MAPSVRR_RESPONSE",
    "DEAD",   "RESURRECT",             "AWAITING_GURNEY_XFER",
};

int g_state = kPlayerStateSimple;
int g_data = 0;
float g_deadTimer = 0;
PlayerStateHooks g_hooks;

}  // namespace

void playerStateSetHooks(const PlayerStateHooks& hooks) { g_hooks = hooks; }
const PlayerStateHooks& playerStateHooks() { return g_hooks; }

const char* playerStateName(int state) { return state >= 0 && state < kPlayerStateCount ? kNames[state] : nullptr; }

void playerStateSet(int state, int data) {
    const char* from = playerStateName(g_state);
    const char* to = playerStateName(state);
    // An unknown state on either side only skips the log line; the change still happens.
    if (from && to) conPrintf("Switching from state %s to state %s.\n", from, to);
    playerStateReceive(state, data);
}

void playerStateReceive(int state, int data) {
    g_state = state;
    g_data = data;
}

int playerStateGet() { return g_state; }
// Only the low 8 bits get out: data 300 reads as 44.
uint8_t playerStateGetData() { return uint8_t(g_data); }
float playerStateDeadTimer() { return g_deadTimer; }

void playerStateUpdate(float ticks) {
    if (g_state != kPlayerStateDead) g_deadTimer = 0;
    switch (g_state) {
        case kPlayerStateDead:
            g_deadTimer += ticks;
            // Without a controlled entity the state stays DEAD and the timer runs on, so the
            // switch comes on the first update that has one.
            if (g_deadTimer > kPlayerDeadTicks && playerPtr()) {
                playerStateSet(kPlayerStateAwaitingGurneyXfer, g_data);
                // The state has already left DEAD, so the window is asked for once per death.
                if (!g_serverTimeValues.disablegurneys && VTR_HOOK_INSTALLED(g_hooks, windowSetMode))
                    g_hooks.windowSetMode(kWindowDeath, kWindowModeGrowing);
            }
            break;
        case kPlayerStateResurrect: playerStateSet(kPlayerStateSimple, g_data); break;
        default: break;
    }
}

void playerStateSendAnswer(Packet* packet, bool answer) {
    if (!VTR_HOOK_INSTALLED(g_hooks, controlledDead) || !g_hooks.controlledDead()) return;
    conPrintf("client said yes\n");
    pktSendBitsPack(packet, 1, kClientInputGurneyXfer);
    pktSendBits(packet, 1, answer);
}

void playerStateResetForTests() {
    g_state = kPlayerStateSimple;
    g_data = 0;
    g_deadTimer = 0;
    g_hooks = PlayerStateHooks{};
}
