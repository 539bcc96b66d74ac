// Costume and power-customisation files: the two player folders beside the program, the four
// kinds of file and their names, the save request and its checks of the typed name, the writer,
// and the costume loader that clamps, validates, repairs and dresses the edited entity, leaving
// error bits and slot lists for the load screen to explain.
#pragma once

#include <string>
#include <vector>

struct Costume;
struct PowerCustList;

enum CostumeFileKind : int {
    kCostumeFileCostume = 0,
    kCostumeFilePowerCust = 1,
    kCostumeFilePowerCustPrimary = 2,
    kCostumeFilePowerCustSecondary = 3,
};

// Error bits of a load.
inline constexpr int kCostumeLoadBadColor = 0x001;
inline constexpr int kCostumeLoadBadPart = 0x002;
inline constexpr int kCostumeLoadLongPart = 0x004;  // also a part a power needs left empty
inline constexpr int kCostumeLoadBodyType = 0x010;
inline constexpr int kCostumeLoadPartCount = 0x040;
inline constexpr int kCostumeLoadScale = 0x080;
inline constexpr int kCostumeLoadUnreadable = 0x100;
// Bits above this one leave nothing applied; bits below kCostumeLoadRepairable can be forced.
inline constexpr int kCostumeLoadFatalAbove = 32;
inline constexpr int kCostumeLoadRepairable = 8;

// A shared file is hostile: any text longer than this is cleared or set to "none".
inline constexpr int kCostumeFileStringLimit = 300;
// The typed name: the player-name rules at this many characters (the field takes more).
inline constexpr int kCostumeFileNameChars = 20;
inline constexpr int kCostumeFileEditChars = 30;

// Folders: the program's folder and "/costumes" or "/PowerCust".
const char* costume_GetDir();
const char* powerCust_GetDir();
// Tests put both folders under base ("<base>/costumes", "<base>/PowerCust"); null restores them.
void costumeFileSetBaseForTests(const char* base);

// The kind's folder, suffix (".costume", ".powerCust") and extra word ("Primary", "Secondary").
const char* costumeFileFolder(int kind);
const char* costumeFileSuffix(int kind);
const char* costumeFileExtra(int kind);
// "%s/%s%s%s": folder, name, suffix, extra.
std::string costumeFilePath(const char* name, int kind);
// The path of a file in folder whose name equals fileName without regard to case (its real
// name), else folder/fileName.
std::string costumeFileRealPath(const char* folder, const char* fileName);
// Whether a typed name may name a file: the strict player-name rules at 20 characters, no sign
// the folder walk or the path would read ("*", ",", "?", ":", "\", "/", a leading ".", "..").
bool costumeFileNameAllowed(const char* name);

// The save request of the save screen: checks, asks before replacing, writes, tells.
void costumeFileSave(const char* name, int kind);
// Where a save of kind 0 or 1 returns to (the save screen's caller; -1 stays).
void costumeFileSetReturnMenu(int menu);
// The kind's record written whole in place of the file; false (the old file kept) on failure.
bool costumeFileWrite(const char* path, int kind);
// The kind 2 or 3 entries of the edited entity's list: those whose power's set is of the power
// category the class names primary (2) or secondary (3). The list shares the entries.
void costumeFileCategoryEntries(int kind, PowerCustList* shared);

// The weapon regions (the fourth and fifth of the current origin set's first five) kept from the
// current costume, unless a slot holds the same kind of weapon in both (same body type, same
// second component of the effect path, case ignored).
void costumeFileKeepPowerParts(Costume* scratch, const Costume* current);

// What the last load left, and the switch the load screen flips.
struct CostumeLoadState {
    int errors = 0;
    std::vector<int> badParts;   // slot indices (bits 2 and 4)
    std::vector<int> badColors;  // 0 the skin colour, slot + 1 a part's (bit 1)
    bool forceLoad = false;
    // The costume worn when the load screen opened (the current costume); none: the entity's.
    Costume* kept = nullptr;
    // The weapon regions' effect paths matched on the last load (the stance goes with them).
    bool stanceKept = false;
    // The kept weapons' stance codes, added to the preview's sequencer bits once it is dressed.
    int stanceCode = 0;
};
CostumeLoadState& costumeLoad();

// Loads the file at path (or, with ownCostume, the edited entity's own costume) and dresses the
// edited entity in it. False when nothing could be used (a bit above 32).
bool costumeFileLoad(const char* path, bool ownCostume);
// The same over a file's text (the file reader's own step; null text: not readable).
bool costumeFileLoadText(const char* text);

// A power-customisation file read into list (entries with over-long texts dropped, powers
// resolved by name, sorted). False when it cannot be read or does not parse.
bool powerCustFileRead(const char* path, PowerCustList* list);
bool powerCustFileReadText(const char* text, PowerCustList* list);
// A costume file's text as the loader reads it, before any check (null when it does not parse;
// the part list is not padded). The caller frees it with costume_Destroy.
Costume* costumeFileParse(const char* text);

// The entity's costume record takes the contents of a copy of from (the slot sharing the record
// follows); then the editor, the body sliders and the part choices follow what it wears, with it
// placed in the current costume slot for the moment.
void costumeFileWear(struct Entity* e, const Costume* from);
void costumeFileFollowWorn(struct Entity* e);
// Whether a dialog is on screen or waiting for it (the screens' buttons wait).
bool costumeDialogShown();

void costumeFileResetForTests();
