// The smaller definition sets: records, parse tables, loaders and their checks.
#include "character/defsets.h"

#include <cstddef>
#include <span>

#include "character/characcrual.h"
#include "character/defnames.h"
#include "character/itemdict.h"
#include "character/powerdefines.h"
#include "character/proficiency.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Loads several small definition sets into globals from text files or their caches. Each loader
// resets its global, hands the parser a table that maps keywords to struct offsets, and, where a
// set needs derived data, passes a final step that works on the loaded root. Sets whose final step
// builds heap indexes are loaded privately, since such pointers mean nothing in another process.
// The tables and the structs must change together, because the rows address fields by offset.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kFloats = TOK_F32 | EARRAY;

bool loadShared(const char* path, int flags, const ParseTableRow* table, void* root, size_t size,
                const DefineContext* defines, ParserSharedCallback fixup) {
    return loadDefsSharedEx(path, flags, table, root, size, defines, nullptr, fixup);
}

}  // namespace

// ---- Custom critter reward modifiers ----

const ParseTableRow ParseCustomCritterRewardMods[] = {
    {"DifficultyMod", kFloats, offsetof(CustomCritterRewardMods, pfDifficultyMod), 0, nullptr, 0},
    {"MissingRankPenalty", kFloats, offsetof(CustomCritterRewardMods, pfMissingRankPenalty), 0,
     nullptr, 0},
    {"CustomPowerNumberMod", kFloats, offsetof(CustomCritterRewardMods, pfCustomPowerNumberMod), 0,
     nullptr, 0},
    {"ArchitectAmbushScaling", TOK_F32, offsetof(CustomCritterRewardMods, fArchitectAmbushScaling),
     1, nullptr, 0},
    {},
};

CustomCritterRewardMods g_CustomCritterRewardMods;

// The tests are independent and none returns early, so one run reports each bound that is broken.
// A null argument gives false without a report.
bool customCritterRewardMods_Check(const CustomCritterRewardMods* mods) {
    if (!mods) return false;
    bool ok = true;
    const char* file = kCustomCritterRewardModsPath;
    if (eaSize(&mods->pfDifficultyMod) != kCustomCritterDifficultyMods) {
        ErrorFilenamef(file, "Incorrect Number of Difficulty Mods");
        ok = false;
    }
    // An upper bound alone: 0 to 48 values pass and 49 is reported, while the other two lists need
    // their exact count.
    if (eaSize(&mods->pfCustomPowerNumberMod) > kCustomCritterPowerModsMax) {
        ErrorFilenamef(file, "Incorrect Number of Custom Power Mods");
        ok = false;
    }
    if (eaSize(&mods->pfMissingRankPenalty) != kCustomCritterRankMods) {
        ErrorFilenamef(file, "Incorrect Number of Missing Rank Mods");
        ok = false;
    }
    // Both ends are allowed: 0 and 1 pass, 1.5 and -0.1 are reported.
    if (mods->fArchitectAmbushScaling > 1.f || mods->fArchitectAmbushScaling < 0.f) {
        ErrorFilenamef(file, "Experience scaling is exponential or negative.");
        ok = false;
    }
    return ok;
}

bool load_CustomCritterRewardMods() {
    StructClearAndZero(ParseCustomCritterRewardMods, &g_CustomCritterRewardMods,
                       sizeof g_CustomCritterRewardMods);
    // Clearing leaves zeros and this then writes the table's defaults, such as 1 for
    // ArchitectAmbushScaling. In the other order the clear would wipe them.
    StructInitFields(sizeof g_CustomCritterRewardMods, &g_CustomCritterRewardMods,
                     ParseCustomCritterRewardMods);
    const bool ok = loadShared(kCustomCritterRewardModsPath, 0, ParseCustomCritterRewardMods,
                               &g_CustomCritterRewardMods, sizeof g_CustomCritterRewardMods,
                               nullptr, nullptr);
    // Checked even after a failed load, and outside the loader's callback, so the check runs in
    // this process on every call. Keeping the result in a variable stops the && below from
    // skipping it.
    const bool valid = customCritterRewardMods_Check(&g_CustomCritterRewardMods);
    return ok && valid;
}

// ---- Power-set conversions ----

