// The creator's last step (MENU_REGISTER): the summary of the character, its battle cry and
// description, the choice of where it starts and the confirmed entry into the game through the
// character and map servers; the same screen lets an existing character edit its two texts.
#pragma once

#include <cstdint>

struct Entity;
struct SMFBlock;
struct TrayObj;

inline constexpr int kRegisterNameBytes = 20;
inline constexpr int kRegisterBattleCryBytes = 32;
inline constexpr int kRegisterDescriptionBytes = 1023;

// The start choices in the order of their start codes.
enum RegisterStart : int {
    kStartTutorial = 0,
    kStartHero = 1,
    kStartVillain = 2,
    kStartRoreduzaroTutorial = 3,
    kStartLoyalist = 4,
    kStartResistance = 5,
};
// The staged-download stage a start choice needs.
int registerStageNeeded(int start);

struct RegisterState {
    SMFBlock* descriptionBlock = nullptr;
    SMFBlock* battleCryBlock = nullptr;
    SMFBlock* summaryBlock = nullptr;
    bool descriptionEdited = false;
    bool battleCryEdited = false;
    bool textsInitialised = false;
    bool errorTabSounded = false;
    uint32_t registerMissing = 0;  // bit n: menu n is incomplete (3, 4, 8)
    int attempts = 0;              // game entries tried
};
RegisterState& registerState();
// The creation state's two entry flags.
bool& registerEntryRequested();
bool& registerEnteringGame();

// What the step needs of chat and social (the name rules) and of the HUD (the Mastermind class
// and its pet commands); the program's wiring fills it. Neutral: no rule refuses a name, no class
// is the Mastermind's.
struct RegisterHooks {
    // The name check's result code: 0 when the name may be used.
    int (*nameCheck)(const char* name, bool strict, int maxChars) = nullptr;
    // Whether a name used as a file name holds what a file name may not.
    bool (*fileNameIllegal)(const char* name) = nullptr;
    bool (*isMastermind)() = nullptr;
    // Pet command 0..2 as the tray macro it places.
    void (*petCommand)(int index, TrayObj* out) = nullptr;
};
void registerSetHooks(const RegisterHooks& hooks);
const RegisterHooks& registerHooks();
inline constexpr int kRegisterPetCommands = 3;

void registerMenu();
void registerOnEnter();
void registerInitTexts();
void registerStoreTexts(Entity* e, bool withName);
int registerCheckName(const char* name);
void handleGameEntry(const char* name, Entity* e);
// A start choice taken (the questions' buttons): the stage it needs is checked, the choice set
// on the player record and the last confirmation asked; false when the stage refused it.
bool registerChooseStart(int start);
void enterGame();
void registerPlayFromEdit();
void trimSpaces(char* text);
int textCharCount(const char* text);
// The blocks freed and the state back to its start (the creator's reset part).
void registerReset();

// What the map connection's failures tell the creator: every failure makes the step usable
// again; a refused name also forgets the request.
void registerEntryFailed(bool nameRefused);
// Whether the screen hands the frame to the loading screen: an entry asked for or under way.
bool registerCreatorLaunched();

// Installs the screen, its step action and its reset part.
void registerInstall();
void registerResetForTests();
