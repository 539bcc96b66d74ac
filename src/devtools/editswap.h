// The texture swap menu: every texture and material drawn inside the one selected group, each
// with the group's current replacement, and clicks that add a swap (a file from the texture
// sources, or a random one of the folder's textures) or remove it. Each change is sent as a
// changed copy of the def; the menu opens again when the server's new def arrives.
#pragma once

#include <string>
#include <vector>

struct BasicTexture;
struct DefTracker;
struct Menu;
struct MenuClick;
struct MenuEntry;
struct TexBind;

inline constexpr const char* kSwapMenuTitle = "Pick a texture to swap";
inline constexpr const char* kSwapRandomOn = "New Swaps are Random (click here to change)";
inline constexpr const char* kSwapRandomOff = "New Swaps are Not Random (click here to change)";
inline constexpr const char* kSwapRemovingOn = "Removing Swaps (click here to add swaps)";
inline constexpr const char* kSwapRemovingOff = "Adding Swaps (click here to remove swaps)";
inline constexpr const char* kSwapNoTexture = "No texture by that name exists.";
inline constexpr const char* kSwapMismatch = " ^2MISMATCH!";
inline constexpr const char* kSwapMark = " ^3";
inline constexpr uint32_t kSwapMismatchColour = 0xff0000ffu;

struct EditSwapState {
    Menu* menu = nullptr;
    DefTracker* tracker = nullptr;
    int defVersion = 0;
    bool reopen = false;
    bool removing = false;
    bool random = false;
    int box[4] = {400, 50, 400, 400};   // x, y, width, height of the menu's list
    int scroll = 0;
};
EditSwapState& editSwapState();

// What the menu looks up; tests put their own in. Null members: the renderer's texture library,
// the data folders' listing and the seeded generator.
struct EditSwapHooks {
    BasicTexture* (*findTexture)(const char* name) = nullptr;
    TexBind* (*findBind)(const char* name) = nullptr;
    // Every file below a data-folder-relative folder, in every data folder (valid until the
    // next call).
    const std::vector<std::string>& (*listFolder)(const char* folder) = nullptr;
    int (*randomBelow)(int n) = nullptr;   // [0, n)
};
EditSwapHooks& editSwapHooks();

// The editor frame's step 12.
void editTextureSwapStep();
void editSwapMenuClose(MenuEntry* entry, const MenuClick* click);
void editSwapToggleRandom(MenuEntry* entry, const MenuClick* click);
void editSwapToggleRemove(MenuEntry* entry, const MenuClick* click);
void editSwapAddTextureItems(Menu* menu, DefTracker* tracker);
void editSwapAddMaterialItems(Menu* menu, DefTracker* tracker);
void editSwapItemClicked(MenuEntry* entry, const MenuClick* click);

// A random texture name of the folder (data-folder relative): every file name holding a '.' in
// every data folder below it counts, each with the same chance; cut at its last '.'. Empty
// when the folder holds none.
std::string editSwapRandomName(const char* folder);

void editSwapResetForTests();
