// The status window (window 1): alignment icon, health with its absorb shield and heart glow,
// endurance, the class meter of two archetypes, the experience bar and level badge, the player's
// buffs, the task-force challenge row and the red status texts. Also the health colour ramp and
// the labelled bar that other windows draw. Main thread only.
#pragma once

#include <cstdint>

struct Character;
struct Entity;

inline constexpr int kStatusBarHealth = 0;
inline constexpr int kStatusBarEndurance = 1;
inline constexpr int kStatusBarMeter = 3;
inline constexpr int kStatusBarAbsorb = 10;

inline constexpr int kClassMeterNone = 0;
inline constexpr int kClassMeterRage = 2;
inline constexpr int kClassMeterDomination = 3;

// value / maximum for a bar or a ramp: 0 when the maximum is 0 or the quotient is not finite.
float statusFraction(float value, float maximum);

uint32_t healthBarColor(float fraction);
uint32_t enduranceBarColor(float fraction);
// Advances the meter pulse by one step per call (once a frame).
uint32_t classMeterColor(float fraction);

int classMeterModeOf(const Character* c);
// The alignment icon's texture name for the player (hero without a player record).
const char* statusAlignmentTexture(const Entity* e);

void drawStatusBar(int kind, float x, float y, float z, float width, float value, float maximum, float scale,
                   uint32_t frameColour, uint32_t barColour);

// "MM:SS" below an hour, else "H:MM" (":00" more in the long form). The buffer is reused.
const char* formatTimeLimit(int seconds, bool longForm);

// The heart glow over the health bar for the displayed fraction, advanced at most once per frame
// number; answers the pulse value 0..1 (0 while not glowing).
float heartGlowUpdate(float fraction, int frame, float ticks);
bool heartGlowShowing();

// The challenge row and the status texts from y; each answers where the next section starts.
float drawChallengeStats(Entity* e, float x, float y, float z, float width, float scale);
float drawStatusTexts(Entity* e, float x, float y, float z, float width, float scale);
// The message keys the status texts show, in order (bits 0..9, then the character's list).
int statusTextKeys(const Entity* e, const char** out, int max);

// Where the buffs of the player are drawn from the window; answers the next section's y.
using StatusBuffRowsFn = float (*)(Entity* e, float x, float y, float z, float width, float height, float scale);
void statusSetBuffRows(StatusBuffRowsFn fn);

// The window's five tooltip records, their texts already formatted.
enum StatusTip { kStatusTipHealth, kStatusTipEndurance, kStatusTipExperience, kStatusTipMeter, kStatusTipBadge,
                 kStatusTipCount };
void statusTipSet(int which, float x, float y, float width, float height, const char* text);

int statusWindow();
bool statusFlipped();
int statusClassMeterMode();  // this frame's
void statusWindowInstall();
void statusWindowResetForTests();
