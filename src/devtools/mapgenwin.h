// The "Mission Generator" window: making random mission maps one at a time or in mass
// production, and the map server's check of each new map (SERVER_MAP_GENERATION) that keeps a
// valid map under a "Valid" name. The generator itself is mapgen.h.
#pragma once

#include <cstddef>
#include <string>

struct Menu;
struct MenuClick;
struct MenuEntry;
struct Packet;

inline constexpr const char* kMapGenWindowTitle = "Mission Generator";
inline constexpr int kMapGenWindowX = 400, kMapGenWindowY = 100;
inline constexpr int kMapGenWindowWidth = 500, kMapGenWindowHeight = 650;
inline constexpr const char* kMapGenRulesMenu = "Generate:^2Mapset^4Time";
inline constexpr const char* kMapGenDoneText = "Done with mass production.";
inline constexpr size_t kMapGenReadableMax = 255;
inline constexpr int kMapGenCountMax = 1000000;  // the most maps a dialog answer asks for

// The per-frame driver, run by the editor's frame with its "Mission Generator" switch: builds
// the window while the switch is on (frees it when off), measures pieces, sends new maps for
// checking and drives mass production, which goes on after the window is closed.
void mapGenUpdate(int* show);
// The editor's switch ("Done" clears it).
int& mapGenShowSwitch();

// The entries' handlers.
void mapGenChooseWorkingDir(MenuEntry* entry, const MenuClick* click);
void mapGenToggleCheckStats(MenuEntry* entry, const MenuClick* click);
void mapGenToggleVillains(MenuEntry* entry, const MenuClick* click);
void mapGenCheckStatsItem(MenuEntry* entry, const MenuClick* click);
void mapGenSetBatchSize(MenuEntry* entry, const MenuClick* click);
void mapGenStartMassProduction(MenuEntry* entry, const MenuClick* click);
void mapGenDoneItem(MenuEntry* entry, const MenuClick* click);
void mapGenGenerateEntry(MenuEntry* entry, const MenuClick* click);

// SERVER_MAP_GENERATION: one packed integer, 1 when the loaded map passed the server's check.
void mapGenReceiveValidation(Packet* packet);

// "^2" and the rule's name with a space before each inner capital and "^4" before a digit that
// follows a non-digit, at most 255 characters.
std::string mapGenReadableName(const char* name);
// The working directory a map name gives: forward slashes, under the developer data root, cut
// at its last '/'; a game path becomes the disk folder the data folders keep it in.
std::string mapGenWorkingDirFor(const char* mapName);
// Whether the editor's map name shows the map written at path: it holds the path, or is the
// path's game-path tail (any case).
bool mapGenShowsWrittenMap(const char* mapName, const std::string& path);
// folder/_R_Cave_123.txt -> folder/Valid_R_Cave_123.txt (folder/Valid_V_R_... for villains).
std::string mapGenValidName(const std::string& path, bool villains);

// The window's state, for the tests.
struct MapGenWindowState {
    bool initialised = false;
    Menu* window = nullptr;
    bool checkStatsOff = false;
    bool savedCheckStatsOff = false;
    int perBatch = 1;
    bool producing = false;
    bool singleRule = false;
    int ruleIndex = 0;
    int perRule = 0;
    int left = 0;
    int attempts = 0;
    bool checkPending = false;
};
const MapGenWindowState& mapGenWindowState();

// What the window asks of the desktop and of the generator; tests give their own. Unset: the
// client's dialogs and mapGenMakeMap.
struct MapGenWindowHooks {
    bool (*enterText)(const char* prompt, char* value, size_t size) = nullptr;
    const char* (*chooseFolder)(const char* start) = nullptr;
    void (*alert)(const char* text) = nullptr;
    void (*makeMap)(const char* ruleName) = nullptr;
};
MapGenWindowHooks& mapGenWindowHooks();

void mapGenWindowResetForTests();
// The editor frame's step and the game command's handler.
void mapGenWindowInstall();
