// The selectors of the creation screens, the tailor, power customisation and the story-arc
// editor over the scroll selector: what each kind lists, which row is current, what the arrows
// step through and what a choice changes. The costume editor and the story-arc editor own the
// data; they reach it here through the records and hooks below.
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/uiscrollselector.h"

struct ScrollSelector;

// The costume menu as the selectors read it (the costume editor fills these from its menus).
struct SelectorChoice {
    const char* displayName = nullptr;
    const char* geo = nullptr;  // geometry name
    const char* texName1 = nullptr;
    const char* texName2 = nullptr;
    const char* fxName = nullptr;
    int isMask = 0;
};
struct SelectorFace {
    const char* displayName = nullptr;
    float scales[7][3] = {};
};
struct SelectorGeoSet {  // a body part's menu entry
    const char* bodyPartName = nullptr;
    std::vector<SelectorChoice> info;
    std::vector<const char*> masks;  // second textures offered as masks
    std::vector<SelectorFace> faces;
};
struct SelectorBoneSet {
    const char* name = nullptr;
    const char* displayName = nullptr;
    std::vector<SelectorGeoSet*> geo;
};
struct SelectorRegionDef {
    const char* name = nullptr;
    std::vector<SelectorBoneSet*> boneSets;
};
struct SelectorCostumeSet {
    const char* name = nullptr;
    const char* displayName = nullptr;
    const char* npcName = nullptr;
};
// One part of an NPC's costume.
struct SelectorNpcPart {
    const char* name = nullptr;  // body part
    const char* geometry = nullptr;
    const char* texture1 = nullptr;
    const char* texture2 = nullptr;
    const char* fx = nullptr;
};

enum SelectorKind {
    SS_COSTUME_SET = 0,
    SS_BONE_SET = 1,
    SS_PART_GEOMETRY = 2,
    SS_PART_TEXTURE = 3,
    SS_PART_VARIANT = 4,
    SS_PART_MASK = 5,
    SS_SHAPE_PRESET = 6,
    SS_EMPTY = 7,
    SS_POWERSET_THEME = 8,
    SS_POWER_THEME = 9,
    SS_EDITOR_FIELD = 10,
    SS_STRING_LIST = 11,
    SS_EDITOR_LIST = 12,
    SS_EDITOR_LIST_ALT = 13,
};

// A body part as the editor holds it: its menu entry, the current choice and mask (-1: the
// choice's own second texture).
struct SelectorPart {
    SelectorGeoSet* geo = nullptr;
    int choice = 0;
    int mask = -1;
    int boneSetRegion = -1;  // the region index the part belongs to (cloth rule)
};

// A costume region: its bone sets come from the menu; the current one is the editor's.
struct SelectorRegion {
    SelectorRegionDef* region = nullptr;
    int boneSet = 0;
    std::vector<SelectorPart>* parts = nullptr;  // the parts of the current bone set
};

// The body shape: 21 values (seven groups of three), the presets from the face menu.
struct SelectorShape {
    SelectorGeoSet* faces = nullptr;
    int preset = 0;
    float values[21] = {};
    float target[21] = {};
    float stepSize[21] = {};
    bool adjusting = false;
};

// The costume menu of the creation screens: its costume sets and regions.
struct SelectorCostumeMenu {
    std::vector<SelectorCostumeSet*> sets;
    int set = -1;  // -1: the player's own costume ("CustomString")
    std::vector<SelectorRegion> regions;
    bool tailor = false;
};

// Power customisation.
struct SelectorPowerSet;
struct SelectorPowerTheme {
    const char* name;     // a power's or a power set's name
    bool namesPower;
};
struct SelectorPower {
    const char* name = nullptr;
    std::vector<SelectorPowerTheme> themes;
    int theme = -1;  // -1 original
    SelectorPowerSet* set = nullptr;
};
struct SelectorPowerSet {
    const char* name = nullptr;
    std::vector<const char*> themes;  // theme names
    int theme = -1;                   // -1 original, -2 custom
    std::vector<SelectorPower*> powers;
};

// Story-arc editor fields and lists.
struct SelectorEditorOption {
    const char* text;
    const char* colourText;  // "r g b" or null
};
struct SelectorEditorField {
    std::vector<SelectorEditorOption> options;
    int current = 0;
    bool allowAll = false;
    int changed = 0;
};
struct SelectorEditorList {
    std::vector<const char*> entries;
    int current = 0;
    int changed = 0;
};
struct SelectorStringList {
    std::vector<const char*> strings;
    int current = 0;
};

