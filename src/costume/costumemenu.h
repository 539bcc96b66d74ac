// The costume menu tree ("costume.ctm": body sets, origin sets, regions, bone sets, geo sets and
// their choices, palettes, faces, costume sets and shield offsets), the supergroup emblem and
// colour menus, the tailor costs, and the shared name, colour, key, tag and geo-data tables that
// every client builds identically from them (the costume wire form sends their slot numbers).
#pragma once

#include <cstdint>

#include "core/stashtable.h"
#include "costume/costume.h"
#include "file/parsetable.h"

struct CostumeBoneSet;
struct CostumeGeoSet;
struct CostumeRegion;

struct PaletteColor {
    float rgb[3];  // 0..255
};

struct ColorPalette {
    PaletteColor** colors;
    const char* name;
};

struct CostumeTexSet {  // one choice of a geo set ("Info")
    const char* displayName;
    const char* geoName;
    const char* geo;
    const char* texName1;
    const char* texName2;
    const char* fxName;
    const char** keys;
    const char** tags;
    const char** flags;
    int32_t devOnly, umb, vtr, vtrv, isMask, level, legacy;
    int32_t hasMaskVariant;  // computed
};

struct CostumeMask {
    const char* name;
    const char* displayName;
    const char** keys;
    const char** tags;
    int32_t legacy, devOnly, umb, vtr, vtrv;
};

struct CostumeFacePreset {
    const char* displayName;
    float scales[7][3];  // Head, Brow, Cheek, Chin, Cranium, Jaw, Nose
    int32_t umb, vtr;
};

struct CostumeGeoSet {
    const char* displayName;
    const char* bodyPartName;
    const char* colorLinked;
    const char** keys;
    const char** flags;
    int32_t type;
    const char** animBits;
    const char** zoomBits;
    float defaultView[3];
    float zoomView[3];
    int32_t numColor;
    int32_t noDisplay;
    CostumeTexSet** info;
    CostumeMask** mask;
    const char** masks;
    const char** maskNames;
    int32_t legacy;
    CostumeFacePreset** faces;
    int32_t umb, vtr;
    // Computed by the resolve pass.
    int32_t index;
    CostumeBoneSet* boneSet;
    int32_t infoCount, maskCount, faceCount;
    int32_t unusable;
    void* scratch;  // the editor's per-geo-set state, allocated once
    // The costume editor's selection (never read from or written to the menu file).
    int32_t currentInfo;
    int32_t currentMask;  // -1 none
    int32_t isOpen;
    int32_t fixedTexture, fixedMask;
    int32_t tailorStartInfo, tailorStartMask;
};

struct CostumeBoneSet {
    const char* name;
    const char* fileName;
    const char* displayName;
    const char** keys;
    const char** flags;
    CostumeGeoSet** geo;
    int32_t legacy, umb, vtr;
    int32_t index;  // computed
    CostumeRegion* region;
    int32_t geoCount;
    int32_t unusable;
    int32_t tailorStartGeoSet;  // the costume editor's
};

struct CostumeRegion {
    const char* name;
    const char* fileName;
    const char* displayName;
    const char** keys;
    CostumeBoneSet** boneSets;
    int32_t index;  // computed
    int32_t boneSetCount;
    // The costume editor's selection.
    int32_t currentBoneSet;
    int32_t tailorStartBoneSet;
};

struct CostumeSet {
    const char* name;
    const char* fileName;
    const char* displayName;
    const char* npcName;
    const char** keys;
};

struct CostumeGeoData {
    const char* name;
    const char* fileName;
    float shieldPos[3];
    float shieldPyr[3];  // radians once loaded
};

struct CostumeOriginSet {
    const char* name;
    const char* fileName;
    ColorPalette** bodyColors;
    ColorPalette** skinColors;
    ColorPalette** powerColors;
    CostumeRegion** regions;
    CostumeSet** costumeSets;
    CostumeGeoData** geoData;
    int32_t regionCount;  // computed
};

struct CostumeBodySet {  // "Costume"
    const char* name;
    CostumeOriginSet** origins;
    int32_t originCount;  // computed
};

struct CostumeMenuList {
    CostumeBodySet** bodySets;
};

struct CostumeEmblemList {
    CostumeGeoSet** geoSets;
};

