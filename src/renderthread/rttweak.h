// The render thread's tweak menu: render-thread features register their tunable variables in a
// small hierarchy of submenus, actions, toggles, choices and ranges; key events arrive as
// render command 96 and the menu draws itself as 2-D debug text.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kTweakSubmenu = 1;
inline constexpr int kTweakAction = 2;
inline constexpr int kTweakToggle = 3;
inline constexpr int kTweakChoice = 4;
inline constexpr int kTweakInt = 5;
inline constexpr int kTweakFloat = 6;

// Keys of render command 96 (key 0 ends the list); modifier bits multiply the step by 10, 100
// and 1000.
inline constexpr int kTweakKeyShow = 1;
inline constexpr int kTweakKeyBack = 2;
inline constexpr int kTweakKeyUp = 3;
inline constexpr int kTweakKeyDown = 4;
inline constexpr int kTweakKeyLess = 5;
inline constexpr int kTweakKeyMore = 6;
inline constexpr int kTweakDefaultRows = 40;

using TweakCallback = void (*)();

struct TweakMenu;

struct TweakItem {
    const char* name;
    int type;
    TweakCallback callback;
    void* value;  // the submenu, or the variable
    // toggle: mask; choice: count, values, names; ranges: step, minimum, maximum
    int mask;
    int count;
    const int* values;
    const char* const* names;
    int istep, imin, imax;
    float fstep, fmin, fmax;
};

struct TweakMenu {
    const char* name;
    int firstVisible;
    int selected;
    std::vector<TweakItem> items;
};

// One key event of render command 96.
struct TweakKeyEvent {
    uint8_t key;
    uint8_t reserved[3];
    uint32_t modifiers;
};
static_assert(sizeof(TweakKeyEvent) == 8);

void tweakBeginSubmenu(const char* name);
void tweakEndSubmenu();
void tweakAddAction(const char* name, TweakCallback callback);
void tweakAddToggle(const char* name, int* value, int mask);
void tweakAddBool(const char* name, int* value);
void tweakAddChoice(const char* name, const char* const* names, int* value, const int* values, TweakCallback callback);
void tweakAddInt(const char* name, int* value, int step, int minimum, int maximum, TweakCallback callback);
void tweakAddFloat(const char* name, float* value, float step, float minimum, float maximum, TweakCallback callback);

// Render command 96.
void rtTweakInputCmd(void* payload);
// Draws the open menu through the tweakText hook (not installed: nothing is drawn); every swap
// runs it.
void tweakDraw();

bool tweakVisible();
void tweakSetVisibleRows(int rows);
TweakMenu* tweakRoot();
TweakMenu* tweakCurrent();
// Forgets every menu (tests).
void tweakReset();
