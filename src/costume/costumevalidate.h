// Costume validation: a costume checked against the body parts, the menu tree of its body type
// and origin set, the palettes, the entity type's scale limits and the parts the character's
// power sets demand. Illegal colours are repaired in place.
#pragma once

struct Costume;
struct CostumePart;
struct Entity;

inline constexpr int kCostumeBadColor = 1;
inline constexpr int kCostumeBadPart = 2;
inline constexpr int kCostumeMissingPowerPart = 4;
inline constexpr int kCostumeBadPartCount = 64;
inline constexpr int kCostumeBadScale = 128;

// badParts and badColors: optional int EArrays of slots (colours: 0 the skin, slot + 1 a part).
int costume_Validate(Entity* e, Costume* costume, int generalOrigin, int** badParts, int** badColors,
                     int critterMode);
// -1 for either when none is found.
void costume_GetBodyTypeSetIndex(const Costume* costume, const Entity* e, int* bodySet, int* originSet,
                                 int generalOrigin = 0);
int costume_CheckPalettes(const Entity* e, Costume* costume, int** badColors);
// The seven values: BoneScale, ShoulderScale, ChestScale, WaistScale, HipScale, LegScale, ArmScale.
// ranges: the entity type's shoulder, chest, waist and hip ranges, leg minimum and maximum;
// null (no type) passes.
int costume_CheckScaleLimits(const float* ranges, const float values[7]);
int costume_PartIsAllowed(int bodyType, int slot, const CostumePart* part, const Entity* e, int critterMode,
                          int generalOrigin);
// Whether an origin set fits the class of the entitys character (none: only "all").
bool costumeMenu_OriginMatchesClass(const Entity* e, const char* originSetName, int general);