const ParseTableRow ParsePowerSetConversion[] = {
    {"Name", kString | STRUCTPARAM, offsetof(PowerSetConversion, pchName), 0, nullptr, 0},
    {"Conversions", kStringArray | STRUCTPARAM, offsetof(PowerSetConversion, ppchConversions), 0,
     nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParsePowerSetConversions[] = {
    {"PowerSet", kStructList, offsetof(PowerSetConversions, ppConversions),
     sizeof(PowerSetConversion), ParsePowerSetConversion, 0},
    {},
};

PowerSetConversions g_PowerSetConversions;

// Can be run again on the same set: the old index is destroyed and a new one filled from the
// record list. The index stores pointers to the records and does not own them, so it must be
// rebuilt or destroyed whenever the records go.
bool powerSetConversions_BuildIndex(PowerSetConversions* set) {
    if (!set) return false;
    stashTableDestroy(set->haByName);
    const int n = eaSize(&set->ppConversions);
    // One and a half slots per record, rounded up, to leave the table some slack: 3 records ask
    // for (9 + 1) / 2 = 5.
    set->haByName = stashTableCreateWithStringKeys((n * 3 + 1) / 2, 0, __FILE__, __LINE__);
    bool ok = true;
    for (PowerSetConversion* record : std::span(set->ppConversions, size_t(n))) {
        // A record without a name stays in the list but cannot be found by name.
        if (!record || !record->pchName) continue;
        // The final false asks the table not to overwrite, which is what keeps the first record of
        // a repeated name. The loop goes on, so later duplicates are reported too.
        if (!stashAddPointer(set->haByName, record->pchName, record, false)) {
            ErrorFilenamef(kPowerSetConversionPath, "Duplicate power set conversion %s",
                           record->pchName);
            ok = false;
        }
    }
    return ok;
}

// A null name, a set not yet loaded and an unknown name all give null. The record belongs to the
// global set, so the pointer is good until the next clear or load.
const PowerSetConversion* powerSetConversion_Find(const char* name) {
    void* record = nullptr;
    if (name && g_PowerSetConversions.haByName)
        stashFindPointer(g_PowerSetConversions.haByName, name, &record);
    return static_cast<const PowerSetConversion*>(record);
}

void powerSetConversions_Clear(PowerSetConversions* set) {
    if (!set) return;
    // The index has no row in the parse table, so the struct clear does not know how to release it
    // and would just zero the handle. It has to be destroyed before that.
    stashTableDestroy(set->haByName);
    set->haByName = nullptr;
    StructClearAndZero(ParsePowerSetConversions, set, sizeof *set);
}

bool load_PowersetConversion() {
    powerSetConversions_Clear(&g_PowerSetConversions);
    // Private: the index lives in this process's heap.
    return loadShared(kPowerSetConversionPath, PARSER_SERVERBIN | PARSER_NOSHAREDMEMORY,
                      ParsePowerSetConversions, &g_PowerSetConversions,
                      sizeof g_PowerSetConversions, nullptr,
                      [](const ParseTableRow*, void* root, bool) {
                          // A duplicate name makes this step return false to the loader, although
                          // the index is complete for the other names.
                          return powerSetConversions_BuildIndex(
                              static_cast<PowerSetConversions*>(root));
                      });
}

// ---- Auction fees ----

const ParseTableRow ParseAuctionConfig[] = {
    {"SellFeePercent", TOK_F32, offsetof(AuctionConfig, fSellFeePercent), 0, nullptr, 0},
    {"BuyFeePercent", TOK_F32, offsetof(AuctionConfig, fBuyFeePercent), 0, nullptr, 0},
    {"MinFee", TOK_INT, offsetof(AuctionConfig, iMinFee), 0, nullptr, 0},
    {},
};

AuctionConfig g_AuctionConfig;

bool load_AuctionConfig() {
    // Plain assignment is enough here: the struct holds three numbers and owns no memory.
    g_AuctionConfig = AuctionConfig{};
    return loadShared(kAuctionConfigPath, 0, ParseAuctionConfig, &g_AuctionConfig,
                      sizeof g_AuctionConfig, nullptr, nullptr);
}

// ---- Costume weapon stances ----

namespace {

// Lets the file give a stance as a word: "Weapon <name> Katana" stores 1152 in iStance.
const StaticDefine kStances[] = {
    staticDefineIntRows(),
    staticDefineInt("None", 0),          staticDefineInt("LeftHand", 128),
    staticDefineInt("RightHand", 32),    staticDefineInt("DualHand", 512),
    staticDefineInt("Katana", 1152),     staticDefineInt("Rifle", 2304),
    staticDefineInt("EpicRight", 64),    staticDefineInt("DualHandLarge", 4096),
    staticDefineInt("Shield", 16),       staticDefineEnd(),
};

}  // namespace

// The two parameters are taken by position from the line, so their row order is the file's word
// order. The newline row ends the record.
const ParseTableRow ParseCostumeWeaponStance[] = {
    {"Name", kString | STRUCTPARAM, offsetof(CostumeWeaponStance, pchName), 0, nullptr, 0},
    {"Stance", TOK_INT | STRUCTPARAM, offsetof(CostumeWeaponStance, iStance), 0, kStances, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCostumeWeaponStances[] = {
    {"Weapon", kStructList, offsetof(CostumeWeaponStances, ppStances), sizeof(CostumeWeaponStance),
     ParseCostumeWeaponStance, 0},
    {},
};

CostumeWeaponStances g_CostumeWeaponStances;

bool load_CostumeWeaponStances() {
    // The old records are released while the struct still points to them. Assigning the empty
    // struct first would lose the list.
    StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
    g_CostumeWeaponStances = CostumeWeaponStances{};
    return ParserLoadFiles(nullptr, kCostumeWeaponStancesPath, kCostumeWeaponStancesBin, 0,
                           ParseCostumeWeaponStances, &g_CostumeWeaponStances, nullptr, nullptr,
                           nullptr);
}

// ---- Loaders of sets held elsewhere ----

bool load_DimReturns() {
    // Reloading starts from an empty list, so curves from an earlier load cannot mix with the new
    // ones.
    StructClearAndZero(ParseDimReturnList, &g_DimReturnList, sizeof g_DimReturnList);
    return loadShared(kDimReturnsPath, 0, ParseDimReturnList, &g_DimReturnList,
                      sizeof g_DimReturnList, g_PowerDefines,
                      [](const ParseTableRow*, void* root, bool) {
                          // Works on the root the loader passes in, not on the global by name, and
                          // reports success whatever the curves hold.
                          dimreturns_ComputeBasesOf(static_cast<DimReturnList*>(root));
                          return true;
                      });
}

bool load_Salvage() {
    // Done through salvage's own clear rather than StructClearAndZero, because the dictionary also
    // carries indexes built after parsing.
    salvage_Clear(&g_SalvageDefs);
    // Private: the indexes the final step builds live in this process's heap.
    return loadShared(kSalvagePath, PARSER_NOSHAREDMEMORY, salvage_ParseTable(), &g_SalvageDefs,
                      sizeof g_SalvageDefs, nullptr, [](const ParseTableRow*, void* root, bool) {
                          return salvage_FinalizeDefs(static_cast<SalvageDict*>(root), false);
                      });
}

namespace {

// Either one is enough, so a set whose text file is absent still loads from its cache. For
// "defs/Invention/Proficiencies.proficiency" the cache looked for is "Proficiencies.bin".
bool present(const char* path) {
    return fileExists(makeBinName(path)) || fileExists(path);
}

}  // namespace

// The id map is a member of the dictionary and is loaded first. The two presence tests are
// separate, so a missing map does not hold back the proficiencies. Load results are dropped, and a
// caller learns of a failure through the reports alone.
void load_Proficiencies() {
    if (present(kProficiencyIdMapFile)) {
        // Cleared inside the test: when neither cache nor file exists, a map already in memory
        // stays.
        dbidmap_Clear(&g_ProficiencyDict.idMap);
        loadShared(kProficiencyIdMapFile, PARSER_NOSHAREDMEMORY, ParseDbIdMap,
                   &g_ProficiencyDict.idMap, sizeof g_ProficiencyDict.idMap, nullptr,
                   [](const ParseTableRow*, void* root, bool) {
                       return dbidmap_BuildHashes(static_cast<DbIdMap*>(root), false);
                   });
    }
    if (present(kProficienciesPath)) {
        loadShared(kProficienciesPath, PARSER_NOSHAREDMEMORY, proficiency_GetParseTable(),
                   &g_ProficiencyDict, sizeof g_ProficiencyDict, nullptr,
                   [](const ParseTableRow*, void* root, bool) {
                       return proficiency_AfterLoad(static_cast<ProficiencyDict*>(root), false);
                   });
    }
}
