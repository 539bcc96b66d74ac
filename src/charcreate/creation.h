// The spine of the character creator: the step tables of a new character and of the edit mode,
// the creation state the step screens fill in, the reset when creation starts, the common frame
// of every creation screen, step tabs and the Next and Back buttons, and the critter editor's
// step bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AtlasTex;
struct SelectionEntry;

inline constexpr int kCreationBodySliders = 30;
inline constexpr int kCreationStepsNew = 8;
inline constexpr int kCreationStepsEdit = 5;

// Navigation modes.
inline constexpr int kNavNew = 0, kNavEdit = 1, kNavNone = 2;

using CreationCanEnterFn = int (*)(int showReasons);
using CreationActionFn = void (*)();

struct CreationStep {
    int menu;
    const char* icon;
    const char* iconCurrent;
    const char* iconExtra;  // loaded when present, never drawn
    const char* label;
    CreationCanEnterFn canEnter;
    CreationActionFn onEnter;
    CreationActionFn onLeave;
    AtlasTex* iconTex;
    AtlasTex* iconCurrentTex;
    AtlasTex* iconExtraTex;
    float hover;
};

// What has been chosen so far. The list entries and definitions belong to the step screens.
struct CreationState {
    int roreduzaro;  // 0 the hero-and-villain world, 1 the other
    const SelectionEntry* origin;
    const SelectionEntry* playstyle;
    const SelectionEntry* archetype;
    const void* appliedClass;
    const void* primarySet;
    const void* secondarySet;
    const void* firstPower;
    int bodyType;  // 0 female, 1 male, 2 huge
    const void* bodyConfig;
    float bodySliders[kCreationBodySliders];
    int bodyEditMode;  // 0 off; 1 on ("ultra_tailor", "gender", the tailor); 2 left with another body type
    bool tailorActive;
    bool enteringGame[2];
    // The step the redirect screen names (its reasons are the redirect list).
    int redirectTarget;
};
CreationState& creation();

extern int creationNavMode;
extern int creationLastTabMode;
extern uint32_t creationTabFlash;  // bit n: menu n's tab flashes
extern float creationTabPhase;

// The current table of the mode (null for mode 2) and its row count.
CreationStep* creationSteps(int mode, int* count);

// The step screens of the subsystem fill in what their rows do; null keeps the row's own.
void creationSetStepActions(int mode, int menu, CreationCanEnterFn canEnter, CreationActionFn onEnter,
                            CreationActionFn onLeave);
// What the reset runs of the step screens (in the order of creationReset); unset ones do nothing.
enum CreationResetStep {
    kResetOrigin,
    kResetArchetype,
    kResetPowers,
    kResetBody,
    kResetCostume,
    kResetPowerCust,
    kResetRegistration,
    kResetPreview,
    kResetStepCount
};
void creationSetResetStep(CreationResetStep step, CreationActionFn reset);
// The navigation's own reset of the name-check state (Part of the registration field).
void creationSetNameCheckReset(CreationActionFn reset);

void creationReset();
// The power step's choices cleared (its own reset part run).
void creationResetPowers();
void creationNavReset();
// The first call of every creation screen's frame; nonzero when a step tab switched the menu.
int drawCreationScreenBase(int mode);
// After the current menu has drawn: the shared tooltip's expiry, and the sprite modes a creation
// frame set back to what they were, so the dialogs and the next menu keep their own.
void creationFrameTidy();
int creationStepIndex(int menu);
void creationGoToStep(int menu);
void creationNextStep();
int creationIsLastStep();
// kind: 0 Back, 1 Next, 2 and 3 report-only buttons in the Back and Next places, 5 as 3 but
// never pressed by Enter. 1 when pressed.
int drawNextBackButtons(int kind, int disabled, const char* tooltip);


// ---- The critter editor's step bar

struct CreationNavStep {
    int menu;
    const char* labels[3];  // hero, villain, the third side; a missing one falls back to the hero's
    int (*hidden)();
    int (*disabled)();
    void (*onEnter)();
    void (*onPass)();
    void (*onLeave)();
    float flash;
};
struct CreationNavBar {
    std::vector<CreationNavStep> steps;
    int current;
};
int drawCreationNavBar(CreationNavBar* bar, int current, int highlighted);

void creationResetForTests();
// The creation state and the navigation's values only: the step actions and reset parts the
// subsystems installed stay (the program's tests).
void creationStateResetForTests();
