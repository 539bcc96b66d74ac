// Buffs: the status effects the map server reports on an entity, kept in the entity's list and
// drawn as rows of power icons under the status window (buff window 0), beside team and league
// members (1) and beside pets (2), each with its own display settings. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct BasePower;
struct Entity;
struct ToolTip;
struct UIBox;

inline constexpr int kBuffsDrawn = 50;
inline constexpr int kOptionBuffSettings = 71;

// Settings of one buff window, bit s + 8 x w of the option.
enum BuffSetting {
    kBuffHideAuto = 0,
    kBuffHideToggle = 1,
    kBuffNoBlink = 2,
    kBuffNoStack = 3,
    kBuffNumStack = 4,
    kBuffNoNumbers = 5,
    kBuffNoSending = 6,
};

inline constexpr int kBuffFlagBlink = 1;
inline constexpr int kBuffFlagBlinkSent = 2;

struct Buff {
    const BasePower* power = nullptr;
    std::vector<int> effects;   // attribute offsets of the effect lines
    std::vector<float> values;  // one value per effect line
    ToolTip* tooltip = nullptr;
    uint32_t flags = 0;
    float blinkPhase = 0;
    int effectUid = 0;
    int ended = 0;
    int menuWindow = 0;
};

// The entity update's list operations.
void buffEndAll(Entity* e);
void buffEnd(Entity* e, int uid);
void buffAddOrUpdate(int uid, Entity* e, const BasePower* power, uint32_t flags, const int* effects,
                     const float* values, int count);
void buffRemoveEnded(Entity* e);
Buff* buffFind(Entity* e, const BasePower* power, int uid);
void buffFree(Buff* b);
void buffFreeAll(Entity* e);

bool buffOptionIsSet(int window, int setting);
// Flips the setting of the window, keeping the two stacking settings exclusive; stored and sent.
void buffOptionToggle(int window, int setting);
// "CMStack": clears both stacking settings.
void buffOptionStack(int window);

// Where drawStatusBuffs puts each icon: the buff, its left edge, its row and the count printed.
struct BuffPlacement {
    const Buff* buff;
    float x, y;
    int count;
};
// The status window's layout; answers the y where the next section starts. out may be null.
float buffStatusLayout(Entity* e, float x, float y, float width, float height, float scale, bool flipped,
                       BuffPlacement* out, int max, int* placed);
// A small row's layout (windows 1 and 2, direction 0 rightwards from the right end, 1 leftwards).
int buffRowLayout(int window, Entity* e, float x, float y, float width, float scale, int direction,
                  BuffPlacement* out, int max);

float drawStatusBuffs(Entity* e, float x, float y, float z, float width, float height, float scale);
void drawBuffRow(int window, Entity* e, float x, float y, float z, float width, float scale, int direction,
                 UIBox* anchor);
void drawBuffIcon(Entity* e, Buff* b, float x, float y, float z, float scale, int count, UIBox* anchor,
                  int windowId, bool blinkAllowed);
// The blink's alpha for a phase.
int buffBlinkAlpha(float phase);

// The menu's cancel entry: its visibility and its command line.
int buffMenuCancelVisible();
const char* buffMenuCancelCommand();
// What the menu now open is about (the right-clicked icon's).
void buffMenuSet(int window, Entity* e, const BasePower* power, int uid);

// Whether the entity is one of the player's pets (installed by the pet code; false without it).
using BuffIsPetFn = bool (*)(Entity* e);
void buffSetPetTest(BuffIsPetFn fn);

void buffsResetForTests();
