// Pop-up help: short named hints shown once per character when something first happens. The
// definitions load from "PopHelp.bin"; each character's progress through them (4 bits an entry)
// and its queue of five lives in the player's data, which the server keeps: every change of
// state is sent back. Two windows show them, a column of icons ("pophelp") and a text window
// ("pophelptext"). Main thread only.
#pragma once

#include <cstdint>

#include "textparser/textparser.h"

inline constexpr int kPopHelpEntries = 1024;
inline constexpr int kPopHelpQueueSize = 5;
inline constexpr int kPopHelpStateWords = kPopHelpEntries / 8;  // 4 bits an entry, 8 a word

inline constexpr int kPopHelpWindowIcons = 110;  // "pophelp"
inline constexpr int kPopHelpWindowText = 111;   // "pophelptext"

inline constexpr int kOptionPopHelpDisable = 94;
inline constexpr int kOptionForcedPopHelpDisable = 97;

enum PopHelpState : int {
    kPopHelpNever = 0,
    kPopHelpSeen = 1,       // icon queued, text not read
    kPopHelpShown = 2,      // text opened
    kPopHelpWaiting = 3,    // triggered while the queue was full or another text was open
    kPopHelpDismissed = 4,
};

struct PopHelpDef {
    char* displayTitle;  // message key; the name when there is no tag
    char* displayText;   // message key
    char* tag;
    char* soundName;
    int32_t inYourFace;
    int64_t timeTriggered;  // ms since 2000 of the last activation (the glow reads it)
};

struct PopHelpDefList {
    PopHelpDef** defs;
};

extern const ParseTableRow ParsePopHelpDef[];
extern const ParseTableRow ParsePopHelpDefList[];

// The player's record as the pop-up help sees it: the state words and queue of the player data
// (not owned), and what the per-frame checks read of the character.
struct PopHelpPlayer {
    uint32_t* states;  // kPopHelpStateWords words
    uint32_t* queue;   // kPopHelpQueueSize entry numbers, 0 an empty slot
    bool hasCharacter;
    int entityId;
    float health;
    bool roreduzaro;        // the player data flag it as a Roreduzaro
    const char* heroName;   // the character's name, null without one
};

// A window's place as the window layer draws it.
struct PopHelpWindowDims {
    float x, y, z, width, height, scale;
};

// What the pop-up help reaches above the shell; installed member by member by their owners
// (copy popHelpServices(), set the members, popHelpSetServices). Unset members do nothing.
struct PopHelpServices {
    bool (*player)(PopHelpPlayer* out) = nullptr;  // false without a player or player data
    int (*mapId)() = nullptr;
    void (*sendState)(int number, int state) = nullptr;
    void (*sendLatest)(const int queue[kPopHelpQueueSize]) = nullptr;
    void (*playSound)(const char* name) = nullptr;
    // The window layer.
    void (*windowShow)(const char* name) = nullptr;
    void (*windowClose)(const char* name) = nullptr;
    bool (*windowOpen)(int id) = nullptr;       // fully open
    bool (*windowDims)(int id, PopHelpWindowDims* out) = nullptr;  // false: not drawn
    // Drawing and the mouse.
    float (*spriteHeight)(const char* sprite) = nullptr;
    void (*drawSprite)(const char* sprite, float x, float y, float z, float scale, int alpha) = nullptr;
    void (*drawTitle)(const char* text, float rightX, float y, float z, float scale, bool boxed) = nullptr;
    void (*drawFrame)(float x, float y, float z, float width, float height, float scale) = nullptr;
    void (*drawText)(const char* text, float x, float y, float z, float width, float scale) = nullptr;
    bool (*mouseOver)(float x, float y, float width, float height) = nullptr;
    bool (*mouseClicked)(float x, float y, float width, float height) = nullptr;
    // A button drawn at (x, y) of the window; true when it was clicked this frame.
    bool (*button)(const char* name, float x, float y, float z, float scale) = nullptr;
    void (*clickUsed)() = nullptr;  // the game view ignores this frame's click
};
const PopHelpServices& popHelpServices();
void popHelpSetServices(const PopHelpServices& table);

// A folder (in the file layer's path form) where the attribute file is looked for when the
// game data has none: the developers' copy. Null or empty (the default): none. Copied.
void popHelpSetAttributeFallbackFolder(const char* folder);

// Loads the definitions once ("Couldn't load pop-help.\n" on the console when it fails);
// popHelpReload loads again.
void popHelpLoad();
void popHelpReload();
bool popHelpLoaded();

int popHelpFindIndex(const char* name);  // -1 for an unknown name
const PopHelpDef* popHelpEntry(int number);  // null unloaded or outside 0..1,023

// -1 without player data or outside 0..1,023.
int popHelpGetState(const PopHelpPlayer* player, int number);
void popHelpSetState(int number, int state, PopHelpPlayer* player);

bool popHelpActivate(int number);
bool popHelpTrigger(const char* name);
void receivePopHelpReset();
void popHelpCheck();  // the frame loop's step
// No entry's text is shown (a new character is being entered).
void popHelpResetCurrent();

// The windows' frames, for the window layer.
void popHelpDrawIcons();
void popHelpDrawText();

// The process-wide state, for tests and the windows.
struct PopHelpClient {
    int queueCount;
    int current;  // the queue position whose text is shown; -1 none
    int slideCountdown;
    int slidePosition;
};
const PopHelpClient* popHelpClient();

// Installs the frame step and the "reloadpophelp" command.
void popHelpInstall();
void popHelpResetForTests();
