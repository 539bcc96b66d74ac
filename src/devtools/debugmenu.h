// The debug menu: the item tree from the map server (prefix pairs, packet sizes) with the
// developer's own "Local" group from the menu file, the open-state memory, the "Debug Commands"
// key profile and its thirteen commands, auto-repeat, type-to-search and bind; and its drawing.
#pragma once

#include <cstdint>
#include <string>

struct Packet;
struct KeyBindProfile;

inline constexpr int kDebugMenuTextMax = 199;
inline constexpr int kDebugMenuDepthMax = 32;      // nesting the server's tree may take
inline constexpr int kDebugMenuSearchMax = 20;
inline constexpr uint32_t kDebugMenuSearchMs = 2000;
inline constexpr int kDebugMenuRowHeight = 16;
inline constexpr int kDebugMenuPanelWidth = 500;
inline constexpr int kDebugMenuOpenMs = 100;
inline constexpr int kDebugMenuCloseHoldMs = 150;
inline constexpr int kDebugMenuCloseEndMs = 300;
inline constexpr int kDebugMenuRepeatFirstMs = 200;
inline constexpr int kDebugMenuRepeatMs = 30;
inline constexpr int kDebugMenuPageRows = 20;
inline constexpr int kDebugMenuFlashMs = 300;
inline constexpr int kDebugMenuStateRoom = 100;
inline constexpr const char* kDebugMenuProfileName = "Debug Commands";
inline constexpr const char* kDebugMenuFileName = "entdebugmenu.txt";

inline constexpr uint32_t kDebugMenuItemOpen = 1;
inline constexpr uint32_t kDebugMenuItemFlashing = 2;

struct DebugMenuItem {
    DebugMenuItem* parent;
    char displayText[kDebugMenuTextMax + 1];  // "key$$shown" or "shown"
    char commandText[kDebugMenuTextMax + 1];  // console lines; empty for a group
    char* rolloverText;                       // or null
    DebugMenuItem *firstChild, *lastChild, *nextSibling;
    uint32_t flashTime;  // ms of the last click
    int executeCount;
    int packetBits;
    uint32_t flags;
};

// The menu's state, one per process.
struct DebugMenuState {
    DebugMenuItem* root;
    int selected, firstVisible;
    int lastMouseX, lastMouseY;
    bool keyboardMoved;
    int warpRow;  // -1: none
    int openingTime;  // ms since opening; 0 when not opening
    int closingTime;  // 0 while open; else ms since closing began
    uint32_t lastAnimationMs;
    int held[4];  // up, down, page up, page down
    uint32_t lastRepeatMs;
    int repeatDelay;
    bool keepState, motd;
    std::string motdText;
    bool bindMode;
    char search[kDebugMenuSearchMax + 1];
    uint32_t lastKeyMs;
    bool fileLoaded;
};

// The rectangle the drawing publishes every frame.
struct DebugMenuRect {
    int panelLeft, panelHeight, panelWidth, panelRight;
    int freeX, freeWidth, freeBottom, freeTop;
};

void debugMenuInitKeybinds();
DebugMenuState& debugMenuState();
KeyBindProfile* debugMenuProfile();

void debugMenuLoad(Packet* packet);
DebugMenuItem* debugmenu_ItemCreate(DebugMenuItem* parent, const char* displayText, const char* commandText,
                                    int open);
void debugMenuItemFree(DebugMenuItem* item);
void debugMenuOpen();
// Frees the tree (and pops the profile): no menu.
void debugMenuClose();
void debugMenuReloadFile(bool force);
bool debugMenuIsActive();
int debugMenuVisibleCount(const DebugMenuItem* item);
DebugMenuItem* debugMenuItemAtRow(DebugMenuItem* root, int row);
bool debugMenuIsGroup(const DebugMenuItem* item);
// The text shown: after an optional "$$".
const char* debugMenuShownText(const DebugMenuItem* item);
// The open-state key: the item's text up to "$$", then "::" and each ancestor's, root last.
std::string debugMenuStateKey(const DebugMenuItem* item);
// The profile's command handler (non-zero: handled).
int debugMenuHandleCommand(const char* line, int x, int y);
// Per-frame steps the drawing runs first.
void debugMenuAutoRepeat(uint32_t nowMs);
void debugMenuSearchAndBind(uint32_t nowMs);
// The menu file's place: the user's settings folder.
std::string debugMenuFilePath();

void debugMenuDraw();
const DebugMenuRect& debugMenuRect();
// Is the texture-word editor driving the menu (no switches, no green wash).
void debugMenuSetTexWordEditor(bool active);

// The milliseconds the menu reads (the input layer's clock unless a test sets one).
void debugMenuSetClock(uint32_t (*nowMs)());
uint32_t debugMenuNowMs();

// Reads the server's tree alone (the fuzz target's entry): the root, or null.
DebugMenuItem* debugMenuReadTree(Packet* packet);
void debugMenuResetForTests();
