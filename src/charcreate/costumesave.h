// The save screen (MENU_SAVECOSTUME): the name field, the path the name will be written to, the
// preview, the confirm button and, opened from the power customisation screen, the buttons that
// save the primary and the secondary half.
#pragma once

struct SMFBlock;

struct CostumeSaveScreen {
    int returnMenu = -1;
    bool initialised = false;
    SMFBlock* nameBlock = nullptr;  // "costumeFileEdit": survives between visits
    int frameKind = 0;              // the kind the frame saves and shows
};
CostumeSaveScreen& costumeSaveScreen();

void saveCostumeMenuOpen(int returnMenu);
void saveCostumeMenu();
// The typed name ("" without a block).
const char* costumeSaveTypedName();

void costumeSaveInstall();
void costumeSaveResetForTests();
