// Keyboard and case lights: the player's side colour, a pulse when something is found and a
// red heartbeat at low health. Linux has no light device, so the library never starts and the
// lights appear only as the on-screen colour square of "emulateHardwareLights".
#pragma once

#include <cstdint>

inline constexpr int kLightsNotTried = 0;
inline constexpr int kLightsAvailable = 1;
inline constexpr int kLightsFailed = 2;
inline constexpr float kLightsChangeSeconds = 0.07f;
inline constexpr uint32_t kLightsChannelMask = 0xFFF0F0F0;
inline constexpr int kLightsSquare = 100;
inline constexpr float kLightsPulseLength = 20;  // thirtieths of a second
inline constexpr float kLightsLowHealth = 0.2f;

struct LightsState {
    int library;       // kLightsNotTried, kLightsAvailable, kLightsFailed
    bool initialised;
    uint32_t lastColour;  // ARGB
    bool colourSent;
    float secondsSinceChange;
    int effect;         // 0 none, 1 pulse
    float effectTime;   // thirtieths of a second
};
const LightsState* lightsState();

// Starts the light library; false here, where there is none.
bool lightsStart();
// Start-up's step: with "supportHardwareLights" tries the library once; released again when
// "enableHardwareLights" is off.
void lightsStartup();
// Once a frame.
void lightsUpdate();
void lightsRelease();
void lightsPulse();
bool lightsAvailable();

void lightsResetForTests();
