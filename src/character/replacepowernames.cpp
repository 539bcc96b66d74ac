// The replacement-name file, its two indexes and the stand-in definition.
#include "character/replacepowernames.h"

#include <cstddef>

#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr char kPath[] = "defs/replacepowernames.def";
constexpr char kBin[] = "replacepowernames.bin";

// The table is created even for an empty list, which is how load_ReplacePowerNames knows that it
// has run when the file is missing. Entries lacking either name are skipped. The stored value is
// the record's own pchNew pointer, so the records must outlive the index.
void indexList(StashTable* index, ReplacePowerName* const* list) {
    if (!*index)
        *index = stashTableCreateWithStringKeys(kReplaceNamesIndexSize, 0, __FILE__, __LINE__);
    for (int i = 0; i < eaSize(&list); ++i) {
        const ReplacePowerName* entry = list[i];
        if (entry && entry->pchOld && entry->pchNew)
            stashAddPointer(*index, entry->pchOld, const_cast<char*>(entry->pchNew), true);
    }
}

const char* find(StashTable index, const char* oldName) {
    if (!index || !oldName) return nullptr;
    char* found = nullptr;
    return stashFindPointer(index, oldName, &found) ? found : nullptr;
}

}  // namespace

const ParseTableRow ParseReplacePowerName[] = {
    {"Old", kString, offsetof(ReplacePowerName, pchOld), 0, nullptr, 0},
    {"New", kString, offsetof(ReplacePowerName, pchNew), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Both keywords use the same record layout; the keyword alone decides which list a record joins.
const ParseTableRow ParseReplacePowerNames[] = {
    {"PowerSet", kStructList, offsetof(ReplacePowerNames, ppPowerSets), sizeof(ReplacePowerName),
     ParseReplacePowerName, 0},
    {"Power", kStructList, offsetof(ReplacePowerNames, ppPowers), sizeof(ReplacePowerName),
     ParseReplacePowerName, 0},
    {},
};

ReplacePowerNames g_ReplacePowerNames;

void load_ReplacePowerNames() {
    if (g_ReplacePowerNames.haPowerSets || g_ReplacePowerNames.haPowers) return;
    ParserLoadFiles(nullptr, kPath, kBin, PARSER_QUIET, ParseReplacePowerNames,
                    &g_ReplacePowerNames, nullptr, nullptr, nullptr);
    replacePowerNames_Index(&g_ReplacePowerNames);
}

void replacePowerNames_Index(ReplacePowerNames* names) {
    if (!names) return;
    indexList(&names->haPowerSets, names->ppPowerSets);
    indexList(&names->haPowers, names->ppPowers);
}

void replacePowerNames_Clear(ReplacePowerNames* names) {
    if (!names) return;
    // The tables go first because their values point into the records cleared below. The handles
    // have no row in the parse table, so they are set to null by hand; this also lets
    // load_ReplacePowerNames run again.
    stashTableDestroy(names->haPowerSets);
    stashTableDestroy(names->haPowers);
    names->haPowerSets = names->haPowers = nullptr;
    StructClearFields(ParseReplacePowerNames, names);
}

const char* replacePowerNames_FindSet(const char* oldName) {
    return find(g_ReplacePowerNames.haPowerSets, oldName);
}

const char* replacePowerNames_FindPower(const char* oldName) {
    return find(g_ReplacePowerNames.haPowers, oldName);
}

const BasePower* basePower_Replacement(const BasePower* power) {
    const BasePowerSet* set = power ? power->psetParent : nullptr;
    const PowerCategory* category = set ? set->pcatParent : nullptr;
    if (!power || !power->pchName || !set || !set->pchName || !category) return power;
    // Names are looked up without their category, so one entry applies in every category, and only
    // one step is followed: with A to B and B to C listed, A becomes B.
    const char* newSet = replacePowerNames_FindSet(set->pchName);
    const char* newPower = replacePowerNames_FindPower(power->pchName);
    // Both names need an entry. If only the set is listed, the old definition is returned as it
    // is; for a power that kept its name, an entry with equal Old and New satisfies the test.
    if (!newSet || !newPower) return power;
    return powerdict_GetBasePowerByName(&g_PowerDictionary, category->pchName, newSet, newPower,
                                        true);
}
