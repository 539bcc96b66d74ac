// The costume menus: parse tables, loading, the check pass and the shared tables whose slot
// numbers the costume wire form sends. Both ends of a link must insert the same keys in the same
// order into tables of the same initial size: the order of costumeMenu_BuildTables is the
// protocol.
#include "costume/costumemenu.h"
#include "core/standin.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/pathutil.h"
#include "core/sharedmem.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kPoolList = TOK_FIXEDSTRING | INDIRECT | POOL_STRING | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kVec3 = TOK_F32 | FIXED_ARRAY;

}  // namespace

#define KEYS_ROWS(T)                                                                             \
    {"Keys", kPoolList, offsetof(T, keys), 0, nullptr, 0},                                       \
    {"Key", kPoolList | REDUNDANTNAME, offsetof(T, keys), 0, nullptr, 0}
#define FLAGS_ROWS(T)                                                                            \
    {"Flags", kPoolList, offsetof(T, flags), 0, nullptr, 0},                                     \
    {"Flag", kPoolList | REDUNDANTNAME, offsetof(T, flags), 0, nullptr, 0}

namespace {

const ParseTableRow ParsePaletteColor[] = {
    {"Color", kVec3 | STRUCTPARAM, offsetof(PaletteColor, rgb), 3, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeTexSet[] = {
    {"DisplayName", kPool, offsetof(CostumeTexSet, displayName), 0, nullptr, 0},
    {"GeoName", kPool, offsetof(CostumeTexSet, geoName), 0, nullptr, 0},
    {"Geo", kPool, offsetof(CostumeTexSet, geo), 0, nullptr, 0},
    {"Tex1", kPool, offsetof(CostumeTexSet, texName1), 0, nullptr, 0},
    {"Tex2", kPool, offsetof(CostumeTexSet, texName2), 0, nullptr, 0},
    {"Fx", kPool, offsetof(CostumeTexSet, fxName), 0, nullptr, 0},
    KEYS_ROWS(CostumeTexSet),
    {"Tag", kPoolList, offsetof(CostumeTexSet, tags), 0, nullptr, 0},
    FLAGS_ROWS(CostumeTexSet),
    {"DevOnly", TOK_INT, offsetof(CostumeTexSet, devOnly), 0, nullptr, 0},
    {"UMB", TOK_INT, offsetof(CostumeTexSet, umb), 0, nullptr, 0},
    {"VTR", TOK_INT, offsetof(CostumeTexSet, vtr), 0, nullptr, 0},
    {"VTRV", TOK_INT, offsetof(CostumeTexSet, vtrv), 0, nullptr, 0},
    {"IsMask", TOK_INT, offsetof(CostumeTexSet, isMask), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(CostumeTexSet, level), 0, nullptr, 0},
    {"Legacy", TOK_INT, offsetof(CostumeTexSet, legacy), 0, nullptr, 0},
    {"EndTex", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeMask[] = {
    {"Name", kPool, offsetof(CostumeMask, name), 0, nullptr, 0},
    {"displayName", kPool, offsetof(CostumeMask, displayName), 0, nullptr, 0},
    KEYS_ROWS(CostumeMask),
    {"Tag", kPoolList, offsetof(CostumeMask, tags), 0, nullptr, 0},
    {"Legacy", TOK_INT, offsetof(CostumeMask, legacy), 0, nullptr, 0},
    {"DevOnly", TOK_INT, offsetof(CostumeMask, devOnly), 0, nullptr, 0},
    {"UMB", TOK_INT, offsetof(CostumeMask, umb), 0, nullptr, 0},
    {"VTR", TOK_INT, offsetof(CostumeMask, vtr), 0, nullptr, 0},
    {"VTRV", TOK_INT, offsetof(CostumeMask, vtrv), 0, nullptr, 0},
    {"EndMask", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

constexpr size_t faceAt(int i) {
    return offsetof(CostumeFacePreset, scales) + sizeof(float) * 3 * size_t(i);
}

const ParseTableRow ParseCostumeFacePreset[] = {
    {"DisplayName", kPool, offsetof(CostumeFacePreset, displayName), 0, nullptr, 0},
    {"Head", kVec3, faceAt(0), 3, nullptr, 0},
    {"Brow", kVec3, faceAt(1), 3, nullptr, 0},
    {"Cheek", kVec3, faceAt(2), 3, nullptr, 0},
    {"Chin", kVec3, faceAt(3), 3, nullptr, 0},
    {"Cranium", kVec3, faceAt(4), 3, nullptr, 0},
    {"Jaw", kVec3, faceAt(5), 3, nullptr, 0},
    {"Nose", kVec3, faceAt(6), 3, nullptr, 0},
    {"UMB", TOK_INT, offsetof(CostumeFacePreset, umb), 0, nullptr, 0},
    {"VTR", TOK_INT, offsetof(CostumeFacePreset, vtr), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseColorPalette[] = {
    {"Color", kStructList, offsetof(ColorPalette, colors), sizeof(PaletteColor), ParsePaletteColor,
     0},
    {"Name", kPool, offsetof(ColorPalette, name), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {"EndPalette", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeGeoSet[] = {
    {"DisplayName", kPool, offsetof(CostumeGeoSet, displayName), 0, nullptr, 0},
    {"BodyPart", kPool, offsetof(CostumeGeoSet, bodyPartName), 0, nullptr, 0},
    {"ColorLink", kPool, offsetof(CostumeGeoSet, colorLinked), 0, nullptr, 0},
    KEYS_ROWS(CostumeGeoSet),
    FLAGS_ROWS(CostumeGeoSet),
    {"Type", TOK_INT, offsetof(CostumeGeoSet, type), 0, nullptr, 0},
    {"AnimBits", kPoolList, offsetof(CostumeGeoSet, animBits), 0, nullptr, 0},
    {"ZoomBits", kPoolList, offsetof(CostumeGeoSet, zoomBits), 0, nullptr, 0},
    {"DefaultView", kVec3, offsetof(CostumeGeoSet, defaultView), 3, nullptr, 0},
    {"ZoomView", kVec3, offsetof(CostumeGeoSet, zoomView), 3, nullptr, 0},
    {"FourColor", TOK_INT, offsetof(CostumeGeoSet, numColor), 0, nullptr, 0},
    {"NumColor", TOK_INT | REDUNDANTNAME, offsetof(CostumeGeoSet, numColor), 0, nullptr, 0},
    {"NoDisplay", TOK_INT, offsetof(CostumeGeoSet, noDisplay), 0, nullptr, 0},
    {"Info", kStructList, offsetof(CostumeGeoSet, info), sizeof(CostumeTexSet), ParseCostumeTexSet,
     0},
    {"Mask", kStructList, offsetof(CostumeGeoSet, mask), sizeof(CostumeMask), ParseCostumeMask, 0},
    {"Masks", kPoolList, offsetof(CostumeGeoSet, masks), 0, nullptr, 0},
    {"MaskNames", kPoolList, offsetof(CostumeGeoSet, maskNames), 0, nullptr, 0},
    {"Legacy", TOK_INT, offsetof(CostumeGeoSet, legacy), 0, nullptr, 0},
    {"Face", kStructList, offsetof(CostumeGeoSet, faces), sizeof(CostumeFacePreset),
     ParseCostumeFacePreset, 0},
    {"UMB", TOK_INT, offsetof(CostumeGeoSet, umb), 0, nullptr, 0},
    {"VTR", TOK_INT, offsetof(CostumeGeoSet, vtr), 0, nullptr, 0},
    {"EndGeoSet", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

namespace {

const ParseTableRow ParseCostumeBoneSet[] = {
    {"Name", kPool, offsetof(CostumeBoneSet, name), 0, nullptr, 0},
    {"Filename", kPool, offsetof(CostumeBoneSet, fileName), 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(CostumeBoneSet, displayName), 0, nullptr, 0},
    KEYS_ROWS(CostumeBoneSet),
    FLAGS_ROWS(CostumeBoneSet),
    {"GeoSet", kStructList, offsetof(CostumeBoneSet, geo), sizeof(CostumeGeoSet),
     ParseCostumeGeoSet, 0},
    {"Legacy", TOK_INT, offsetof(CostumeBoneSet, legacy), 0, nullptr, 0},
    {"UMB", TOK_INT, offsetof(CostumeBoneSet, umb), 0, nullptr, 0},
    {"VTR", TOK_INT, offsetof(CostumeBoneSet, vtr), 0, nullptr, 0},
    {"EndBoneSet", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeRegion[] = {
    {"Name", kPool, offsetof(CostumeRegion, name), 0, nullptr, 0},
    {"Filename", kPool, offsetof(CostumeRegion, fileName), 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(CostumeRegion, displayName), 0, nullptr, 0},
    KEYS_ROWS(CostumeRegion),
    {"BoneSet", kStructList, offsetof(CostumeRegion, boneSets), sizeof(CostumeBoneSet),
     ParseCostumeBoneSet, 0},
    {"EndRegion", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeSet[] = {
    {"Name", kPool, offsetof(CostumeSet, name), 0, nullptr, 0},
    {"Filename", kPool, offsetof(CostumeSet, fileName), 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(CostumeSet, displayName), 0, nullptr, 0},
    {"NPCName", kPool, offsetof(CostumeSet, npcName), 0, nullptr, 0},
    KEYS_ROWS(CostumeSet),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeGeoData[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(CostumeGeoData, name), 0, nullptr, 0},
    {"Filename", kPool, offsetof(CostumeGeoData, fileName), 0, nullptr, 0},
    {"ShieldXYZ", kVec3, offsetof(CostumeGeoData, shieldPos), 3, nullptr, 0},
    {"ShieldPYR", kVec3, offsetof(CostumeGeoData, shieldPyr), 3, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeOriginSet[] = {
    {"Name", kPool, offsetof(CostumeOriginSet, name), 0, nullptr, 0},
    {"Filename", kPool, offsetof(CostumeOriginSet, fileName), 0, nullptr, 0},
    {"BodyPalette", kStructList, offsetof(CostumeOriginSet, bodyColors), sizeof(ColorPalette),
     ParseColorPalette, 0},
    {"SkinPalette", kStructList, offsetof(CostumeOriginSet, skinColors), sizeof(ColorPalette),
     ParseColorPalette, 0},
    {"PowerPalette", kStructList, offsetof(CostumeOriginSet, powerColors), sizeof(ColorPalette),
     ParseColorPalette, 0},
    {"Region", kStructList, offsetof(CostumeOriginSet, regions), sizeof(CostumeRegion),
     ParseCostumeRegion, 0},
    {"CostumeSet", kStructList, offsetof(CostumeOriginSet, costumeSets), sizeof(CostumeSet),
     ParseCostumeSet, 0},
    {"GeoData", kStructList, offsetof(CostumeOriginSet, geoData), sizeof(CostumeGeoData),
     ParseCostumeGeoData, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeBodySet[] = {
    {"Name", kPool, offsetof(CostumeBodySet, name), 0, nullptr, 0},
    {"Origin", kStructList, offsetof(CostumeBodySet, origins), sizeof(CostumeOriginSet),
     ParseCostumeOriginSet, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseTailorCostSet[] = {
    {"MinLevel", TOK_INT, offsetof(TailorCostSet, minLevel), 0, nullptr, 0},
    {"MaxLevel", TOK_INT, offsetof(TailorCostSet, maxLevel), 0, nullptr, 0},
    {"EntryFee", TOK_INT, offsetof(TailorCostSet, entryFee), 0, nullptr, 0},
    {"Global", TOK_INT, offsetof(TailorCostSet, global), 0, nullptr, 0},
    {"HeadCost", TOK_INT, offsetof(TailorCostSet, headCost), 0, nullptr, 0},
    {"HeadSubCost", TOK_INT, offsetof(TailorCostSet, headSubCost), 0, nullptr, 0},
    {"UpperCost", TOK_INT, offsetof(TailorCostSet, upperCost), 0, nullptr, 0},
    {"UpperSubCost", TOK_INT, offsetof(TailorCostSet, upperSubCost), 0, nullptr, 0},
    {"LowerCost", TOK_INT, offsetof(TailorCostSet, lowerCost), 0, nullptr, 0},
    {"LoserSubCost", TOK_INT, offsetof(TailorCostSet, lowerSubCost), 0, nullptr, 0},
    {"NumCostumes", TOK_INT, offsetof(TailorCostSet, numCostumes), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseCostumeMenuList[] = {
    {"Costume", kStructList, offsetof(CostumeMenuList, bodySets), sizeof(CostumeBodySet),
     ParseCostumeBodySet, 0},
    {},
};

const ParseTableRow ParseCostumeEmblemList[] = {
    {"GeoSet", kStructList, offsetof(CostumeEmblemList, geoSets), sizeof(CostumeGeoSet),
     ParseCostumeGeoSet, 0},
    {},
};

const ParseTableRow ParseTailorCostList[] = {
    {"TailorCostSet", kStructList, offsetof(TailorCostList, sets), sizeof(TailorCostSet),
     ParseTailorCostSet, 0},
    {},
};

CostumeMenuList g_CostumeMenu;
CostumeEmblemList g_SupergroupEmblems;
ColorPalette g_SupergroupColors;
TailorCostList g_TailorCosts;

namespace {

// Initial slot counts of the shared tables: part of the wire protocol.
constexpr int kPartNameSlots = 4096;
constexpr int kSetNameSlots = 256;
constexpr int kColorSlots = 128;
constexpr int kKeySlots = 20;
constexpr int kTagSlots = 50;
constexpr int kGeoDataSlots = 1024;
// Only the first regions of an origin set pair plain and masked textures and must keep a
// usable bone set.
constexpr int kPairedRegions = 3;
constexpr size_t kGeoScratchSize = 64;

CostumeMenuTables g_tables;
CostumeEditorHooks g_editorHooks;
bool g_gloveReported = false;
// Set while a reload reads the menu file: the folder cache may report that very file's change
// from inside the read, and loads do not nest (the running reload reads the new text anyway).
bool g_reloading = false;

template <class T>
int countOf(T* const* list) {
    return eaSize(&list);
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

bool sameName(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return nocase::equal(a, b);
}

// ---- After reading

const char* withoutExtension(const char* name) {
    if (!name) return nullptr;
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    const char* back = std::strrchr(name, '\\');
    if (back > slash) slash = back;
    if (!dot || (slash && dot < slash)) return name;
    return stringCacheAdd(std::string(name, size_t(dot - name)).c_str());
}

const char* texName(const char* name) {
    name = withoutExtension(name);
    if (name && nocase::equal(name, "!none")) return stringCacheAdd("none");
    return name;
}

const char* withForwardSlashes(const char* name) {
    if (!name) return nullptr;
    std::string copy(name);
    forwardSlashes(copy.data());
    copy.resize(std::strlen(copy.c_str()));
    return copy == name ? name : stringCacheAdd(copy.c_str());
}

// ---- The check pass

bool texSetAvailable(const CostumeTexSet* info, int selector) {
    return costume_IsKeyUnlocked(info->keys, selector) && !info->legacy && !info->devOnly;
}

bool maskAvailable(const CostumeMask* mask, int selector) {
    return costume_IsKeyUnlocked(mask->keys, selector) && !mask->legacy && !mask->devOnly;
}

// Two neighbouring choices that are the same look, one of them the masked form: the masked
// one retires and the plain one offers the mask as a variant.
void pairMaskVariant(CostumeTexSet* a, CostumeTexSet* b) {
    if (!sameName(a->geo, b->geo) || !sameName(a->texName1, b->texName1)) return;
    if (a->legacy || b->legacy) return;
    if ((a->devOnly != 0) != (b->devOnly != 0)) return;
    const bool aKeyed = countOf(a->keys) > 0 && !a->isMask;
    const bool bKeyed = countOf(b->keys) > 0 && !b->isMask;
    if (aKeyed && bKeyed) return;
    if (a->texName2 && nocase::equal(a->texName2, "mask")) {
        a->legacy = 1;
        b->hasMaskVariant = 1;
    } else if (b->texName2 && nocase::equal(b->texName2, "mask")) {
        b->legacy = 1;
        a->hasMaskVariant = 1;
    }
}

struct Path {
    const CostumeBodySet* body;
    const CostumeOriginSet* origin;
    const CostumeRegion* region;
    const CostumeBoneSet* boneSet;
};

void resolveGeoSet(CostumeGeoSet* geo, const Path& at, int regionIndex, int selector) {
    geo->infoCount = countOf(geo->info);
    geo->maskCount = countOf(geo->mask);
    geo->faceCount = countOf(geo->faces);
    geo->unusable = 0;
    if (geo->scratch) std::memset(geo->scratch, 0, kGeoScratchSize);
    if (!geo->bodyPartName && geo->faceCount == 0) {
        Errorf("Costume Error, GeoSet Missing BodyPart Name :(%s -> %s -> %s -> %s -> %s)",
               orEmpty(at.body->name), orEmpty(at.origin->name), orEmpty(at.region->name),
               orEmpty(at.boneSet->name), orEmpty(geo->displayName));
        geo->unusable = 1;
        return;
    }
    bool anyInfo = false;
    for (int i = 0; i < geo->infoCount; ++i) {
        CostumeTexSet* info = geo->info[i];
        if (texSetAvailable(info, selector)) anyInfo = true;
        if (regionIndex < kPairedRegions && i + 1 < geo->infoCount)
            pairMaskVariant(info, geo->info[i + 1]);
    }
    bool anyMask = false;
    for (int i = 0; i < geo->maskCount; ++i)
        if (maskAvailable(geo->mask[i], selector)) anyMask = true;
    const char* names[5] = {orEmpty(at.body->name), orEmpty(at.origin->name),
                            orEmpty(at.region->name), orEmpty(at.boneSet->name),
                            orEmpty(geo->displayName)};
    if (geo->infoCount > 0 && !anyInfo) {
        if (g_editNpc)
            Errorf(
                "VTR/UMB will not work right with current costume files.  Costume GeoSet (%s -> "
                "%s -> %s -> %s -> %s) has texset with no valid entries",
                names[0], names[1], names[2], names[3], names[4]);
        else
            geo->unusable = 1;
    }
    if (geo->maskCount > 0 && !anyMask) {
        if (g_editNpc)
            Errorf(
                "VTR/UMB will not work right with current costume files.  Costume GeoSet (%s -> "
                "%s -> %s -> %s -> %s) has maskset with no valid masks",
                names[0], names[1], names[2], names[3], names[4]);
        else
            geo->unusable = 1;
    }
}

void resolveRegion(CostumeRegion* region, int regionIndex, const Path& outer, int selector) {
    region->index = regionIndex;
    region->boneSetCount = countOf(region->boneSets);
    Path at = outer;
    at.region = region;
    if (g_editNpc && !region->name)
        Errorf("Costume Error, Missing Region Set Name :(%s -> %s -> %s)", orEmpty(at.body->name),
               orEmpty(at.origin->name), orEmpty(region->fileName));
    bool anyUsable = false;
    for (int b = 0; b < region->boneSetCount; ++b) {
        CostumeBoneSet* bs = region->boneSets[b];
        bs->index = b;
        bs->region = region;
        bs->geoCount = countOf(bs->geo);
        bs->unusable = 0;
        at.boneSet = bs;
        if (g_editNpc) {
            if (!bs->name)
                Errorf("Costume Error, Missing Bone Set Name :(%s -> %s -> %s -> %s)",
                       orEmpty(at.body->name), orEmpty(at.origin->name), orEmpty(region->name),
                       orEmpty(bs->fileName));
            for (int other = 0; other < b && bs->name; ++other)
                if (sameName(region->boneSets[other]->name, bs->name)) {
                    Errorf("Costume Error, Duplicate Bone Set Name :(%s -> %s -> %s -> %s)",
                           orEmpty(at.body->name), orEmpty(at.origin->name), orEmpty(region->name),
                           bs->name);
                    break;
                }
        }
        for (int g = 0; g < bs->geoCount; ++g) {
            CostumeGeoSet* geo = bs->geo[g];
            geo->index = g;
            geo->boneSet = bs;
            resolveGeoSet(geo, at, regionIndex, selector);
            if (geo->unusable && !g_editNpc) bs->unusable = 1;
        }
        if (!bs->unusable) anyUsable = true;
    }
    if (!g_editNpc && regionIndex < kPairedRegions && !anyUsable)
        Errorf(
            "UMB and VTR will not work right with curent costume files. Costume Region Set has "
            "no viable bonesets: %s -> %s -> %s",
            orEmpty(at.body->name), orEmpty(at.origin->name), orEmpty(region->name));
}

// ---- The tables

StashTable makeStringTable(int slots, uint32_t flags) {
    return stashTableCreateWithStringKeys(slots, flags, __FILE__, __LINE__);
}

void addName(StashTable table, const char* name) {
    if (name) stashAddPointer(table, name, const_cast<char*>(name), false);
}

void addKeys(const char* const* keys) {
    for (int i = 0; i < eaSize(&keys); ++i)
        if (keys[i]) stashAddInt(g_tables.keys, keys[i], kStashKeyPresentValue, false);
}

void addPalette(const ColorPalette* palette) {
    if (!palette) return;
    for (int i = 0; i < countOf(palette->colors); ++i) {
        const int key = int(costumeMenu_ColorKey(palette->colors[i]));
        stashIntAddInt(g_tables.colors, key, key, false);
    }
}

void addPalettes(ColorPalette* const* palettes) {
    for (int i = 0; i < countOf(palettes); ++i)
        addPalette(palettes[i]);
}

std::string tagKey(const char* tag, int bodyType) {
    char key[512];
    bufPrintf(key, sizeof key, "%s_Bodytype%d", tag, bodyType);
    return key;
}

void addTag(const char* tag, int bodyType, const CostumeRegion* region, const CostumeBoneSet* bs,
            const CostumeGeoSet* geo, int infoIndex, int maskIndex, const char* maskName) {
    if (!tag) return;
    CostumeTaggedPart* preset = costumeMenu_TaggedPart(tag, bodyType, true);
    const CostumeTexSet* info = infoIndex >= 0 ? geo->info[infoIndex] : nullptr;
    preset->region = region;
    preset->boneSetIndex = bs->index;
    preset->geoSet = geo;
    preset->infoIndex = infoIndex;
    preset->maskIndex = maskIndex;
    CostumePart& part = preset->part;
    part.name = geo->bodyPartName;
    for (uint32_t& color : part.color)
        color = 0xFFFFFFFFu;
    part.geometry = info ? info->geo : nullptr;
    part.texture1 = info ? info->texName1 : nullptr;
    part.texture2 = maskName ? maskName : info ? info->texName2 : nullptr;
    part.fx = info ? info->fxName : nullptr;
    part.displayName = geo->displayName;
    part.regionName = region->name;
    part.bodySetName = bs->name;
}

// The left-glove model name a shield offset is filed under; empty when it cannot be made.
std::string geoDataKey(const CostumeGeoData* data, const char* entTypeName,
                       const BodyPart* gloves) {
    const char* name = data->name ? data->name : "";
    const char* geo = strstri(name, ".geo/");
    if (!geo) {
        return std::string(entTypeName) + "_" + orEmpty(gloves->baseName) + ".GEO_" +
               orEmpty(gloves->geoName) + "L_" + name;
    }
    std::string file(name, size_t(geo - name));
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    std::string model(geo + 5);
    for (char& c : model)
        if (c == '*') c = 'L';
    if (!strstri(file.c_str(), "GLOVE")) Errorf("Invalid glove name %s for GeoData", name);
    return file + "." + model;
}

void addGeoData(const CostumeOriginSet* origin, const char* entTypeName) {
    const BodyPart* gloves = bodyPartFromName("Gloves");
    if (!gloves || gloves->boneCount != 2 || gloves->boneNum[1] < 0) {
        if (!g_gloveReported && countOf(origin->geoData) > 0) {
            Errorf("Could not find glove body part, or part is wrong.");
            g_gloveReported = true;
        }
        return;
    }
    for (int i = 0; i < countOf(origin->geoData); ++i) {
        CostumeGeoData* data = origin->geoData[i];
        const bool offset = data->shieldPos[0] || data->shieldPos[1] || data->shieldPos[2] ||
                            data->shieldPyr[0] || data->shieldPyr[1] || data->shieldPyr[2];
        if (!offset) continue;
        const std::string key = geoDataKey(data, entTypeName, gloves);
        if (!stashAddPointer(g_tables.geoData, key.c_str(), data, false))
            Errorf("Warning: duplicate GeoData name %s", key.c_str());
    }
}

void addGeoSet(const CostumeGeoSet* geo, int bodyType, const CostumeRegion* region,
               const CostumeBoneSet* bs) {
    addKeys(geo->keys);
    for (int i = countOf(geo->info) - 1; i >= 0; --i) {
        const CostumeTexSet* info = geo->info[i];
        addName(g_tables.partNames, info->geo);
        addName(g_tables.partNames, info->texName1);
        addName(g_tables.partNames, info->texName2);
        addName(g_tables.partNames, info->fxName);
        addKeys(info->keys);
        for (int t = 0; t < countOf(info->tags); ++t)
            addTag(info->tags[t], bodyType, region, bs, geo, i, -1, nullptr);
    }
    for (int i = 0; i < countOf(geo->masks); ++i)
        addName(g_tables.partNames, geo->masks[i]);
    for (int m = 0; m < countOf(geo->mask); ++m) {
        const CostumeMask* mask = geo->mask[m];
        addName(g_tables.partNames, mask->name);
        addKeys(mask->keys);
        // A tagging mask names the geo set's first choice with the mask as its second texture.
        for (int t = 0; t < countOf(mask->tags); ++t)
            addTag(mask->tags[t], bodyType, region, bs, geo, countOf(geo->info) > 0 ? 0 : -1, m,
                   mask->name);
    }
}

void destroyTag(void* value) {
    if (value && value != reinterpret_cast<void*>(kStashRemovedValue)) std::free(value);
}

void destroyTables() {
    if (g_tables.tags) stashTableDestroyEx(g_tables.tags, &destroyTag);
    for (StashTable table :
         {g_tables.partNames, g_tables.setNames, g_tables.colors, g_tables.keys, g_tables.geoData})
        if (table) stashTableDestroy(table);
    g_tables = CostumeMenuTables{};
}

// ---- Loading

void menuFileChanged(const char* path, int) {
    if (g_reloading) return;
    fileWaitForExclusiveAccess(path);
    consolePrintf("ERRORLOG FILERELOAD: %s\n", path);
    const int editNpc = g_editNpc;
    g_editNpc = 1;
    costumeMenu_Reload();
    g_editNpc = editNpc;
}

bool loadOne(const char* file, const char* bin, const ParseTableRow* table, void* root, size_t size,
             const char* failure) {
    StructClearAndZero(table, root, size);
    const bool ok = ParserLoadFiles(nullptr, file, bin, 0, table, root, nullptr, nullptr, nullptr);
    if (!ok) consolePrintf("%s", failure);
    return ok;
}

const char* menuFileName() {
    return g_editNpc ? "Menu/Costume/Costume.ctm" : "Menu/Costume/Localized/Costume.ctm";
}

void clearMenuList(CostumeMenuList* list) {
    for (int b = 0; b < countOf(list->bodySets); ++b)
        for (int o = 0; o < countOf(list->bodySets[b]->origins); ++o) {
            CostumeOriginSet* origin = list->bodySets[b]->origins[o];
            for (int r = 0; r < countOf(origin->regions); ++r)
                for (int s = 0; s < countOf(origin->regions[r]->boneSets); ++s) {
                    CostumeBoneSet* bs = origin->regions[r]->boneSets[s];
                    for (int g = 0; g < countOf(bs->geo); ++g) {
                        std::free(bs->geo[g]->scratch);
                        bs->geo[g]->scratch = nullptr;
                    }
                }
        }
    StructClearAndZero(ParseCostumeMenuList, list, sizeof *list);
}

}  // namespace

const CostumeMenuTables& costumeMenuTables() {
    return g_tables;
}

uint32_t costumeMenu_ColorKey(const PaletteColor* color) {
    auto byte = [](float v) -> uint32_t {
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255u : uint32_t(v);
    };
    return costumeColor(uint8_t(byte(color->rgb[0])), uint8_t(byte(color->rgb[1])),
                        uint8_t(byte(color->rgb[2])), 255);
}

int costumeMenu_BodyTypeOfSet(const char* name) {
    static const char* const kSets[] = {"Male",        "Female", "BasicMale",
                                        "BasicFemale", "Huge",   "Villain"};
    for (int i = 0; i < 6; ++i)
        if (name && nocase::equal(name, kSets[i])) return i;
    return 0;
}

const char* costumeMenu_EntTypeOfSet(const char* name) {
    static const char* const kSets[][2] = {{"Male", "male"},      {"Female", "fem"},
                                           {"Huge", "huge"},      {"BasicMale", "bm"},
                                           {"BasicFemale", "bf"}, {"Villain", "enemy"}};
    for (const auto& row : kSets)
        if (name && nocase::equal(name, row[0])) return row[1];
    return "male";
}

void costumeMenu_FixUpAfterRead(CostumeMenuList* list) {
    constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
    for (int b = 0; b < countOf(list->bodySets); ++b)
        for (int o = 0; o < countOf(list->bodySets[b]->origins); ++o) {
            CostumeOriginSet* origin = list->bodySets[b]->origins[o];
            for (int g = 0; g < countOf(origin->geoData); ++g)
                for (float& angle : origin->geoData[g]->shieldPyr)
                    angle *= kDegrees;
            for (int r = 0; r < countOf(origin->regions); ++r)
                for (int s = 0; s < countOf(origin->regions[r]->boneSets); ++s) {
                    CostumeBoneSet* bs = origin->regions[r]->boneSets[s];
                    for (int g = 0; g < countOf(bs->geo); ++g)
                        for (int i = 0; i < countOf(bs->geo[g]->info); ++i) {
                            CostumeTexSet* info = bs->geo[g]->info[i];
                            info->geo = withForwardSlashes(info->geo);
                            info->fxName = withForwardSlashes(info->fxName);
                            info->texName1 = texName(info->texName1);
                            info->texName2 = texName(info->texName2);
                        }
                }
        }
}

void costumeMenu_Resolve(CostumeMenuList* list) {
    const int selector = costume_KeySelector();
    for (int b = 0; b < countOf(list->bodySets); ++b) {
        CostumeBodySet* body = list->bodySets[b];
        body->originCount = countOf(body->origins);
        if (g_editNpc && !body->name) Errorf("Costume Error, Missing Body Set Name");
        for (int o = 0; o < body->originCount; ++o) {
            CostumeOriginSet* origin = body->origins[o];
            origin->regionCount = countOf(origin->regions);
            if (g_editNpc && !origin->name)
                Errorf("Costume Error, Missing Origin Set Name :(%s -> %s)", orEmpty(body->name),
                       orEmpty(origin->fileName));
            for (int r = 0; r < origin->regionCount; ++r) {
                // The editor's scratch records are made once and survive every later pass.
                for (int s = 0; s < countOf(origin->regions[r]->boneSets); ++s) {
                    CostumeBoneSet* bs = origin->regions[r]->boneSets[s];
                    for (int g = 0; g < countOf(bs->geo); ++g)
                        if (!bs->geo[g]->scratch)
                            bs->geo[g]->scratch = std::calloc(1, kGeoScratchSize);
                }
                resolveRegion(origin->regions[r], r, Path{body, origin, nullptr, nullptr},
                              selector);
            }
        }
    }
}

void costumeMenu_BuildTables() {
    if (!g_tables.partNames) g_tables.partNames = makeStringTable(kPartNameSlots, 0);
    if (!g_tables.setNames) g_tables.setNames = makeStringTable(kSetNameSlots, 0);
    if (!g_tables.colors) g_tables.colors = stashTableCreateInt(kColorSlots, __FILE__, __LINE__);
    if (!g_tables.keys) g_tables.keys = makeStringTable(kKeySlots, kStashCreateCopyKeys);
    if (!g_tables.tags) g_tables.tags = makeStringTable(kTagSlots, kStashCreateCopyKeys);
    if (g_tables.geoData)
        stashTableClear(g_tables.geoData);
    else
        g_tables.geoData = makeStringTable(kGeoDataSlots, kStashCreateCopyKeys);

    addPalette(&g_SupergroupColors);
    for (int b = countOf(g_CostumeMenu.bodySets) - 1; b >= 0; --b) {
        const CostumeBodySet* body = g_CostumeMenu.bodySets[b];
        const int bodyType = costumeMenu_BodyTypeOfSet(body->name);
        addName(g_tables.setNames, body->name);
        for (int o = countOf(body->origins) - 1; o >= 0; --o) {
            const CostumeOriginSet* origin = body->origins[o];
            addPalettes(origin->skinColors);
            addPalettes(origin->bodyColors);
            addGeoData(origin, costumeMenu_EntTypeOfSet(body->name));
            for (int r = countOf(origin->regions) - 1; r >= 0; --r) {
                const CostumeRegion* region = origin->regions[r];
                addName(g_tables.setNames, region->name);
                addKeys(region->keys);
                for (int s = countOf(region->boneSets) - 1; s >= 0; --s) {
                    const CostumeBoneSet* bs = region->boneSets[s];
                    addName(g_tables.setNames, bs->name);
                    addKeys(bs->keys);
                    for (int g = countOf(bs->geo) - 1; g >= 0; --g)
                        addGeoSet(bs->geo[g], bodyType, region, bs);
                }
            }
        }
    }
}

CostumeTexSet* costumeMenu_CopyTexSet(const CostumeTexSet* info) {
    return static_cast<CostumeTexSet*>(
        StructAllocInit(nullptr, sizeof(CostumeTexSet), ParseCostumeTexSet, info, nullptr, nullptr));
}

CostumeMask* costumeMenu_CopyMask(const CostumeMask* mask) {
    return static_cast<CostumeMask*>(
        StructAllocInit(nullptr, sizeof(CostumeMask), ParseCostumeMask, mask, nullptr, nullptr));
}

void costumeMenu_FreeList(CostumeMenuList* list) {
    clearMenuList(list);
}

void costumeMenu_Clear() {
    destroyTables();
    clearMenuList(&g_CostumeMenu);
    StructClearAndZero(ParseCostumeEmblemList, &g_SupergroupEmblems, sizeof g_SupergroupEmblems);
    StructClearAndZero(ParseColorPalette, &g_SupergroupColors, sizeof g_SupergroupColors);
    StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
    g_gloveReported = false;
}

void load_CostumeMenus() {
    consolePrintf("loading Costume bins...");
    clearMenuList(&g_CostumeMenu);
    if (!ParserLoadFiles(nullptr, menuFileName(), "costume.bin", 0, ParseCostumeMenuList,
                         &g_CostumeMenu, nullptr, nullptr, nullptr))
        consolePrintf("Couldn't load Costume!!\n");
    costumeMenu_FixUpAfterRead(&g_CostumeMenu);
    costumeMenu_Resolve(&g_CostumeMenu);
    loadOne("Menu/Costume/Localized/Common/supergroupEmblem.ctm", "supergroupEmblems.bin",
            ParseCostumeEmblemList, &g_SupergroupEmblems, sizeof g_SupergroupEmblems,
            "Couldn't load supergroup emblems!!\n");
    loadOne("Menu/Costume/ColorPalettes/supergroupColors.ctm", "supergroupColors.bin",
            ParseColorPalette, &g_SupergroupColors, sizeof g_SupergroupColors,
            "Couldn't load supergroup colors!!\n");
    loadOne("Menu/Costume/TailorCost.ctm", "tailorcost.bin", ParseTailorCostList, &g_TailorCosts,
            sizeof g_TailorCosts, "Couldn't load Tailor Data!!\n");
    consolePrintf("done\n");
    costumeMenu_BuildTables();
    costumeMenu_Resolve(&g_CostumeMenu);
    if (sharedMemoryGetMode() != kSharedMemoryOn)
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "menu/Costume/*.ctm", &menuFileChanged);
}

bool costumeMenu_LoadInto(CostumeMenuList* list) {
    clearMenuList(list);
    const bool ok = ParserLoadFiles(nullptr, "Menu/Costume/costume.ctm", nullptr, 0,
                                    ParseCostumeMenuList, list, nullptr, nullptr, nullptr);
    costumeMenu_FixUpAfterRead(list);
    costumeMenu_Resolve(list);
    return ok;
}

void costumeMenu_Reload() {
    consolePrintf("Reloading Costume...");
    CostumeMenuList fresh{};
    g_reloading = true;
    const bool read = ParserLoadFiles(nullptr, menuFileName(), nullptr, 0, ParseCostumeMenuList,
                                      &fresh, nullptr, nullptr, nullptr);
    g_reloading = false;
    if (!read) {
        // The menus in use stay: a broken edit must not empty every costume choice.
        consolePrintf("Couldn't reload costume!!\n");
        clearMenuList(&fresh);
        return;
    }
    costumeMenu_FixUpAfterRead(&fresh);
    clearMenuList(&g_CostumeMenu);
    g_CostumeMenu = fresh;
    destroyTables();
    costumeMenu_BuildTables();
    costumeMenu_Resolve(&g_CostumeMenu);
    if (VTR_CALL_HOOK(g_editorHooks, editScreenShown)) {
        VTR_CALL_HOOK(g_editorHooks, reapplyParts);
    } else if (VTR_HOOK_INSTALLED(g_editorHooks, resetAllGraphics)) {
        g_editorHooks.resetAllGraphics();
    }
    VTR_CALL_HOOK(g_editorHooks, dataReloaded);
    consolePrintf("done.\n");
}

CostumeTaggedPart* costumeMenu_TaggedPart(const char* tag, int bodyType, bool create) {
    if (!tag || !g_tables.tags) return nullptr;
    const std::string key = tagKey(tag, bodyType);
    CostumeTaggedPart* preset = nullptr;
    if (stashFindPointer(g_tables.tags, key.c_str(), &preset) || !create) return preset;
    preset = static_cast<CostumeTaggedPart*>(std::calloc(1, sizeof(CostumeTaggedPart)));
    preset->maskIndex = -1;
    stashAddPointer(g_tables.tags, key.c_str(), preset, false);
    return preset;
}

const CostumePart* costumeMenu_TaggedCostumePart(int bodyType, const char* tag) {
    if (!g_tables.tags) {
        Errorf("Unknown Costume Part Tag %s", orEmpty(tag));
        return nullptr;
    }
    const CostumeTaggedPart* preset = costumeMenu_TaggedPart(tag, bodyType, false);
    return preset ? &preset->part : nullptr;
}

bool costumeMenu_GeoData(const char* name, float shieldPos[3], float shieldPyr[3]) {
    const CostumeGeoData* data = nullptr;
    if (!name || !g_tables.geoData || !stashFindPointer(g_tables.geoData, name, &data) || !data)
        return false;
    for (int i = 0; i < 3; ++i) {
        shieldPos[i] = data->shieldPos[i];
        shieldPyr[i] = data->shieldPyr[i];
    }
    return true;
}

bool costumeMenu_KeyExists(const char* key) {
    int value = 0;
    return key && g_tables.keys && stashFindInt(g_tables.keys, key, &value);
}

void costumeMenuSetEditorHooks(const CostumeEditorHooks& hooks) {
    g_editorHooks = hooks;
}
const CostumeEditorHooks& costumeMenuEditorHooks() { return g_editorHooks; }
