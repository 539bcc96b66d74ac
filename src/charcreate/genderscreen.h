// The classic body step (MENU_GENDER): body type, build, height and shape sliders over the
// preview, the developers' NPC body types and configuration buttons; the body step of the
// custom critters and of a body change at the tailor.
#pragma once

struct Costume;

// Body-type indexes of this screen (0-2 as the body screen's).
inline constexpr int kGenderMaleNpc = 3, kGenderFemaleNpc = 4, kGenderEnemy = 5, kGenderEnemy2 = 6,
                     kGenderEnemy3 = 7, kGenderTypeCount = 8;
inline constexpr const char* kBodyChangeFx = "ENEMYFX/greenblobby/greenblobby.fx";
// The story-arc editor's menus the screen's Back returns to.
inline constexpr int kCritterPowersMenu = 18, kCritterRankMenu = 22;

struct GenderScreenState {
    bool started = false;      // the first-frame flag
    bool buildChosen = false;  // a build or configuration was applied
    int effect = 0;            // the body-change effect
    bool animationOnce = false;
};
GenderScreenState& genderScreen();
// Stops a running body-change effect (the tailor's session end stops it too).
void genderStopBodyChangeFx();

// What the story-arc editor answers here. Neutral: no costume left to take over, and no
// critter of its fifth kind.
struct GenderCritterHooks {
    // The critter costume left for the screen (null: none); taking it clears the editor's flag.
    const Costume* (*takeOverCostume)() = nullptr;
    bool (*fifthKind)() = nullptr;
};
void genderSetCritterHooks(const GenderCritterHooks& hooks);
const GenderCritterHooks& genderCritterHooks();

// The entity type of a body-type index ("fem", "male", "huge", "bm", "bf", "enemy", ...).
const char* genderEntityType(int index);
// The preview's body of an index on the first frame ("fem", "huge" or "male").
const char* genderPreviewBody(int index);

void genderMenu();
// The leave action (also the critter editor's step bar's).
void genderOnLeave();
// A click on a body-type bar; false when it is the current one (nothing happens then).
bool genderChooseType(int index);
// A click on a build bar.
void genderChooseBuild(int build);
// The tailor's body change begins: the slot's costume kept, a copy worn.
void genderBodyChangeStart();
bool genderBodyChangeSession();
void genderBack();
void genderNext();

void genderScreenInstall();
void genderScreenResetForTests();
