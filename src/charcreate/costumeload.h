// The load costume screen (MENU_LOADCOSTUME): the costume files of the costumes folder as a
// list, the chosen one on the preview, why a file cannot be used, force load, the player's own
// costume for a custom critter, delete, and Load or Cancel back to the screen that opened it.
#pragma once

#include <string>
#include <vector>

struct CostumeLoadEntry {
    std::string name;      // shown: the file name cut at its last "."
    std::string fileName;  // the real name in the folder
};

struct CostumeLoadScreen {
    int returnMenu = -1;
    std::vector<CostumeLoadEntry> entries;
    int selected = -1;
    bool loadPending = false;
    bool loaded = false;
    float scroll = 0;
    bool firstFrame = false;
    bool relist = false;
    // The editor's state when the screen opened.
    int keptBodySet = 0, keptOriginSet = 0, keptBodyType = 0;
};
CostumeLoadScreen& costumeLoadScreen();

void loadCostumeMenuOpen(int returnMenu);
void loadCostumeMenu();
void loadCostumeCancel();
void loadCostumeAccept();

// The folder's costume files: regular files (no links, no folders), not beginning with ".",
// named "*.costume" in any case, sorted by name.
std::vector<CostumeLoadEntry> costumeLoadListFolder(const char* folder);
// The one error text of the last load's bits (empty for none), with its list of slots.
std::string costumeLoadErrorText();
// Whether force load is offered: on, or the bits are those it can repair (1 to 7).
bool costumeLoadForceOffered();
// Removes the selected entry's file when it is still a regular file of the folder; the list is
// rebuilt on the next frame.
void costumeLoadDeleteSelected();

void costumeLoadInstall();
void costumeLoadResetForTests();
