// The load power customisation screen (MENU_LOAD_POWER_CUST): the saved files of the
// power-customisation folder, the powers the selected one customises, the file tried on the
// edited list, kept on Load or undone on Cancel, and deleted on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/uiscrollbar.h"

struct BasePower;
struct BasePowerSet;
struct PowerCustList;
struct SMFBlock;

inline constexpr int kPowerCustFolderLocation = 32002;
inline constexpr int kLoadPowerCustMaxSets = 40;

struct PowerCustFileEntry {
    std::string fileName;  // as found, with its extension
    int64_t modified = 0;
    PowerCustList* list = nullptr;
};

struct LoadPowerCustState {
    std::vector<PowerCustFileEntry> files;  // lives for the program's life
    bool rescanPending = true;
    PowerCustList* kept = nullptr;  // the entity's list as the screen opened
    int selected = -1;
    int shownSelected = -1;  // the selection the details showed last frame
    const BasePower* previewedPower = nullptr;
    const BasePowerSet* previewedSet = nullptr;
    bool started = false;
    SMFBlock* namesBlock = nullptr;
    SMFBlock* detailsBlock = nullptr;
    ScrollBar scroll[2]{};
    float offset[2] = {};
};
LoadPowerCustState& loadPowerCust();

// Reads one file of the folder: a new valid one is listed at the end, a newer one replaces its
// entry's list when it is still valid (otherwise the entry goes).
void powerCustLoadFile(const char* folder, const char* fileName);
// Every plain file of the folder read in name order.
void powerCustScanFolder();
// The folder made, added to the folder cache and, while changed files are reloaded, watched
// for ".powerCust" changes (each rescans the folder).
void powerCustWatchFolder();
// The delete question's yes.
void powerCustDeleteFile();
void powerCustLoadLeave(bool keep);

// A click on a file row: the edited list back as it was, then the file's entries applied to
// every power the character has.
void loadPowerCustSelect(int index);
// A click on a details row: the power selected, or "PowerCustCantApply" for one the character
// lacks; false then.
bool loadPowerCustPickPower(const BasePower* power);
// The details' set order: distinct sets of the file's powers (at most 40) in file order, the
// primary categories' sets first, then the secondary categories'.
std::vector<const BasePowerSet*> loadPowerCustSetOrder(const PowerCustList* list);
// A file row's text.
std::string loadPowerCustFileRowText(const std::string& fileName);

void powerCustLoadMenu();
void loadPowerCustInstall();

void loadPowerCustResetForTests();
