// The body scale model: the default body configurations ("menu/Costume/defaultBodyCfg.txt"),
// the 30 body sliders with their targets and animation, the two-way conversion between slider
// positions and the costume's scale values, and the preview poses of "defs/menuAnimations.def".
#pragma once

#include "charcreate/creation.h"
#include "file/parsetable.h"

struct ComboBox;
struct Costume;
struct Entity;
struct SeqInst;

inline constexpr const char* kBodyConfigFile = "menu/Costume/defaultBodyCfg.txt";
inline constexpr const char* kBodyConfigBin = "defaultBodyCfg.bin";
inline constexpr const char* kMenuAnimationFile = "defs/menuAnimations.def";
inline constexpr const char* kMenuAnimationBin = "menuAnimations.bin";
inline constexpr int kBodyBuildCount = 4;
inline constexpr const char* kBodyBuildNames[kBodyBuildCount] = {"slim", "average", "athletic", "heavy"};
inline constexpr int kBodyBuildAthletic = 2;
// Body-type indexes of the body screens (not the costume's own "BodyType").
inline constexpr int kBodyFemale = 0, kBodyMale = 1, kBodyHuge = 2;

// Slider indexes.
inline constexpr int kSliderHeight = 0, kSliderPhysique = 1, kSliderHead = 2, kSliderChest = 3,
                     kSliderShoulders = 4, kSliderWaist = 5, kSliderHips = 6, kSliderLegs = 7, kSliderArms = 8;
// Sliders closer than this to their target have arrived.
inline constexpr float kSliderArrived = 0.001f;
// Every animated slider arrives after 20 ticks.
inline constexpr float kSliderSpeedShare = 0.05f;

struct BodyConfigScales {
    float values[kCreationBodySliders];  // only the first eight are in the file
};
struct BodyConfig {
    const char* displayName;
    const char* build;
    const char* bodyType;  // "Female", "Male" or "Huge"
    BodyConfigScales scales;
};
struct BodyConfigList {
    BodyConfig** configs;
};
extern const ParseTableRow ParseBodyConfig[];
extern const ParseTableRow ParseBodyConfigList[];
BodyConfigList& bodyConfigs();

struct MenuAnimation {
    const char* name;
    const char** stateBits;
    const char** flashBits;
    const char* fileName;
};
struct MenuAnimationList {
    MenuAnimation** animations;
};
extern const ParseTableRow ParseMenuAnimation[];
extern const ParseTableRow ParseMenuAnimationList[];
MenuAnimationList& menuAnimations();

// ---- Configurations

// (Re)loads the file; "Could not find config file" when it does not parse.
void defaultBodyCfgLoad();
// The current values stored into configuration `index` and every configuration written to the
// file (replaced whole, so a failed write leaves the old one); false, with "Error writing to
// file %s. Have you checked it out?", when it could not be written.
bool bodyConfigSave(int index);
// The first configuration of the build and body-type index (0 "Female", 1 "Male", 2 "Huge");
// -1 for none.
int bodyConfigFind(const char* build, int bodyTypeIndex);
// Stores the current values into `store` (-1 none); then, unless the two are equal, makes
// `apply` the sliders' target, starts the animation and follows its body type.
void bodyConfigApply(int store, int apply);
// Choosing a build: its index kept and its configuration for the body type applied.
void bodyConfigChooseBuild(int build);
int bodyConfigBuild();
// The developers' configuration list (selection, combo box at (25, 560)).
int bodyConfigSelected();
void bodyConfigSetSelected(int index);
ComboBox* bodyConfigCombo();

// ---- Sliders (the current values are creation().bodySliders)

float* bodySliderTargets();
float* bodySliderSpeeds();
bool bodySlidersAnimating();
// One frame of the animation: "N_Slider_loop" while any slider moved, stopped once none did.
void bodySliderStep();
void bodySliderSnap();
// The sliders stay where they are: the next step finds nothing to move and ends the animation.
void bodySliderStop();
void bodySlidersResetCurrent();

// The entity type's weights of the blend, and its leg factors.
struct BodyWeights {
    float head = 1, shoulder = 1, chest = 1, waist = 1, hip = 1;
    float legMin = 1, legMax = 1;
};
BodyWeights bodyWeightsOf(const SeqInst* seq);
// A part's scale from the physique and part sliders with the weight, within -1..1.
float bodyBlend(float physique, float slider, float weight);
// The inverse; a weight of 0 leaves it undefined, so the slider keeps `keep`.
float bodyUnblend(float physique, float scale, float weight, float keep);
// Height: the slider in percent of the costume's "Scale", and back.
float bodyHeightScale(float slider, int bodyTypeIndex);
float bodyHeightSlider(float scale, int bodyTypeIndex);

// The sliders written into the costume's nine scale values.
void bodySlidersToCostume(Costume* costume, const float sliders[kCreationBodySliders], int bodyTypeIndex,
                          const BodyWeights& weights);
// The sliders read back from the costume; face values copied to the player's current slot.
void bodySlidersFromCostume(const Costume* costume, float sliders[kCreationBodySliders], int bodyTypeIndex,
                            const BodyWeights& weights);
// The costume-to-sliders update of the costume loading and the body screens: the edited
// costume and the preview's weights.
void bodySlidersFollowCostume();
// Writes slider `index` into the edited costume and both sequencers (the preview's and the
// edited entity's): height and size, physique and body shape, the proportions.
void bodySliderWrite(int index);
// The sequencers take the costume's proportions.
void bodySlidersApplyScales();

// ---- Menu animations and the preview's pose

void menuAnimationsLoad();
// The watch's answer: ".bak" files ignored; otherwise reloaded once nobody writes it.
void menuAnimationsChanged(const char* path, int reason);
ComboBox* menuAnimationCombo();
// The pose of animation `index` on the entity's sequencer; `once` (cleared) adds the flash bits.
void previewPose(Entity* e, int index, bool* once);
// State-bit names set on the sequencer (clearing every bit first); unknown names are skipped.
void previewSetBits(Entity* e, const char* const* names);
// State bits 11 and 47.
void previewStandingPose(Entity* e);
// The body screens' pose: the developers' list's animation under "editnpc" (its combo box
// shown; a new pick sets once), else standing.
void menuPreviewPose(Entity* e, bool* once);

// What the story-arc editor answers here. Neutral: no villain costume is being edited.
struct BodyCritterHooks {
    bool (*villainCostumeEdited)() = nullptr;
};
void bodySetCritterHooks(const BodyCritterHooks& hooks);
const BodyCritterHooks& bodyCritterHooks();

void bodyConfigResetForTests();
