// The key-mapping page of the options window: every bindable command by category with its
// primary and alternate key, key capture, the profile chooser and the reset button. The page
// edits the game profile and the player's stored bindings directly; the options window's accept
// sends the changes and its cancel undoes them. Main thread only.
#pragma once

#include <cstdint>

#include "app/keybind.h"
#include "textparser/textparser.h"

inline constexpr int kKeymapCaptureKeys = 190;
inline constexpr uint8_t kKeymapChangedPrimary = 0x1;
inline constexpr uint8_t kKeymapChangedAlternate = 0x2;
inline constexpr uint8_t kKeymapChangedCleared = 0x4;

struct KeymapBinding {
    int key;
    int modifier;
    int stamp;
};

struct KeymapCommand {
    char* cmdString;
    char* displayName;
    // Not in the file.
    int captureState;  // 0 idle, 1 waiting for a key, 2 key chosen
    KeymapBinding primary, alternate;
};

struct KeymapCategory {
    char* displayName;
    KeymapCommand** commands;
};

struct KeymapCategoryList {
    KeymapCategory** categories;
};

extern const ParseTableRow ParseKeymapCommand[];
extern const ParseTableRow ParseKeymapCategory[];
extern const ParseTableRow ParseKeymapCategoryList[];

struct KeymapCaptureKey {
    int code;
    const char* messageKey;  // "NotSet" or an "INP_" key name
};

// What the page reaches in the interface and the link above the shell; unset members do
// nothing (buttons are never clicked, the chooser keeps its choice).
struct KeymapServices {
    void (*drawTitle)(const char* text, float x, float y, float z, float scale, uint32_t top, uint32_t bottom) = nullptr;
    // A button drawn with its text; true when it was clicked this frame.
    bool (*textButton)(const char* text, float x, float y, float z, float scale) = nullptr;
    bool (*keyButton)(const char* text, float x, float y, float z, float scale, uint32_t rgba) = nullptr;
    bool (*resetButton)(const char* text, float x, float y, float z, float width, uint32_t rgba) = nullptr;
    // The profile combo box over the display names; answers the index chosen (or selected).
    int (*comboBox)(const char* const* names, int count, int selected, float x) = nullptr;
    float (*rowHeight)(float scale) = nullptr;  // unset: 20 x scale
    void (*sendKeyProfile)(const char* name) = nullptr;
    void (*sendKeyBindClear)(const char* profile, int code, int modifier) = nullptr;
};
const KeymapServices& keymapServices();
void keymapSetServices(const KeymapServices& table);

// Loads "command.bin" ("Couldn't load default keybindings!\n" on the console when it fails).
void keybind_loadCommandCategories();
KeymapCategoryList* keymapCategories();

const char* keymapKeyText(int modifier, int code);
void keymapRefresh();
void keymapInit();
float keymapDraw(float x, float y, float z, float scale, float width);
void keymapProfileChooser(float x);
void keybind_resetAll(float x, float y, float z, float scale);
void keymapCancelCapture();
bool keymapCaptureRunning();
// The frame's capture step (part of keymapDraw; on its own for the window's other frames).
void keymapCaptureFrame();

void keymapSnapshot();
void keymapRevert();
void keymapSendChanges();
void keymapClearChanges();
uint8_t keymapChangeFlags(int code, int modifier);

// The slot a new binding of the command takes (0 primary, 1 alternate), after a refresh.
int keymapSlotFor(const char* command);

// Installs the page's shell services (capture flag, slot choice, change flags, categories).
void keymapInstall();
void keymapResetForTests();
