// The costume editor's model: which entity's costume is edited, the selection held at every level
// of the costume menu tree, the rules that hide a choice, and the refresh that turns the
// selection into the costume's 30 part slots and puts the costume on the avatar.
#pragma once

#include <cstdint>

struct Costume;
struct CostumeBodySet;
struct CostumeBoneSet;
struct CostumeGeoSet;
struct CostumeMask;
struct CostumeOriginSet;
struct CostumePart;
struct CostumeRegion;
struct CostumeTexSet;
struct CustomNPCCostume;
struct Entity;

// Only the first regions of an origin set are shown, applied and saved.
inline constexpr int kCostumeShownRegions = 7;
inline constexpr int kOpenRegionCostumeSets = 7;  // the costume-set row of the screen
inline constexpr int kCostumeColorSlotSkin = 4;

// Who draws: 0 the costume screen, 1 the tailor and supergroup screens, 2 and 3 the recolouring
// screens of the story-arc editor.
inline constexpr int kCostumeModeScreen = 0, kCostumeModeTailor = 1, kCostumeModeRecolour = 2,
                     kCostumeModeRecolourAlt = 3;

struct CostumeEditorState {
    int curBodySet = 0;
    int curOriginSet = 0;
    int openRegion = kOpenRegionCostumeSets;
    int curCostumeSet = -1;
    const CostumeGeoSet* pickedGeoSet = nullptr;
    bool costumeEntered = false;
    // Set by the tailor while it rebuilds the selection from the character's own costume.
    bool legacyOverride = false;
    // The body step's special-soldier choices.
    bool veraviriSoldier = false;
    bool veraviriWidow = false;
};
CostumeEditorState& costumeEditor();

// The override entity, else (critter value above 0) the custom critter's preview, else the
// player's entity.
Entity* costumeEditEntity();
Costume* costumeEditCostume();
// The story-arc editor's critter value (only its sign matters here); it picks the key table.
int costumeCritterValue();

const CostumeOriginSet* costumeCurrentOrigin();
// The current entries, or none when the index lies past its list (such an index is put back to
// the list's first entry, never read).
CostumeBoneSet* costumeCurrentBoneSet(CostumeRegion* region);
CostumeTexSet* costumeCurrentTexChoice(CostumeGeoSet* geo);
CostumeMask* costumeCurrentMask(CostumeGeoSet* geo);

void costumeMenuRefreshParts(bool clearCostumeSet);
const CostumeGeoSet* costumeMenuGetCurrentPart(int mode);
void costumeMenuSelectForBody(bool applyRandomSet);
void costumeMenuValidateAll(bool allOrigins, bool resetFirst);
void costumeMenuValidateWeapons();
void costumeReset(bool allOrigins);
// The creator's reset: the costume screen resets again on its next entry, every origin set now.
void costumeCreationReset();
void costumeMenuFollowBodyType(Entity* e, bool reset);
void costumeMenuSelectPart(const CostumePart* part, CostumeOriginSet* origin, const char* bodyPartName);
// After a costume menu reload on an editing screen: the edited costume's choices selected in the
// new menus, then the parts rebuilt from them.
void costumeMenuReapplyParts();
// Whether the current menu is one of the screens that edit a costume (body, gender, costume,
// tailor).
bool costumeEditScreenShown();

// The keys unlocked in the key table the edited entity uses (the critter's or the player's).
bool costumeKeysUnlocked(const char* const* keys);

// Availability: true when hidden.
bool regionIsHidden(const CostumeRegion* region, int* count);
bool costumeChoiceIsHidden(const CostumeBoneSet* boneSet, bool skipOwnRegion);
bool geoSetIsHidden(const CostumeGeoSet* geo);
bool texChoiceIsHidden(const CostumeGeoSet* geo, int index, bool skipClothTest);
bool maskIsHidden(const CostumeGeoSet* geo, int index);
bool costumeClothConflict(const char* boneSetName, const CostumeRegion* skipRegion);
bool costumeWearsAnimalHead();
bool costumeKeepsShellbackPack(const Entity* e, int partIndex);

// For the story-arc editor's custom critter.
bool costumeHasSkinTexture(const Costume* costume);
uint32_t costumeTransparentPartMask(const Costume* costume);
uint32_t costumeLastTransparentPartMask();
// How the mask reads a texture's image (three colour bytes or one alpha byte a pixel, freed by
// the caller); the renderer's read-back unless replaced. Null puts the renderer's back.
using CostumeTexturePixels = uint8_t* (*)(const char* name, bool colour, int* width, int* height);
void costumeSetTexturePixels(CostumeTexturePixels reader);
// The colour overrides of the edited costume against the NPC's own; null when nothing differs.
// The caller frees the record with costumeColorOverridesFree.
CustomNPCCostume* costumeColorOverrides(const Costume* npcCostume, const char* name);
void costumeColorOverridesFree(CustomNPCCostume* record);

void costumeModelResetForTests();
