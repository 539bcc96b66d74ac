// Player-made villain groups: file records, lookups over the group list and name checks.
#include "costume/customvillaingroup.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "costume/costume.h"
#include "costume/pcccritter.h"
#include "system/sysinfo.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

// Turns villain groups into file text and back, and answers questions about the shared list of
// loaded groups. Reading, writing and freeing go through the same parse table, so a field the
// table lacks is neither saved nor freed by it. The lookups walk the list in order, compare
// without regard to case and return the first match. A group made by reading text stands outside
// the list and belongs to the caller.
CustomVillainGroup** g_CustomVillainGroups;

namespace {
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
}  // namespace

const ParseTableRow ParseExistingVillain[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"LevelIdx", TOK_INT, offsetof(ExistingVillain, levelIdx), 0, nullptr, 0},
    {"CostumeIdx", kText, offsetof(ExistingVillain, costumeIdx), 0, nullptr, 0},
    {"Name", kText, offsetof(ExistingVillain, name), 0, nullptr, 0},
    {"Set", TOK_INT, offsetof(ExistingVillain, set), 0, nullptr, 0},
    {"DisplayName", kText, offsetof(ExistingVillain, displayName), 0, nullptr, 0},
    {"Description", kText, offsetof(ExistingVillain, description), 0, nullptr, 0},
    {"Costume", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(ExistingVillain, costume), sizeof(CustomNPCCostume),
     ParseCustomNPCCostume, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The members reAdd, badCritters and badVillains have no row here: they start at zero from calloc
// and are lost when a group is written out.
const ParseTableRow ParseCustomVillainGroup[] = {
    {"DisplayName", kText, offsetof(CustomVillainGroup, displayName), 0, nullptr, 0},
    {"ExistingVillains", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CustomVillainGroup, existingVillains),
     sizeof(ExistingVillain), ParseExistingVillain, 0},
    {"DontAutoSpawnEV", kText | EARRAY, offsetof(CustomVillainGroup, dontAutoSpawnEV), 0, nullptr, 0},
    {"CustomVillains", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CustomVillainGroup, customVillains),
     sizeof(PCC_Critter), ParsePCC_CritterBlock, 0},
    {"DontAutoSpawnPCC", kText | EARRAY, offsetof(CustomVillainGroup, dontAutoSpawnPCC), 0, nullptr, 0},
    {"SourceFile", TOK_CURRENTFILE_X | INDIRECT, offsetof(CustomVillainGroup, sourceFile), 0, nullptr, 0},
    {},
};

CustomVillainGroup* cvg_ReadText(const char* text) {
    auto* group = static_cast<CustomVillainGroup*>(calloc(1, sizeof(CustomVillainGroup)));
    StructInitFields(sizeof(CustomVillainGroup), group, ParseCustomVillainGroup);
    // Null text and failed parsing end alike: the part-filled record is freed and the caller gets
    // null.
    if (!text || !ParserReadText(text, ParseCustomVillainGroup, group)) {
        cvg_Destroy(group);
        return nullptr;
    }
    return group;
}

std::string cvg_WriteText(const CustomVillainGroup* group) {
    // The writer allocates the text through this pointer, so it is copied into the returned string
    // before it is freed.
    char* text = nullptr;
    ParserWriteTextString(&text, ParseCustomVillainGroup, group);
    std::string out = text ? text : "";
    estrDestroy(&text);
    return out;
}

void cvg_Destroy(CustomVillainGroup* group) {
    if (!group) return;
    // StructDestroy knows the fields in the table and no others, so these two index arrays must be
    // freed by hand first.
    eaiDestroy(&group->badCritters);
    eaiDestroy(&group->badVillains);
    StructDestroy(ParseCustomVillainGroup, group);
}

namespace {
std::string& groupDir() {
    // The lambda runs on the first call. Returning a reference lets the test setter replace the
    // stored string, which also ends the validity of a pointer obtained earlier from cvg_GetDir.
    static std::string dir = [] {
        char exe[1024];
        getExecutableDir(exe, sizeof exe);
        return std::string(exe) + "/CustomVillainGroup";
    }();
    return dir;
}
}  // namespace

const char* cvg_GetDir() { return groupDir().c_str(); }
void cvg_SetDirForTests(const char* dir) { groupDir() = dir; }

int cvg_FindIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < eaSize(&g_CustomVillainGroups); ++i) {
        const char* own = g_CustomVillainGroups[i]->displayName;
        if (own && nocase::equal(own, name)) return i;
    }
    return -1;
}

// A critter can be held by several groups as the same pointer, so the first group that holds it is
// enough.
PCC_Critter* cvg_FindCritterByName(const char* fileName) {
    if (!fileName) return nullptr;
    for (int i = 0; i < eaSize(&g_CustomVillainGroups); ++i) {
        CustomVillainGroup* group = g_CustomVillainGroups[i];
        for (int c = 0; c < eaSize(&group->customVillains); ++c) {
            PCC_Critter* critter = group->customVillains[c];
            if (critter->referenceFile && nocase::equal(critter->referenceFile, fileName)) return critter;
        }
    }
    return nullptr;
}

uint32_t cvg_ValidateNames(const CustomVillainGroup* group) {
    if (!group || !group->displayName) return kCvgNoName;
    // Compared with case, against the word in the current language. A missing or refused name
    // returns at once, so duplicates go unchecked.
    if (!strcmp(group->displayName, localizedPrintf("NoneString"))) return kCvgNoneName;
    uint32_t flags = 0;
    std::set<std::string> keys;
    for (int i = 0; i < eaSize(&group->existingVillains); ++i) {
        const ExistingVillain* v = group->existingVillains[i];
        // Null fields count as empty text, and level and set play no part. Two entries with the
        // same name, both "RandomLt" and without a display name, give one key: the second insert
        // fails and 0x100 is set.
        std::string key = std::string(v->name ? v->name : "") + (v->costumeIdx ? v->costumeIdx : "") +
                          (v->displayName ? v->displayName : "");
        if (!keys.insert(key).second) flags |= kCvgDuplicateVillain;
    }
    return flags;
}
