// What the interface asks of the subsystems above it (front end, HUD, sound, chat, economy,
// character creation, missions, story-arc editor, bases, developer tools), one hook table per
// neighbour, and the few lower-layer values that have no accessor of their own yet. Every member
// left null answers the neutral value (false, 0, nothing done). Main thread.
#pragma once

#include <cstdint>

#include "core/standin.h"

struct Entity;
struct UITabControl;

// Front end: login, character select and options.
struct UiFrontendHooks {
    int (*loginState)() = nullptr;              // 5 queue, 6 character select
    bool (*charSelectLaunched)() = nullptr;     // a character launched from character select
    void (*clearLoginResetDone)() = nullptr;    // entering the game
    void (*clearLaunchFlag)() = nullptr;        // the game started
    int (*optionGet)(int id) = nullptr;
    float (*optionGetf)(int id) = nullptr;
    float (*cursorScale)() = nullptr;           // the "CursorScale" option; unset: 1
    float* (*charSelectPagePos)() = nullptr;    // the character-select page's scroll, 0 .. 1000
    void (*showCharacterList)() = nullptr;      // character select back at its character list
};

// HUD and navigation.
struct UiHudHooks {
    bool (*eventQueueWaiting)() = nullptr;  // an accepted event is about to start
    void (*mapFogUpdate)() = nullptr;
    bool (*dragInProgress)() = nullptr;     // an icon is dragged between windows
    // The interface drag: starts one of an object type (8: a tab, the object its record) with
    // its cursor art and scale; the object of a running drag of that type (else null); ends it.
    void (*dragStart)(int type, void* object, const char* texture, float scale) = nullptr;
    void* (*dragObject)(int type) = nullptr;
    void (*dragClear)() = nullptr;
};

// Sound.
struct UiSoundHooks {
    // Non-positional, full volume.
    void (*playSpatial)(const char* name, int ownerId) = nullptr;
    void (*play)(const char* name, int ownerId) = nullptr;
    void (*silence)(int ownerId) = nullptr;  // what plays on that channel stops
};

// Chat and social.
struct UiChatHooks {
    void (*newFeaturesStart)() = nullptr;
    void (*newFeaturesAdvance)() = nullptr;
    UITabControl* (*groupTabControl)() = nullptr;  // the group window's team or league tabs
    void (*chatHandleChange)() = nullptr;          // starts the change of the player's chat handle
    UITabControl* (*friendsTabControl)() = nullptr;  // the friends window's tabs (channels fourth)
    void (*friendsOpenChannels)() = nullptr;  // the friends window opens at its fourth tab
    void (*playerNotesLoad)() = nullptr;  // the account's player notes, at character select
};

// Inventory, enhancements and economy.
struct UiEconomyHooks {
    void (*levelSpecClearSlotChoices)() = nullptr;
    void (*sendTradeCancel)(int value) = nullptr;
    void (*infoShowSelf)() = nullptr;  // the controlled character in the info window
};

// Character creation and costume editor.
struct UiCharCreateHooks {
    bool (*creatorLaunched)() = nullptr;  // character creation entered the game
    void (*frameTidy)() = nullptr;        // the creator's per-frame tidy-up
};

// Missions, contacts and story arcs.
struct UiMissionHooks {
    void (*storyArcContactRefresh)() = nullptr;
};
// What a report of a missing member says is lost.
inline const char* standInLost(const UiMissionHooks*) { return "no mission data reaches the interface"; }

// Arena, bases, raids and auction.
inline constexpr int kUiBaseDragStates = 5;
struct UiBaseHooks {
    int (*editMode)() = nullptr;                   // 0 off
    int (*dragState)(int index) = nullptr;         // 0 .. kUiBaseDragStates - 1: 0 or 1
    void (*sendEditMode)(int on) = nullptr;
    void (*setEditMode)(int mode) = nullptr;
    UITabControl* (*inventoryTabs)() = nullptr;  // the base inventory window's tabs
};
// What a report of a missing member says is lost.
inline const char* standInLost(const UiBaseHooks*) { return "no base data reaches the interface"; }

// Developer tools: world editor and debug overlays.
struct UiDevHooks {
    bool (*debugMenuOpen)() = nullptr;
    bool (*debugMenuOwnsMouse)() = nullptr;  // or the text-on-texture editor does
};

// Lower-layer state the interface reads that lies outside its reach (player movement is no
// subsystem the interface builds on): the server's shell-disabled bit, the movement sync
// notices, the override entity and the player state machine; and an off-screen target's size.
// The program's wiring fills them.
struct UiLowerState {
    bool (*renderTargetSize)(int* width, int* height) = nullptr;  // false: the window's size
    bool (*shellDisabled)() = nullptr;
    bool (*notSyncing)() = nullptr;
    bool (*notPredicting)() = nullptr;
    // The entity standing in for the player (a developer's override), or null; whether it
    // takes the input (modding) or is only watched.
    Entity* (*overrideEntity)() = nullptr;
    bool (*overrideTakesInput)() = nullptr;
    bool (*alternateSelected)() = nullptr;  // an alternate entity stands in for the player
    void (*playerStateStep)() = nullptr;  // the player state machine, once a frame
    // Following for the world clicks: walk to a point (action 0, or the clicked object's action
    // on arrival), follow an entity, stop.
    void (*followPoint)(const float point[3], int action) = nullptr;
    void (*followEntity)(Entity* e) = nullptr;
    void (*stopFollow)() = nullptr;
};

void uiSetFrontendHooks(const UiFrontendHooks& hooks);
void uiSetHudHooks(const UiHudHooks& hooks);
void uiSetSoundHooks(const UiSoundHooks& hooks);
void uiSetChatHooks(const UiChatHooks& hooks);
void uiSetEconomyHooks(const UiEconomyHooks& hooks);
void uiSetCharCreateHooks(const UiCharCreateHooks& hooks);
void uiSetMissionHooks(const UiMissionHooks& hooks);
void uiSetBaseHooks(const UiBaseHooks& hooks);
void uiSetDevHooks(const UiDevHooks& hooks);
void uiSetLowerState(const UiLowerState& state);

const UiFrontendHooks& uiFrontendHooks();
const UiHudHooks& uiHudHooks();
const UiSoundHooks& uiSoundHooks();
const UiChatHooks& uiChatHooks();
const UiEconomyHooks& uiEconomyHooks();
const UiCharCreateHooks& uiCharCreateHooks();
const UiMissionHooks& uiMissionHooks();
const UiBaseHooks& uiBaseHooks();
const UiDevHooks& uiDevHooks();
const UiLowerState& uiLowerState();

// Neutral calls: a null member answers false or 0, and says once that it is missing.
inline const char* standInLost(const UiLowerState*) { return "the interface goes without it"; }
template <auto Member, class T, class... Args>
auto uiHookCall(const T& table, Args... args) {
    return standin::call<Member>(table, args...);
}
