// The proficiency records, their table and look-ups.
#include "character/proficiency.h"

#include <cstddef>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;

// Some numbers have two spellings: "Tech" and "Technology" both load as 0, "Mutation" and "Mutant"
// both as 2.
const StaticDefine kOrigins[] = {
    staticDefineIntRows(),          staticDefineInt("Tech", 0),     staticDefineInt("Technology", 0),
    staticDefineInt("Science", 1),  staticDefineInt("Mutation", 2), staticDefineInt("Mutant", 2),
    staticDefineInt("Magic", 3),    staticDefineInt("Natural", 4),  staticDefineEnd(),
};

const StaticDefine kRarities[] = {
    staticDefineIntRows(),         staticDefineInt("Ubiquitous", 0), staticDefineInt("Common", 1),
    staticDefineInt("Uncommon", 2), staticDefineInt("Rare", 3),      staticDefineInt("Unique", 4),
    staticDefineEnd(),
};

// Only the record list has a row, so parsing and StructClearFields leave index and idMap alone;
// proficiency_AfterLoad fills those two and proficiency_Clear empties them itself.
const ParseTableRow kProficiencyList[] = {
    {"Proficiency", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY,
     offsetof(ProficiencyDict, ppProficiencies), sizeof(Proficiency), ParseProficiency, 0},
    {},
};

// The cast holds only while id and pchName stay the first two members of Proficiency, in the order
// of ItemDefHeader.
ItemDefHeader** asHeaders(Proficiency** list) {
    // Every record begins with its id and its name, as item definitions do.
    return reinterpret_cast<ItemDefHeader**>(list);
}

}  // namespace

const ParseTableRow ParseProficiency[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(Proficiency, pchName), 0, nullptr, 0},
    {"DisplayName", kString | STRUCTPARAM, offsetof(Proficiency, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString | STRUCTPARAM, offsetof(Proficiency, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString | STRUCTPARAM, offsetof(Proficiency, pchDisplayShortHelp), 0,
     nullptr, 0},
    {"Icon", kString | STRUCTPARAM, offsetof(Proficiency, pchIcon), 0, nullptr, 0},
    {"Origin", TOK_INT | STRUCTPARAM, offsetof(Proficiency, iOrigin), 0, kOrigins, 0},
    {"Rarity", TOK_INT | STRUCTPARAM, offsetof(Proficiency, iRarity), 0, kRarities, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

ProficiencyDict g_ProficiencyDict;

const Proficiency* proficiency_FindByName(const char* name) {
    return reinterpret_cast<const Proficiency*>(itemDict_Find(&g_ProficiencyDict.index, name));
}

bool proficiency_IsValidIndex(int index) {
    // An index is a position in load order, not the record's id. With 3 records loaded, 0 to 2 are
    // valid and 3 is not.
    return index >= 0 && index < eaSize(&g_ProficiencyDict.ppProficiencies);
}

const Proficiency* proficiency_Get(int index) {
    return proficiency_IsValidIndex(index) ? g_ProficiencyDict.ppProficiencies[index] : nullptr;
}

const DbIdMap* proficiency_GetIdMap() {
    return &g_ProficiencyDict.idMap;
}

const char* proficiency_IdMapFileName() {
    return kProficiencyIdMapFile;
}

const ParseTableRow* proficiency_GetParseTable() {
    return kProficiencyList;
}

bool proficiency_AfterLoad(ProficiencyDict* dict, bool reload) {
    if (!dict) return false;
    if (!dict->idMap.ppItems || reload) dbidmap_Load(&dict->idMap, kProficiencyIdMapFile, false);
    // The index shares the record list instead of copying it, and the builder takes both this
    // pointer and the loaded id map, so the map, the list and the build must stay in this order.
    dict->index.ppDefs = asHeaders(dict->ppProficiencies);
    itemDict_BuildIndex(&dict->index, &dict->idMap, false);
    return true;
}

void proficiency_Clear(ProficiencyDict* dict) {
    if (!dict) return;
    // The index goes first because it points into the records that StructClearFields clears.
    // Resetting it to ItemDict{} also drops its alias of the list, so a later look-up cannot reach
    // the old records.
    itemDict_Clear(&dict->index);
    dict->index = ItemDict{};
    dbidmap_Clear(&dict->idMap);
    StructClearFields(kProficiencyList, dict);
    dict->ppProficiencies = nullptr;
}
