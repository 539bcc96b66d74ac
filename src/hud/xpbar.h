// The experience bar along the status window's top edge with its ring of ten dots, and the level
// badge that cycles the pending status notices. Main thread only.
#pragma once

#include <cstdint>

struct Character;

inline constexpr int kXpDots = 10;
inline constexpr uint32_t kXpPatrolColour = 0x114FBFFFu;
inline constexpr uint32_t kXpDebtColour = 0x580000FFu;

// What the bar shows of a character's progress through its earned level.
struct XpProgress {
    int level = 0;          // earned level index
    int span = 10;          // experience of the level
    int progress = 10;      // experience into it
    int dots = kXpDots;     // full dots
    float dotSize = 1;      // span / 10
    float remainder = 0;    // experience into the partial dot
    int owed = 0;           // patrol experience when above 0, else the debt
    uint32_t owedColour = kXpDebtColour;
    int owedDots = 0;
};
XpProgress xpProgressOf(const Character* c);

// The dot animation: 0 none, 1 a dot was gained, 2 the dots wrapped to a new level.
struct XpSweep {
    int lastDots = 0;
    int state = 0;
    float phase = 0;
    int back = 0;  // 0 rising, 1 falling
};
// One frame of the animation for this frame's full dots and frame time (thirtieths of a second).
void xpSweepStep(XpSweep* sweep, int dots, float ticks);
const XpSweep& xpSweep();
// The server's level-up notice: the animation state is raised to at least state (a running
// sweep goes on from where it is).
void xpSweepRaise(int state);

void drawXpBar(float x, float y, float z, float width, float scale, uint32_t windowColour, uint32_t backColour);
void drawLevelBadge(float cx, float cy, float z, float scale);

// The badge's text colour and tip key for the character.
uint32_t levelBadgeColour(const Character* c, const char** tipKey);
// The supergroup emblem's texture name for the ring ("emblem_" + name, or a "!" name itself).
void xpEmblemTexture(const char* emblem, char* out, int size);

using StatusNotifyFn = void (*)();
int statusNotifyAdd(const char* icon, StatusNotifyFn onClick);
void statusNotifyRemove(const char* icon);
int statusNotifyCount();
const char* statusNotifyShown();  // the icon shown now; null without notices
// Advances the cycle by the frame time; the player's hit points decide the hospital notice.
void statusNotifyStep(float ticks, float hitPoints);
void statusNotifyClick();

void xpBarResetForTests();
