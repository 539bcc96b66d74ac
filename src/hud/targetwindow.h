// The target window (who the player has targeted: name by relation or level, con arrows, title,
// level lines, bars) and the target actions window (the rows of what the player can do with the
// target), the con colour and arrows the name plates share, and the action lists both windows'
// rows come from. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct Entity;

inline constexpr int kTargetWindowBorder = 3;
inline constexpr float kTargetLineHeight = 20;
inline constexpr float kActionTextIndent = 15;
inline constexpr float kTargetNameRoom = 54;  // the window width less this holds the name
inline constexpr float kTargetBarWidth = 116;
inline constexpr float kTalkRangeSquared = 225;  // 15 feet
inline constexpr float kTargetPulseStep = 0.14f;  // radians a tick
inline constexpr int kActionLabelSize = 128;
inline constexpr const char* kConArrowTexture = "Conning_arrow.tga";

// The level-difference colour of a target for a viewer; white when either has no character.
uint32_t conColorForDifference(int difference, bool targetHigher);
uint32_t conColor(const Entity* target, const Entity* viewer);
// The con colour brightened by 30 a channel (alpha kept), the top of a non-player's name.
uint32_t conColorBright(uint32_t colour);

// How many arrows a level difference shows (0 for none or beyond 3) and their centres for a
// scaled arrow width w about x; down: they point down (the target is lower).
int conArrowLayout(int difference, float x, float w, float centres[3], bool* down);
int conArrowDifference(const Entity* target, const Entity* viewer);
void drawConArrows(const Entity* target, const Entity* viewer, float x, float y, float z, float scale,
                   uint32_t colour);

// The three bars' fractions of a character: health counts the absorb on top of the hit points;
// the grey absorb bar shows only above 0.005. A zero or broken maximum gives 0.
struct TargetBars {
    bool active = false;
    float health = 1, absorb = 1, endurance = 1;
    bool showAbsorb = false;
};
TargetBars targetBarsFor(const Entity* e);

// A state mode with bit value 2 set shows both bars empty.
inline constexpr int32_t kStateModeEmptyBars = 2;

// One row of an action list (answers of the visibility callback: 0 hidden, 1 greyed, 3 usable).
using ActionVisibleFn = int (*)(void* data);
using ActionCodeFn = void (*)(void* data);
struct ActionListEntry {
    ActionVisibleFn visible;
    void* visibleData;
    ActionCodeFn code;
    void* codeData;
    char label[kActionLabelSize];
};
struct ActionList {
    std::vector<ActionListEntry> entries;
};
void actionListAdd(ActionList* list, ActionVisibleFn visible, void* visibleData, ActionCodeFn code, void* codeData,
                   const char* label);
// The rows a list shows now (visibility not 0) and the window height they want.
int actionListShownRows(const ActionList* list);
inline float actionListHeight(int rows, float scale) { return (float(rows) * kTargetLineHeight + 30) * scale; }
// One frame of the actions window's height toward the wanted one: 20 units a tick, never past.
float actionsWindowHeightStep(float height, float wanted, float ticks);

// The action callbacks of the target window itself.
int targetTalkVisible(void* data);  // talk to an NPC within 15 feet
void targetFollowToggle(void* data);
void targetTouchNpc(void* data);    // CLIENTINP_TOUCH_NPC, unless waiting for an event start
int targetHasEntity(void* data);

// The target window's tooltips: registered once the menus are built, their areas set each frame
// they apply (emptied otherwise).
enum TargetTip { kTargetTipWindow, kTargetTipHealth, kTargetTipEndurance, kTargetTipOrigin, kTargetTipClass,
                 kTargetTipCount };
void targetWindowTipsRegister();
struct ToolTip;
const ToolTip* targetWindowTip(int which);

// The window draw functions (window 2 and 24) and the "target" command's toggle.
int targetWindowDraw();
int targetActionsWindowDraw();
void targetWindowInstall();
// The pulsing colour of a base detail's missing power or control at a pulse angle.
uint32_t targetPulseColor(float angle);
// The one-time set-up (menus and lists built) has run.
bool targetWindowSetUp();
void targetWindowResetForTests();
// The entity menus' builder (run by the one-time set-up) and the list the actions window shows
// for a target (null entity: a player known only by id).
void targetWindowSetLists(void (*build)(), const ActionList* (*listFor)(const Entity* target));
