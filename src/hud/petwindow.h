// The pet window (58): a row per pet of the pet list with its bar, buffs and command controls,
// a header per creating power and one for all pets, each with the controls for its group; the
// window opens with the pets and closes itself when nothing is left to command. Also the pet
// menus (the pet's, the dismissable pet's, the stance and action menus of pets and groups) and
// the window's options menu ("petoptions"). Main thread only.
#pragma once

#include <cstdint>

struct ContextMenu;
struct Entity;
struct PetEntry;
struct PetGroup;

inline constexpr int kOptionIdShowPetBuffs = 29;
inline constexpr int kOptionIdPreventPetIconDrag = 30;
inline constexpr int kOptionIdShowPetControls = 31;
inline constexpr int kOptionIdAdvancedPetControls = 32;
inline constexpr int kOptionIdUseOldTeamUI = 99;
inline constexpr float kPetWindowEmptyHeight = 30;
inline constexpr int kPetMacroLabelMax = 60;

// What the window keeps between frames.
struct PetWindowState {
    bool commandablePetsSeen = false;  // set while drawing rows; read before the rows: last frame's
    int groupCount = 0;                // group headers drawn (last frame's read before the reset)
    float contentHeight = kPetWindowEmptyHeight;  // the window's height next frame
    int rowsDrawn = 0;
};
const PetWindowState& petWindowState();

// The draw function of window 58.
int petWindow();
void drawPetGroupHeader(PetEntry* entry, float x, float y, float z, float scale, float height);
int drawPetRow(PetEntry* entry, float x, float y, float z, float scale, float width, float height, bool rightSide);
// The advanced icons, or the simple buttons while "AdvancedPetControls" is off. pet: the
// entry's own controls rather than its group's.
void drawPetCommandIcons(PetEntry* entry, float x, float y, float z, float scale, bool pet);
void drawPetCommandButtons(PetEntry* entry, float x, float y, float z, float scale, bool pet);

ContextMenu* petMenuBuild();
ContextMenu* petDismissMenuBuild();
void petOptionsMenuBuild();
ContextMenu* petOptionsMenu();
// The stance menu, and the action menu with or without dismissal, of a pet (data: the entity)
// or a group (data: the group).
ContextMenu* petStanceMenu(bool group);
ContextMenu* petActionMenu(bool group, bool withDismiss);
// "petoptions": the options menu at the window's child-button row.
void petOptionsOpen();
// The pet menu at the mouse for an own commandable pet.
void petMenuOpen(Entity* pet);
// "PetRenameDialog"'s OK with the typed name.
void petRenameDialogDone(void* data);

void petWindowInstall();
void petWindowResetForTests();