// What the costume and story-arc editors answer.
struct SelectorEditorHooks {
    bool (*choiceHidden)(const SelectorGeoSet* geo, int choice) = nullptr;
    bool (*maskHidden)(const SelectorGeoSet* geo, int mask) = nullptr;
    // listing: for the open list (which may offer what the arrows step past).
    bool (*boneSetHidden)(const SelectorRegionDef* region, int boneSet, bool listing) = nullptr;
    bool (*clothConflict)(const SelectorPart* part) = nullptr;  // another region wears a cloth piece
    bool (*boneSetClothBlocked)(const SelectorRegionDef* region, int boneSet) = nullptr;  // the same for a cloth set
    void (*refreshParts)() = nullptr;
    void (*pushSnapshot)() = nullptr;
    // The costume's slot of the part gets these names.
    void (*setPartSlot)(const SelectorGeoSet* geo, const char* geometry, const char* texture1,
                        const char* texture2) = nullptr;
    bool (*tailorKeepsPart)(const SelectorPart* part) = nullptr;
    // The tailor's original choice of the part; false outside the tailor.
    bool (*tailorOriginal)(const SelectorPart* part, int* choice, int* mask) = nullptr;
    void (*powerReset)(SelectorPower* power) = nullptr;
    // Power customisation dresses every power of the set in the set's current theme.
    void (*applyPowersetTheme)(SelectorPowerSet* set) = nullptr;
    bool (*contentUnlocked)(const char* name) = nullptr;
    bool (*fieldValid)(const SelectorEditorField* field, int option) = nullptr;
    // The NPC definition's costume parts by name; false for an unknown name.
    bool (*npcCostume)(const char* npcName, std::vector<SelectorNpcPart>* parts) = nullptr;
    bool (*bodyPartExcluded)(const char* bodyPart) = nullptr;  // kept out of costume-set matching
};
void selectorSetEditorHooks(const SelectorEditorHooks& hooks);
const SelectorEditorHooks& selectorEditorHooks();

// Registers the row filler and the preview with the scroll selector.
void selectorsInstall();

// Sorting names: "!", then "mm_", "sm_" or "sf_", then up to the first "_" dropped.
const char* nameSortKey(const char* name);
int nameSortCompare(const char* a, const char* b);
// Message keys of theme names, cached per name.
const char* powerThemeKey(const char* name);
const char* powersetThemeKey(const char* name);

bool costumeChoiceOffered(const SelectorPart* part, int choice);
void costumePartApply(SelectorPart* part, int choice, int mask);
void partStep(SelectorPart* part, bool forward, int kind);
const char* partBarText(const SelectorPart* part, int kind);
const char* shapeBarText(SelectorShape* shape, int mode);
bool partBarDisabled(int kind, const SelectorPart* part);
void partRevert(SelectorPart* part, int kind);
void boneSetStep(SelectorRegion* region, bool forward);
void shapeStep(SelectorShape* shape, bool forward);
void shapeAdvance(SelectorShape* shape);  // one step towards the target

// Matching an NPC costume to the body; costumeSetApply chooses the set.
void costumeSetMatch(SelectorCostumeMenu* menu, const std::vector<SelectorNpcPart>& npcParts, const char* npcName);
void costumeSetApply(SelectorCostumeMenu* menu, int index);

// The set's theme on every power: "OriginalString" clears each power's theme, a theme is
// applied by power customisation, the custom entry leaves them.
void powersetThemeApply(SelectorPowerSet* set);
void powersetThemeStep(SelectorPowerSet* set, bool forward);
void powerThemeStep(SelectorPower* power, bool forward);

// One owner's frame: its open list's rows drawn (a chosen row's value), the bar drawn at (x, y)
// in screen units, the lists closed by a step and opened by a click on the bar.
struct SelectorOwnerFrame {
    bool chose = false;
    int value = 0;
    int bar = kBarNothing;
};
SelectorOwnerFrame selectorOwnerFrame(void* owner, int kind, const char* text, float x, float y, float z, float scale,
                                      float width, bool disabled, bool withExtra);

// Owner bars: draw the bar and its list and apply the result; true when the choice changed.
bool costumeSetBar(SelectorCostumeMenu* menu, float y, float scale, float width);
bool boneSetBar(SelectorRegion* region, float y, float scale);
bool partBar(SelectorPart* part, int kind, float y, float scale, float width);
// The bone-set and part bars of a screen that lays its rows out itself: (x, y) is the bar's
// centre in screen units.
bool boneSetBarAt(SelectorRegion* region, float x, float y, float scale, float width);
bool partBarAt(SelectorPart* part, int kind, float x, float y, float scale, float width, bool withExtra);
bool shapeBar(SelectorShape* shape, float y, float scale, float width, int mode);
bool powerThemeBar(SelectorPower* power, float y, float scale, float width);
bool powersetThemeBar(SelectorPowerSet* set, float y);
void editorFieldBar(SelectorEditorField* field, float x, float y, float z, float scale, float width);
void editorListBar(SelectorEditorList* list, float x, float y, float z, float scale, float width, bool second);
// The plain string list's bar and list at x 981: with stepping, the arrows step with
// wrap-around and a chosen row becomes the current string.
bool stringListBar(SelectorStringList* list, float y, bool stepping);

void selectorsResetForTests();
