// The costume record: what a character or critter looks like (entity and body type, scales,
// skin colour, supergroup colour choices and one part per body-part slot), its text form, its
// life cycle, and the small operations every other costume module uses.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Entity;

inline constexpr int kCostumePartSlots = 30;   // part records per costume, whatever its count
inline constexpr int kCostumeScaleCount = 30;  // Scale, BoneScale, 7 region, 7 x 3 face values
inline constexpr int kCostumeFaceScaleSets = 7;
inline constexpr int kCostumeSgColorSets = 6;
inline constexpr int kCostumeSgMaskKinds = 6;
inline constexpr int kCostumeBodyTypeCount = 9;        // 0..8
inline constexpr int kCostumeBodyTypeFromEntType = 6;  // takes its names from the costume

// Scale value indices (the wire form and the scale tools address them this way).
enum CostumeScaleIndex : int {
    kCostumeScale = 0,
    kCostumeBoneScale = 1,
    kCostumeHeadScale = 2,
    kCostumeShoulderScale = 3,
    kCostumeChestScale = 4,
    kCostumeWaistScale = 5,
    kCostumeHipScale = 6,
    kCostumeLegScale = 7,
    kCostumeArmScale = 8,
    kCostumeFaceScales = 9,  // HeadScales, BrowScales, CheekScales, ChinScales, CraniumScales,
                             // JawScales, NoseScales: three values each
};

// Colours are words whose bytes from the lowest are red, green, blue, alpha.
inline uint32_t costumeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

struct CostumePart {
    const char* name;  // the body part's name
    uint32_t color[4];
    uint32_t words[4];  // outside the text form; copied by clone
    const char* texture1;
    const char* texture2;
    const char* geometry;
    const char* fx;
    const char* displayName;
    const char* regionName;
    const char* bodySetName;
    int32_t costumeNum;
    const char* sourceFile;
};

struct Costume {
    const char* entTypeFile;
    const char* filePrefix;
    int32_t bodyType;
    int32_t reserved;
    int32_t scalesConverted;
    float scales[kCostumeScaleCount];
    uint32_t packedFaceScales[kCostumeFaceScaleSets];
    uint32_t skinColor;
    uint32_t sgColorMasks[kCostumeSgColorSets][kCostumeSgMaskKinds];
    int32_t sgColorSet;
    int32_t numParts;
    CostumePart** parts;  // EArray, always kCostumePartSlots records after create
};

struct DiffCostumePart {
    int32_t index;
    CostumePart* part;
};

// A costume as a base costume number and the parts that differ from it.
struct CostumeDiff {
    int32_t baseCostumeNum;
    Costume header;  // the fields before the part list; its part list stays empty
    DiffCostumePart** diffParts;
};

struct CustomNPCCostumePart {
    const char* region;  // the body part name it applies to
    uint32_t color1;
    uint32_t color2;
};

// Colour overrides laid over an NPC definition's costume.
struct CustomNPCCostume {
    const char* originalNpcName;
    CustomNPCCostumePart** parts;
    uint32_t skinColor;
};

extern const ParseTableRow ParseCostumePart[];
extern const ParseTableRow ParseCostume[];
// The same records in the block form ("{" ... "}") of definition files.
extern const ParseTableRow ParseCostumePartBlock[];
extern const ParseTableRow ParseCostumeBlock[];
extern const ParseTableRow ParseDiffCostumePart[];
extern const ParseTableRow ParseCostumeDiff[];
extern const ParseTableRow ParseCustomNPCCostumePart[];
extern const ParseTableRow ParseCustomNPCCostume[];

// One row of the body-type table.
struct CostumeBodyType {
    const char* entTypeName;
    const char* texturePrefix;
    const char* bodySetName;  // null for the last row
};
const CostumeBodyType& costume_BodyTypeInfo(int bodyType);  // clamped to 0..8

// ---- Life cycle

Costume* costume_Create(int partCount);
void costume_Init(Costume* costume);
Costume* costume_Clone(const Costume* costume);
void costume_Destroy(Costume* costume);
// A costume read from its text form, padded to the 30 part records; null when the text does not
// parse. More than 30 parts in the text are reported and dropped.
Costume* costume_ReadText(const char* text);
// The text form, in a new growable string the caller destroys.
char* costume_WriteText(const Costume* costume);

// ---- Setters and getters (strings interned)

const char* costume_NoneOrName(const char* name);
void costume_SetPartTex1(const char* name, Costume* costume, int slot);
void costume_SetPartTex2(const char* name, Costume* costume, int slot);
void costume_SetPartNames(const char* displayName, int slot, Costume* costume,
                          const char* regionName, const char* bodySetName);
void costume_SetPartGeometry(const char* name, Costume* costume, int slot);
void costume_SetPartFx(const char* name, Costume* costume, int slot);
void costume_SetPartName(const char* name, Costume* costume, int slot);
void costume_SetPart(const char* geometry, const char* texture1, const char* texture2,
                     Costume* costume, int slot, uint32_t color1, uint32_t color2);
void costume_SetPartColor(Costume* costume, int slot, int index, uint32_t color);
void costume_CopyPrimaryColors(int slot, Costume* costume);
void costume_GetColors(const Costume* costume, int slot, uint32_t* skin, uint32_t* color1,
                       uint32_t* color2);
void costume_SetSkinColor(Costume* costume, uint32_t color);
void costume_SetFilePrefix(Costume* costume, const char* prefix);
void costume_SetBodyType(Costume* costume, int bodyType);
void costume_SetScale(Costume* costume, float value);
void costume_SetBoneScale(Costume* costume, float value);
void costume_SetScaleValue(int index, Costume* costume, float value);
bool costume_ClearPartByName(const char* bodyPartName, Costume* costume);
void costume_SetPartFromTemplate(Costume* costume, const CostumePart* part);
int costume_PartIndexFromName(const char* name);
int costume_PartIndexFromNameReverse(const char* name);
// The player's costume in its current slot; null without player data.
Costume* entCurrentCostume(const Entity* e);

// ---- Names, comparison and differences

bool costume_IsNone(const char* name);
bool costume_PartIsEmpty(const CostumePart* part);
int costume_CompareNames(const char* a, const char* b);
bool costume_PartsDiffer(const CostumePart* a, const CostumePart* b);
void costume_DiffParts(const Costume* a, const Costume* b, int** indices);
void costume_MakeDiff(const Costume* base, const Costume* costume, CostumeDiff* diff);

void costume_ApplyNpcOverrides(Costume* costume, const CustomNPCCostume* overrides);

// ---- Scales

uint32_t costume_PackScale(float x, float y, float z);
void costume_UnpackScale(uint32_t word, float* x, float* y, float* z);
void costume_PackFaceScales(Costume* costume);
void costume_UnpackFaceScales(Costume* costume);
void costume_ConvertBoneScale(Costume* costume);

// ---- Body types

int costume_BodyTypeFromName(const char* entTypeName);
const CostumeBodyType& costume_BodyTypeRow(const char* entTypeName);
const char* costume_FilePrefix(const Costume* costume);