struct TailorCostSet {
    int32_t minLevel, maxLevel, entryFee, global, headCost, headSubCost, upperCost, upperSubCost,
        lowerCost, lowerSubCost, numCostumes;
};

struct TailorCostList {
    TailorCostSet** sets;
};

// A tagged preset part: where in the menu it was chosen, and the part it makes.
struct CostumeTaggedPart {
    const CostumeRegion* region;
    int32_t boneSetIndex;
    const CostumeGeoSet* geoSet;
    int32_t infoIndex;
    int32_t maskIndex;  // -1 unless a mask carried the tag
    CostumePart part;
};

extern const ParseTableRow ParseColorPalette[];
extern const ParseTableRow ParseCostumeGeoSet[];
extern const ParseTableRow ParseCostumeMenuList[];
extern const ParseTableRow ParseCostumeEmblemList[];
extern const ParseTableRow ParseTailorCostList[];

extern CostumeMenuList g_CostumeMenu;
extern CostumeEmblemList g_SupergroupEmblems;
extern ColorPalette g_SupergroupColors;
extern TailorCostList g_TailorCosts;

// The shared tables (null before the first build).
struct CostumeMenuTables {
    StashTable partNames;  // 4096: geometry, texture, effect and mask names
    StashTable setNames;   // 256: body set, region and bone set names
    StashTable colors;     // 128, integer keys: palette colours
    StashTable keys;       // 20, keys copied: every costume key the menus name
    StashTable tags;       // 50: "%s_Bodytype%d" -> CostumeTaggedPart
    StashTable geoData;    // 1024: left-glove model name -> CostumeGeoData
};
const CostumeMenuTables& costumeMenuTables();

// Start-up: "loading Costume bins...", the menus, the emblems, colours and tailor costs, the
// tables, the check pass, and (outside shared memory) the watch on "menu/Costume/*.ctm".
void load_CostumeMenus();
// Re-reads the costume menu file and rebuilds the tables and the looks.
void costumeMenu_Reload();
// The developers' tools: "Menu/Costume/costume.ctm" read from text into another list, resolved.
bool costumeMenu_LoadInto(CostumeMenuList* list);
// The steps after reading: degrees to radians, forward slashes, texture extensions dropped.
void costumeMenu_FixUpAfterRead(CostumeMenuList* list);
void costumeMenu_Resolve(CostumeMenuList* list);
void costumeMenu_BuildTables();
// Frees a list costumeMenu_LoadInto filled, with the check pass's scratch records.
void costumeMenu_FreeList(CostumeMenuList* list);
// Copies of one choice and one mask, for menus built elsewhere (freed with their list).
CostumeTexSet* costumeMenu_CopyTexSet(const CostumeTexSet* info);
CostumeMask* costumeMenu_CopyMask(const CostumeMask* mask);
// Frees the loaded menus and the tables (tests).
void costumeMenu_Clear();

CostumeTaggedPart* costumeMenu_TaggedPart(const char* tag, int bodyType, bool create);
const CostumePart* costumeMenu_TaggedCostumePart(int bodyType, const char* tag);
bool costumeMenu_GeoData(const char* name, float shieldPos[3], float shieldPyr[3]);
bool costumeMenu_KeyExists(const char* key);

// The body type and entity type name a body-set name stands for in tags and geo data.
int costumeMenu_BodyTypeOfSet(const char* bodySetName);
const char* costumeMenu_EntTypeOfSet(const char* bodySetName);
// A palette colour's table key: bytes red, green, blue truncated toward zero, and 255.
uint32_t costumeMenu_ColorKey(const PaletteColor* color);

// What a costume menu reload refreshes: in the body, gender, costume and tailor screens the
// costume editor applies the edited costume's choices again (costumeMenuReapplyParts, installed
// by the character-creation subsystem); elsewhere every entity's looks are rebuilt (installed by
// the costume application). Members left null do nothing.
struct CostumeEditorHooks {
    bool (*editScreenShown)() = nullptr;
    void (*reapplyParts)() = nullptr;
    void (*resetAllGraphics)() = nullptr;
    // After a reload that took: what was built from the old data (the effects' capes) is rebuilt.
    void (*dataReloaded)() = nullptr;
};
void costumeMenuSetEditorHooks(const CostumeEditorHooks& hooks);
const CostumeEditorHooks& costumeMenuEditorHooks();
