// The class records' parse tables, their loading and post-load steps, and the look-ups.
#include "character/classes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "character/attribtable.h"
#include "character/defnames.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Turns class definitions into CharacterClass records and answers look-ups on them. load_ClassDefs
// gives the loader the parse tables and two callbacks: classes_PostLoad fills defaults, resolves
// categories and converts the per-level max tables into flat arrays, and classes_IndexNamedTables
// builds a name index for each class. Categories are looked up in g_PowerDictionary, so that
// dictionary has to be filled before the post-load step runs. The look-ups at the end work on the
// finished records, hold levels within the available range and compare names without regard to
// case.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
// A plain memory block rather than a list of structs; its length in bytes is kept in a separate
// member, which the row has to point at.
constexpr uint32_t kLevelArray = TOK_POINTER_X | INDIRECT;

}  // namespace

const ParseTableRow ParseClassNamedTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(ClassNamedTable, pchName), 0, nullptr, 0},
    {"Values", TOK_F32 | EARRAY, offsetof(ClassNamedTable, pfValues), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define VTR_CLASS_ATTRIBS(keyword, field)                                                   \
    {keyword, kStructList, offsetof(CharacterClass, field),                                \
     sizeof(CharacterAttributes), ParseCharacterAttributes, 0}
// Selects one element of the ppattrTable array by offset: which = 2 lands two pointers past its
// start, on the StrengthMaxTable list.
#define VTR_CLASS_TABLES(keyword, which)                                                    \
    {keyword, kStructList, uint32_t(offsetof(CharacterClass, ppattrTable) +                \
                                    size_t(which) * sizeof(CharacterAttribTable**)),       \
     sizeof(CharacterAttribTable), ParseCharacterAttribTable, 0}
// The fourth column is not a size but the offset of the matching aiLevelBytes element. Pointer and
// byte count therefore belong together, and code that replaces an array must update its count as
// well.
#define VTR_CLASS_LEVELS(keyword, which)                                                    \
    {keyword, kLevelArray,                                                                 \
     uint32_t(offsetof(CharacterClass, ppattrLevel) +                                      \
              size_t(which) * sizeof(CharacterAttributes*)),                               \
     intptr_t(offsetof(CharacterClass, aiLevelBytes) + size_t(which) * sizeof(int32_t)),   \
     nullptr, 0}

// The rows with underscored names hold results of the post-load step, which lets a binary cache
// carry the converted arrays. ConnectHPAndIntegrity is a second keyword for the member
// ConnectHPAndStatus writes. The nameless stash table row stands for the index that
// classes_IndexNamedTables builds. Keyword spellings are part of the file format and have to agree
// with the definitions.
const ParseTableRow ParseCharacterClass[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(CharacterClass, pchName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(CharacterClass, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(CharacterClass, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(CharacterClass, pchDisplayShortHelp), 0, nullptr, 0},
    {"Icon", kString, offsetof(CharacterClass, pchIcon), 0, nullptr, 0},
    {"AllowedOrigins", kStringList, offsetof(CharacterClass, ppchAllowedOrigins), 0, nullptr, 0},
    {"SpecialRestrictions", kStringList, offsetof(CharacterClass, ppchSpecialRestrictions), 0,
     nullptr, 0},
    {"ReductionClass", kString, offsetof(CharacterClass, pchReductionClass), 0, nullptr, 0},
    {"ReduceAsArchvillain", TOK_BOOLFLAG, offsetof(CharacterClass, bReduceAsArchvillain), 0,
     nullptr, 0},
    {"LevelUpRespecs", TOK_INT | EARRAY, offsetof(CharacterClass, piLevelUpRespecs), 0, nullptr,
     0},
    {"ConnectHPAndStatus", TOK_BOOL, offsetof(CharacterClass, bConnectHPAndStatus), 0, ParseBool,
     0},
    {"ConnectHPAndIntegrity", TOK_BOOL | REDUNDANTNAME,
     offsetof(CharacterClass, bConnectHPAndStatus), 0, ParseBool, 0},
    {"DefiantHitPointsAttrib", TOK_INT, offsetof(CharacterClass, iDefiantHitPointsAttrib), 0,
     ParsePowerDefines, 0},
    {"DefiantScale", TOK_F32, offsetof(CharacterClass, fDefiantScale), 1, nullptr, 0},
    VTR_CLASS_ATTRIBS("AttribBase", ppattrBase),
    VTR_CLASS_ATTRIBS("AttribMin", ppattrMin),
    VTR_CLASS_ATTRIBS("StrengthMin", ppattrStrengthMin),
    VTR_CLASS_ATTRIBS("ResistanceMin", ppattrResistanceMin),
    {"_NumLevels_", TOK_INT, offsetof(CharacterClass, iNumLevels), 0, nullptr, 0},
    VTR_CLASS_LEVELS("_FinalAttrMax_", kClassLevel_AttrMax),
    VTR_CLASS_LEVELS("_FinalAttrMaxMax_", kClassLevel_AttrMaxMax),
    VTR_CLASS_LEVELS("_FinalAttrStrengthMax_", kClassLevel_StrengthMax),
    VTR_CLASS_LEVELS("_FinalAttrResistanceMax_", kClassLevel_ResistanceMax),
    VTR_CLASS_ATTRIBS("AtrribDiminStrIn", ppattrDiminStrIn),
    VTR_CLASS_ATTRIBS("AtrribDiminStrOut", ppattrDiminStrOut),
    VTR_CLASS_ATTRIBS("AtrribDiminCurIn", ppattrDiminCurIn),
    VTR_CLASS_ATTRIBS("AtrribDiminCurOut", ppattrDiminCurOut),
    VTR_CLASS_ATTRIBS("AtrribDiminResIn", ppattrDiminResIn),
    VTR_CLASS_ATTRIBS("AtrribDiminResOut", ppattrDiminResOut),
    {"ModTable", kStructList, offsetof(CharacterClass, ppNamedTables), sizeof(ClassNamedTable),
     ParseClassNamedTable, 0},
    {"", TOK_STASHTABLE_X, offsetof(CharacterClass, haNamedTables), 0, nullptr, 0},
    {"PrimaryCategory", kString,
     offsetof(CharacterClass, pchCategory) + kClassCategory_Primary * sizeof(const char*), 0,
     nullptr, 0},
    {"SecondaryCategory", kString,
     offsetof(CharacterClass, pchCategory) + kClassCategory_Secondary * sizeof(const char*), 0,
     nullptr, 0},
    {"PowerPoolCategory", kString,
     offsetof(CharacterClass, pchCategory) + kClassCategory_Pool * sizeof(const char*), 0,
     nullptr, 0},
    {"EpicPoolCategory", kString,
     offsetof(CharacterClass, pchCategory) + kClassCategory_Epic * sizeof(const char*), 0,
     nullptr, 0},
    VTR_CLASS_TABLES("AttribMaxTable", kClassLevel_AttrMax),
    VTR_CLASS_TABLES("AttribMaxMaxTable", kClassLevel_AttrMaxMax),
    VTR_CLASS_TABLES("StrengthMaxTable", kClassLevel_StrengthMax),
    VTR_CLASS_TABLES("ResistanceMaxTable", kClassLevel_ResistanceMax),
    {"_FinalAttrSize_", TOK_INT, offsetof(CharacterClass, iLevelArrayBytes), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#undef VTR_CLASS_ATTRIBS
#undef VTR_CLASS_TABLES
#undef VTR_CLASS_LEVELS

const ParseTableRow ParseCharacterClasses[] = {
    {"Class", kStructList, offsetof(CharacterClasses, ppClasses), sizeof(CharacterClass),
     ParseCharacterClass, 0},
    {},
};

CharacterClasses g_CharacterClasses;
CharacterClasses g_VillainClasses;

namespace {

constexpr float kResistanceMinDefault = -100.0f;
// Indexed by ClassCategory. Primary and secondary have no fallback, so an unresolved one stays
// null.
constexpr const char* kFallbackCategory[kClassCategory_Count] = {nullptr, nullptr, "Pool", "Epic"};
constexpr int kLevelArrayAll = kClassLevel_Count;

// Treats the record as a flat run of kAttribCount floats beginning at fDamageType, which relies on
// the attributes lying there without gaps. Gives null if the allocation fails.
CharacterAttributes* newAttributes(float value) {
    auto* attribs = static_cast<CharacterAttributes*>(std::calloc(1, sizeof(CharacterAttributes)));
    if (attribs) std::fill_n(&attribs->fDamageType[0], kAttribCount, value);
    return attribs;
}

// Resets the pointers, byte sizes and level count together, so the level look-ups see a class
// without levels rather than a stale count over freed memory. It also works on a class that never
// had arrays, since freeing null does nothing.
void freeLevelArrays(CharacterClass* cls) {
    for (int which = 0; which < kLevelArrayAll; ++which) {
        std::free(cls->ppattrLevel[which]);
        cls->ppattrLevel[which] = nullptr;
        cls->aiLevelBytes[which] = 0;
    }
    cls->iNumLevels = 0;
    cls->iLevelArrayBytes = 0;
}

void freeMaxTables(CharacterClass* cls) {
    // Bound by reference so that eaDestroy acts on the class's own member and not on a copy of the
    // pointer.
    for (CharacterAttribTable**& tables : cls->ppattrTable) {
        for (int i = 0; i < eaSize(&tables); ++i) {
            // What the fields own is released before the record itself, because the pointers to it
            // are lost with the record.
            StructClearFields(ParseCharacterAttribTable, tables[i]);
            std::free(tables[i]);
        }
        eaDestroy(&tables);
    }
}

// A set read back from a cache made after conversion carries the arrays and no tables: they
// stand when every array holds exactly the level count's records.
bool convertedArraysAgree(const CharacterClass* cls) {
    if (cls->iNumLevels < 1) return false;
    // Computed in 64 bits so that a huge level count read from a cache cannot wrap into a matching
    // size. With 50 levels of 460 bytes, the total and all four array sizes must be 23000.
    const int64_t bytes = int64_t(cls->iNumLevels) * int64_t(sizeof(CharacterAttributes));
    if (bytes != cls->iLevelArrayBytes) return false;
    for (int which = 0; which < kLevelArrayAll; ++which) {
        if (!cls->ppattrLevel[which] || cls->aiLevelBytes[which] != bytes) return false;
    }
    return true;
}

// The number of HitPoints values in the first AttribMaxMaxTable decides the level count for all
// four arrays. 50 values there give 50 records per array, whatever the other tables hold.
void buildLevelArrays(CharacterClass* cls) {
    CharacterAttribTable* const* maxMax = cls->ppattrTable[kClassLevel_AttrMaxMax];
    // Dividing the byte offset by the size of a float gives the attribute's index in the record,
    // which attribTable_PositionOf turns into its place in ppValues.
    const float* hitPoints =
        eaSize(&maxMax) ? maxMax[0]->ppValues[attribTable_PositionOf(
                              offsetof(CharacterAttributes, fHitPoints) / sizeof(float))]
                        : nullptr;
    const int levels = eaSize(&hitPoints);
    // No table and a table without HitPoints values both arrive here with 0 levels. That is normal
    // for a set read from a converted cache, so arrays that agree are kept and the error is raised
    // only for the rest.
    if (levels < 1) {
        if (!convertedArraysAgree(cls)) {
            freeLevelArrays(cls);
            Errorf("Class %s has no levels: its AttribMaxMaxTable gives no HitPoints\n",
                   cls->pchName ? cls->pchName : "(null)");
        }
        return;
    }
    // Arrays from an earlier pass must go before the pointers are overwritten; the call also
    // zeroes the count and size, so both are set after it.
    freeLevelArrays(cls);
    cls->iNumLevels = levels;
    cls->iLevelArrayBytes = int32_t(levels * int(sizeof(CharacterAttributes)));
    for (int which = 0; which < kLevelArrayAll; ++which) {
        cls->ppattrLevel[which] = attribTable_ToLevelArray(levels, cls->ppattrTable[which]);
        // An array that could not be built is recorded with 0 bytes, keeping size and pointer in
        // step; class_LevelRecord then gives null for it while the other arrays stay usable.
        cls->aiLevelBytes[which] = cls->ppattrLevel[which] ? cls->iLevelArrayBytes : 0;
    }
}

// The order of the last two steps matters: buildLevelArrays reads the max tables that
// freeMaxTables then releases. The default minimums are added only where the definition gave no
// record, so a second pass adds no duplicates.
void postLoadClass(CharacterClass* cls) {
    if (!eaSize(&cls->ppattrStrengthMin)) eaPush(&cls->ppattrStrengthMin, newAttributes(0.0f));
    if (!eaSize(&cls->ppattrResistanceMin))
        eaPush(&cls->ppattrResistanceMin, newAttributes(kResistanceMinDefault));
    for (int which = 0; which < kClassCategory_Count; ++which) {
        cls->pcat[which] = nullptr;
        const char* name = cls->pchCategory[which];
        if (name) cls->pcat[which] = powerdict_GetCategoryByName(&g_PowerDictionary, name, true);
        // The fallback covers both a missing name and a name the dictionary does not know. A class
        // with no PowerPoolCategory, or an unknown one, gets "Pool".
        if (!cls->pcat[which] && kFallbackCategory[which])
            cls->pcat[which] =
                powerdict_GetCategoryByName(&g_PowerDictionary, kFallbackCategory[which], true);
    }
    buildLevelArrays(cls);
    freeMaxTables(cls);
}

// A null result covers a missing index, a null name and an unknown name alike; the caller reports
// them in the same way.
const ClassNamedTable* findNamedTable(const CharacterClass* cls, const char* name) {
    if (!cls->haNamedTables || !name) return nullptr;
    ClassNamedTable* table = nullptr;
    return stashFindPointer(cls->haNamedTables, name, &table) ? table : nullptr;
}

}  // namespace

// Fails only for a null set. A class left without levels is reported along the way but does not
// fail the load, and null entries are skipped.
bool classes_PostLoad(const ParseTableRow*, void* set) {
    auto* classes = static_cast<CharacterClasses*>(set);
    if (!classes) return false;
    for (int i = eaSize(&classes->ppClasses) - 1; i >= 0; --i) {
        if (classes->ppClasses[i]) postLoadClass(classes->ppClasses[i]);
    }
    return true;
}

bool classes_IndexNamedTables(const ParseTableRow*, void* set, bool inSharedMemory) {
    auto* classes = static_cast<CharacterClasses*>(set);
    if (!classes) return false;
    bool ok = true;
    for (int i = 0; i < eaSize(&classes->ppClasses); ++i) {
        CharacterClass* cls = classes->ppClasses[i];
        if (!cls) continue;
        // A private index from an earlier pass goes; a published one belongs to its block.
        if (!inSharedMemory) stashTableDestroy(cls->haNamedTables);
        const int count = eaSize(&cls->ppNamedTables);
        // Sized at one and a half times the number of tables, rounded up, to leave spare room: 5
        // tables ask for (15 + 1) / 2 = 8 entries.
        cls->haNamedTables =
            stashTableCreate((count * 3 + 1) / 2, inSharedMemory ? kStashCreateSharedMemory : 0,
                             kStashKeyString, 0, __FILE__, __LINE__);
        for (int t = 0; t < count; ++t) {
            ClassNamedTable* table = cls->ppNamedTables[t];
            // A table without a name cannot be looked up, so it is left out of the index without
            // failing the step.
            if (!table || !table->pchName) continue;
            // The last argument refuses to overwrite an existing key. A duplicate marks the step
            // as failed, but the loop goes on, so the remaining names and classes are still
            // indexed.
            if (!stashAddPointer(cls->haNamedTables, table->pchName, table, false)) ok = false;
        }
    }
    return ok;
}

bool load_ClassDefs(const char* path, CharacterClasses* set) {
    if (!path || !set) return false;
    char binName[kDefBinNameSize];
    // The cache name is held in a local buffer, cut to kDefBinNameSize if longer, because it is
    // used twice: as the cache file's name and as the source of the shared block's name.
    std::snprintf(binName, sizeof binName, "%s", makeBinName(path));
    return ParserLoadFilesShared(binName, set, makeSharedName(binName), nullptr, path, 0,
                                 ParseCharacterClasses, sizeof *set, g_PowerDefines, nullptr,
                                 classes_PostLoad, classes_IndexNamedTables);
}

// Because the search runs backwards, the later of two classes with the same name wins. A null list
// is reported like a miss.
const CharacterClass* classes_GetPtrFromName(const CharacterClasses* list, const char* name) {
    if (name && list) {
        for (int i = eaSize(&list->ppClasses) - 1; i >= 0; --i) {
            const CharacterClass* cls = list->ppClasses[i];
            if (cls && cls->pchName && nocase::equal(cls->pchName, name)) return cls;
        }
    }
    Errorf("Class name not found: <%s>\n", name ? name : "(null)");
    return nullptr;
}

// A null class counts as a missing table and is reported, whereas an existing table with no values
// gives 1 silently. The level is a zero-based index: with 50 values, level 60 reads entry 49 and
// level -3 reads entry 0.
float class_GetNamedTableValue(const CharacterClass* cls, const char* tableName, int level) {
    const ClassNamedTable* table = cls ? findNamedTable(cls, tableName) : nullptr;
    if (!table) {
        Errorf("Unable to find table %s\n", tableName ? tableName : "(null)");
        return 1.0f;
    }
    const int count = eaSize(&table->pfValues);
    if (!count) return 1.0f;
    return table->pfValues[std::clamp(level, 0, count - 1)];
}

bool class_MatchesName(const CharacterClass* cls, const char* word) {
    if (!cls || !word) return false;
    for (int i = eaSize(&cls->ppchSpecialRestrictions) - 1; i >= 0; --i) {
        const char* entry = cls->ppchSpecialRestrictions[i];
        if (entry && nocase::equal(entry, word)) return true;
    }
    return false;
}

// An empty AllowedOrigins list allows no origin at all.
bool class_AllowsOrigin(const CharacterClass* cls, const CharacterOrigin* origin) {
    if (!cls || !origin || !origin->pchName) return false;
    for (int i = 0; i < eaSize(&cls->ppchAllowedOrigins); ++i) {
        const char* entry = cls->ppchAllowedOrigins[i];
        if (!entry) continue;
        if (nocase::equal(entry, origin->pchName)) return true;
        // The alias works in one direction: an entry "SkillType00" admits the origin "Science",
        // but an entry "Science" does not admit an origin named "SkillType00".
        if (nocase::equal(entry, "SkillType00") && nocase::equal(origin->pchName, "Science"))
            return true;
    }
    return false;
}

// The 0 returned for a class without levels is not a usable index, so a caller that reads an array
// must check the level count itself, as class_LevelRecord does.
int class_ClampLevel(const CharacterClass* cls, int level) {
    if (!cls || cls->iNumLevels < 1) return 0;
    return std::clamp(level, 0, cls->iNumLevels - 1);
}

// The pointer leads into the class's own array and is valid only until the arrays are freed or
// rebuilt. With 50 levels, asking for level 50 gives the last record, index 49.
const CharacterAttributes* class_LevelRecord(const CharacterClass* cls, ClassLevelArray which,
                                             int level) {
    if (!cls || cls->iNumLevels < 1 || which < 0 || which >= kClassLevel_Count) return nullptr;
    const CharacterAttributes* records = cls->ppattrLevel[which];
    return records ? &records[class_ClampLevel(cls, level)] : nullptr;
}
