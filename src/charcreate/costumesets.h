// Changing many parts of the edited costume at once: costume sets (whole costumes of NPC
// definitions), the pending random set that dresses a new character, the random costume and
// random face, the clear button, and the undo stack that takes random costumes and sets back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CostumeOriginSet;
struct Entity;

// Undo records past this many drop the oldest.
inline constexpr int kCostumeUndoDepth = 64;
inline constexpr int kCostumePendingBodySets = 3;
inline constexpr int kCostumeRandomMaskName = 127;
// Height limits of an undo record by the body-type choice.
inline constexpr float kUndoFemaleScaleMin = -27, kUndoFemaleScaleMax = 36;
inline constexpr float kUndoOtherScaleMin = -33, kUndoOtherScaleMax = 33;

struct CostumeUndoPart {
    std::string bodyPart, geo, tex1, tex2, mask, fx;
};
struct CostumeUndoRegion {
    bool exists = false;
    std::string boneSet;
    std::vector<CostumeUndoPart> parts;
};
struct CostumeUndoRecord {
    int bodySet = 0;
    float scales[9] = {};  // Scale, BoneScale and the seven body scales in the costume's order
    CostumeUndoRegion regions[7];
    int palette[5] = {};  // colours 1 to 4 as body-palette indexes, the skin as a skin-palette index
};

// ---- Costume sets

// Whether set `index` of the origin set can be applied: its NPC exists and, unless `editnpc`,
// its keys are unlocked.
bool costumeSetUsable(const CostumeOriginSet* origin, int index);
// The usable sets' indexes in list order.
std::vector<int> costumeUsableSets(const CostumeOriginSet* origin);
void costumeSetApply(const CostumeOriginSet* origin, int index);
// The chooser's arrows: the previous or next usable set, cyclically.
void costumeSetStep(const CostumeOriginSet* origin, bool forward);
// The chooser's text: "CustomString" while no set is applied.
const char* costumeSetChooserText(const CostumeOriginSet* origin);

void costumePendingSetApply();
// The lists forgotten: the next need builds them again.
void costumePendingSetsForget();
// The pending entry of body set 0..2 and an origin set; -1 none (or not built).
int costumePendingSet(int bodySet, int originSet);

// ---- Random, clear and undo

void costumeRandomize();
// The screen's buttons: Random (a record first), Clear and Undo (nothing while the stack is
// empty).
void costumeRandomButton();
void costumeClearButton();
void costumeUndoButton();

void costumeUndoPush();
// Pops the newest record and restores it; false when the stack was empty.
bool costumeUndoPop();
void costumeUndoClear();
int costumeUndoDepth();
const CostumeUndoRecord* costumeUndoTop();

void costumeRandomFace();
void costumeFaceAnimate();
bool costumeFaceAnimating();

// The quick random character's costume: the body set of the creator's body-type choice, then a
// random costume; and its body-type choice with the entity's body type.
void creatorRandomizeCostume(Entity* e);
void creatorSetBodyType(Entity* e, int bodyType);

// The generator's seed source; null puts the processor's tick counter back.
void costumeSetRandomSeedSource(uint32_t (*source)());
// The next draw of the editor's generator, 0..n-1 (0 for n <= 0), without seeding it again.
int costumeRandomBelow(int n);
void costumeSetsResetForTests();
