// Keyboard lights in their emulated form: the colour the lights would show, chosen each frame,
// drawn as a square at the top right of the screen.
#include "app/lights.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/window.h"

#include <cmath>

namespace {

// Chooses one colour a frame, limits how often it changes and paints it. lightsUpdate is the
// frame's entry: it reads the settings in g_gameVars, has tryStart try the library, and calls
// lightsColour, which takes chooseColour's pick in the order pulse, low health, side. lightsPulse
// only sets the effect in g_lights, so a pulse appears at the next update that reaches
// lightsColour.
LightsState g_lights;

constexpr float kPulseRate = 0.1f;
constexpr float kHeartbeatScale = 0.5f;

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The colour the lights should show now; false for none.
bool chooseColour(uint32_t* colour) {
    if (g_lights.effect == 1 && g_lights.effectTime < kLightsPulseLength) {
        // The fraction makes a ramp that restarts every 10 units of effectTime: at 5 the phase is
        // 0.5 and green is 127, so the 20-unit pulse holds two ramps.
        float phase = g_lights.effectTime * kPulseRate;
        *colour = argb(255, 0, uint32_t((phase - std::floor(phase)) * 255), 0);
        g_lights.effectTime += svcShell().timestep();
        if (g_lights.effectTime >= kLightsPulseLength) g_lights.effect = 0;
        return true;
    }
    PlayerLightsInfo player{};
    bool havePlayer = svcEntities().playerLights(&player);
    // The test for a positive maximum also keeps the division below from dividing by zero. 15 of
    // 100 hit points count as low, 25 do not.
    if (havePlayer && player.hasCharacter && (svcConnections().mapLinkConnected() || svcShell().gameLoading()) &&
        player.maxHitPoints > 0 && player.hitPoints <= kLightsLowHealth * player.maxHitPoints) {
        float beat = svcHud().lowHealthHeartbeat(player.hitPoints / player.maxHitPoints);
        *colour = argb(255, uint32_t(beat * kHeartbeatScale * 255), 0, 0);
        return true;
    }
    if (!havePlayer) return false;
    switch (player.sideClass) {
        case 0:
        case 3:
        case 6:
            if (player.sideFlag) *colour = player.subSide == 2 ? 0xFFFF7B00 : 0xFFFF0000;
            else *colour = player.subSide == 2 ? 0xFF0000FF : 0xFFFFFFFF;
            return true;
        case 1:
        case 2: *colour = player.sideFlag ? 0xFFFFFF00 : 0xFF00FFFF; return true;
        default: return false;
    }
}

// A new colour stands for at least 0.07 seconds before another replaces it. Masking turns
// 0xFF007F00 into 0xFF007000, so small steps of a ramp count as no change.
void lightsColour() {
    g_lights.secondsSinceChange += svcShell().timestep() / 30;
    uint32_t colour = 0;
    if (!chooseColour(&colour)) return;
    // The lights change at most this often; a change below the low four bits is none.
    if (g_lights.secondsSinceChange < kLightsChangeSeconds) colour = g_lights.lastColour;
    else colour &= kLightsChannelMask;
    if (g_gameVars.emulateHardwareLights) {
        int width = 0, height = 0;
        windowGetSize(&width, &height);
        svcGraphics().drawSquare(width - kLightsSquare, 0, kLightsSquare, kLightsSquare, colour);
    }
    if (g_lights.colourSent && colour == g_lights.lastColour) return;
    g_lights.lastColour = colour;
    g_lights.secondsSinceChange = 0;
    g_lights.colourSent = true;
}

void tryStart() {
    // A failed library is not tried again. After lightsRelease the result is still
    // kLightsAvailable, so the next call starts it anew.
    if (g_lights.initialised || g_lights.library == kLightsFailed) return;
    g_lights.library = lightsStart() ? kLightsAvailable : kLightsFailed;
    g_lights.initialised = g_lights.library == kLightsAvailable;
}

}  // namespace

const LightsState* lightsState() { return &g_lights; }

bool lightsStart() { return false; }

void lightsStartup() {
    if (!g_gameVars.supportHardwareLights) return;
    tryStart();
    // Release keeps the library's result, so lightsAvailable can still answer with the lights
    // switched off.
    if (!g_gameVars.enableHardwareLights) lightsRelease();
}

void lightsUpdate() {
    if (!g_gameVars.supportHardwareLights) return;
    if (g_lights.library == kLightsFailed && !g_gameVars.emulateHardwareLights) {
        g_gameVars.enableHardwareLights = 0;
    } else if (g_gameVars.enableHardwareLights || g_gameVars.emulateHardwareLights) {
        tryStart();
        if (g_lights.library == kLightsAvailable || g_gameVars.emulateHardwareLights) lightsColour();
    } else if (g_lights.initialised) {
        lightsRelease();
    }
}

void lightsRelease() {
    g_lights.initialised = false;
    // With this cleared, the next colour counts as a change even if it equals lastColour.
    g_lights.colourSent = false;
    g_gameVars.enableHardwareLights = 0;
}

void lightsPulse() {
    if (g_lights.effect > 1) return;
    g_lights.effect = 1;
    g_lights.effectTime = 0;
}

bool lightsAvailable() { return g_gameVars.supportHardwareLights && g_lights.library == kLightsAvailable; }

void lightsResetForTests() { g_lights = LightsState{}; }
