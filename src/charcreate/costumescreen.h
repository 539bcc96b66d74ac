// The costume screen (MENU_COSTUME): the avatar preview, the region list on the left fitted to
// 500 units of height, the colour and scale panels on the right, the round buttons at the foot,
// and its enter and leave actions for the creator and the custom-critter flow.
#pragma once

#include <cstdint>

struct CostumeGeoSet;
struct SelectionEntry;

inline constexpr float kCostumeListHeight = 500;
inline constexpr float kCostumeRowHeight = 50;
inline constexpr float kCostumePanelHeight = 412.5f;
inline constexpr int kCostumeRegionRows = 8;  // the seven regions and the costume-set row

struct CostumeScreenState {
    float screenFade = 0;
    float listScale = 1;
    float regionExpand[kCostumeRegionRows] = {};
    float regionAlpha[kCostumeRegionRows] = {};
    bool colorPanelOpen = false;
    float colorPanelHeight = 0, scalePanelHeight = 0, normalPanelHeight = 0;
    int openScreens = 0;  // costume screens entered and not left
    bool animationOnce = false;
    int critterEditId = 0;  // the critter edit the colours were drawn for
    // The tailor's costume chooser: the alternate panel (the supergroup colours) takes the
    // column while a supergroup row is the target; the choice switches at its closed edge.
    float altPanelHeight = 0;
    bool altPanelOpen = false;
    float altFraction = 0;
    bool tailorSupergroup = false;  // opened from the supergroup screen: values start at 1
    int tailorTarget = 0;
    bool tailorPending = false;
    int tailorIndex = 0;
    uint32_t tailorLockUntil = 0;  // server seconds
};
CostumeScreenState& costumeScreenState();

struct CreationNavBar;
// What the critter flow needs of the front end: its critter step list as the step bar (with
// this screen's actions on the costume step) and the edit identifier a new critter edit bumps.
// The program's wiring fills it. Neutral: no bar, edit 0.
struct CostumeCritterHooks {
    CreationNavBar* (*stepBar)() = nullptr;
    int (*editId)() = nullptr;
};
void costumeSetCritterHooks(const CostumeCritterHooks& hooks);
const CostumeCritterHooks& costumeCritterHooks();

void costumeMenu();
void costumeScreenEnter();
void costumeScreenEnterCritter();
void costumeScreenLeave();
void costumeEditorReset();
// The two columns, also drawn by the tailor (mode 1) and the recolouring screens (2, 3).
void costumeSetSelector(int mode);
void costumeSidePanel(int mode);
void costumeScalePanel(float x, float y);
// The tailor's costume chooser as the tailor opens (supergroup: opened from the supergroup
// screen).
void costumeSidePanelTailorStart(bool supergroup);
// The labels the tailor's chooser lists now ("CostumeStr", "SuperGroupStr").
int costumeTailorChoices(const char* out[2]);
// The chooser's pick: a value other than the current choice becomes pending until the
// alternate panel reaches its closed edge; refused while the chooser is locked.
bool costumeTailorChoose(int value);
// The current part's menu animation (its zoom bits while zoomed in) on the preview; false when
// the part has none.
bool costumePartPose(struct Entity* e);
// One header tab of the region list or the side panel (reference units); true when clicked.
bool costumeRegionHeader(const char* label, SelectionEntry* tab, float x, float y, float rowHeight, bool selected,
                         bool endsAtX);
// The region list's height at full scale, and the scale it moves towards.
float costumeListHeight();
float costumeListTargetScale();
// A geo set's rows when open: the choosers by its Type (with masks) or its face chooser.
int costumeGeoSetChoiceRows(const CostumeGeoSet* geo);
// A click on a region header or a geo set row, as the list acts on it.
void costumeToggleRegion(int region);
void costumeToggleGeoSet(CostumeGeoSet* geo);
// The chooser rows: one step forwards or backwards over what each lists.
void costumeStepCombined(CostumeGeoSet* geo, bool forward);
void costumeStepGeometry(CostumeGeoSet* geo, bool forward);
void costumeStepTexture(CostumeGeoSet* geo, bool forward);
void costumeStepMask(CostumeGeoSet* geo, bool forward);
// The kept costume (gender screen, critter screens) worn again on the way in.
void costumeKeepForScreen(const struct Costume* kept);
void costumeRestoreKept();
void costumeResetScales();
// Which costume-editing screen the controlled entity is in (kCostumeScreen*).
int costumeScreenKind();
// Whether any costume screen is open (the preview's skeleton follows the camera entity).
bool costumeScreensOpen();

void costumeScreenInstall();
void costumeScreenResetForTests();
