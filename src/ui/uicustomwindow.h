// Custom windows: the player's own macro windows (ids 128 .. 152), lists of command buttons and
// text dividers kept in ".window" files, handled by the window manager like built-in windows
// and collapsible to one button that carries the window's name.
#pragma once

#include <string>
#include <vector>

#include "widgets/uiscrollbar.h"

struct TrayObj;

inline constexpr int kCustomWindowFirstId = 128;
inline constexpr char kCustomWindowFolder[] = "customwindows";
inline constexpr char kCustomWindowDefaultFile[] = "customwindows/custom.window";
inline constexpr int kCustomWindowMinSize = 30;
inline constexpr int kCustomWindowEditLength = 256;

struct CustomWindowButton {
    std::string name;
    std::string command;  // empty: a text divider
    bool divider() const { return command.empty(); }
};

struct CustomWindow {
    std::string name;
    std::string fileName;
    float x = 0, y = 0;  // fractions of the screen
    float width = 0, height = 0;
    std::vector<CustomWindowButton*> buttons;  // owned
    int windowId = 0;
    int open = 1;
    ScrollBar scrollBar{};
    int scrollOffset = 0;
};

// What the power tray must do for a button dragged out as a macro (the HUD installs it).
struct CustomWindowHooks {
    void (*macroDragStart)(const TrayObj* macro) = nullptr;
};
void customWindowSetHooks(const CustomWindowHooks& hooks);
const CustomWindowHooks& customWindowHooks();

// ---- The list

const std::vector<CustomWindow*>& customWindowList();
void customWindowsClear();
// Every ".window" file of the game's folder and of the per-user folder (which wins for a file
// name both hold), then set-up; false when no file could be read.
bool customWindowsLoad();
// The windows of one text, as read from fileName; false when the text is no valid file.
bool customWindowsParse(const char* text, const char* fileName, std::vector<CustomWindow*>* out);
void customWindowsSetUp();
// Writes every window back, one file per file name; false when a file could not be written
// (the old file stays).
bool customWindowsSave();
// The text of the windows of one file, as the file holds it.
std::string customWindowsFileText(const std::vector<const CustomWindow*>& windows);
// Where a window's file lives: inside the per-user folder's "customwindows", always.
bool customWindowFilePath(const std::string& fileName, std::string* out);

CustomWindow* customWindowCreate(const char* name);
void customWindowToggle(const char* name);
int customWindowIsOpen(int windowId);  // -1: not a custom window
CustomWindow* customWindowFind(int windowId);
void customWindowAddButton(CustomWindow* window, const char* name, const char* command,
                           const CustomWindowButton* before);
void customWindowDeleteButton(CustomWindowButton* button);
int customWindowDraw();
// The collapsed form's chrome: -1 when the window is open.
int customWindowCollapsedChrome(int windowId);
// Reloads after a file changed on disk.
void customWindowsFileChanged(const char* path);

// Start-up installs: the window manager's hooks, the console commands' services.
void customWindowsInstall();
void customWindowsResetForTests();
