// The death window (window 32): opens by itself when the player is defeated and offers transport
// to the hospital or the supergroup base, or in an arena the wait for a resurrection or respawn.
// Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kWdwDeath = 32;

enum class DeathChoice { Arena, BaseOnly, BaseOrHospital, Hospital };

// What the window offers now.
DeathChoice deathWindowChoice();
// The arena's countdown to the next respawn, "" without a period or a start.
const char* deathRespawnCountdown(int period, uint32_t start, uint32_t now);

// The button's answer: 1 the base, 0 the hospital. Nothing is sent outside the waiting state.
void deathWindowAnswer(bool toBase);

int deathWindow();
void deathWindowInstall();
void deathWindowResetForTests();
