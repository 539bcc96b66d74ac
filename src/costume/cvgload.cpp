// Player-made villain groups in the running client: the group list with its shared critters,
// loading and watching the group folder, deleting groups, validation and level ranges.
#include "costume/cvgload.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "costume/customvillaingroup.h"
#include "costume/npcdef.h"
#include "costume/pcccritter.h"
#include "costume/pccload.h"
#include "costume/pccservices.h"
#include "costume/playerfile.h"
#include "costume/villaindef.h"
#include "file/file.h"
#include "platform/fs.h"
#include "file/fileops.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "textparser/structops.h"
#include "textparser/tokenstore.h"

namespace {

// Keeps the running list of villain groups in step with the files of the group folder. A scan
// reads each matching file into a temporary group, validates it, merges it into the listed group
// of the same display name and then frees the temporary one. Critters are shared by pointer
// between groups, so a critter must be taken out of a group before it is released, and it is
// destroyed when no listed group holds it. Validation may also change the group it checks, and the
// level ranges are built from the members that can spawn.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr int kGroupFolderLocation = 32001;
constexpr int kDescriptionLimit = 1010;

// The group a loaded file is being put into: adding its critters must not rewrite the file
// that is being read.
const CustomVillainGroup* g_loadingInto;

// Two null names do not count as the same, so members without a name never match each other here.
bool same(const char* a, const char* b) { return a && b && nocase::equal(a, b); }
bool emptyText(const char* s) { return !s || !*s; }

// Null text is never found, and null entries in the list are passed over.
bool inList(char* const* list, const char* text) {
    for (int i = 0; text && i < eaSize(&list); ++i)
        if (list[i] && nocase::equal(list[i], text)) return true;
    return false;
}

bool endsWithNoCase(const char* s, const char* tail) {
    if (!s) return false;
    const size_t n = std::strlen(s), t = std::strlen(tail);
    // The length test comes first so that the pointer stays inside the string: "a.cvg" has 5
    // characters and the tail 4, so the comparison starts at offset 1.
    return n >= t && nocase::equal(s + n - t, tail);
}

// The new group goes straight into the list, which then owns it. It has no source file yet, so
// cvg_SaveFile refuses it until one is set.
CustomVillainGroup* newGroup(const char* name) {
    auto* group = static_cast<CustomVillainGroup*>(std::calloc(1, sizeof(CustomVillainGroup)));
    StructInitFields(sizeof(CustomVillainGroup), group, ParseCustomVillainGroup);
    strSetAlloc(&group->displayName, name);
    eaPush(&g_CustomVillainGroups, group);
    return group;
}

void copyStrings(char*** to, char* const* from) {
    // The strings are duplicated because the source list is freed with its own group. Null entries
    // are kept as null.
    for (int i = 0; i < eaSize(&from); ++i) eaPush(to, from[i] ? strdup(from[i]) : nullptr);
}

void freeStrings(char*** list) {
    for (int i = 0; i < eaSize(list); ++i) std::free((*list)[i]);
    eaDestroy(list);
}

void freeVillains(ExistingVillain*** list) {
    for (int i = 0; i < eaSize(list); ++i) StructDestroy(ParseExistingVillain, (*list)[i]);
    eaDestroy(list);
}

// ---- Existing villains

enum class RandomKind { None, Minion, Lt, Boss };

// The match is exact, case included. A random kind changes what the entry's name means: it is then
// a villain group's name, not a villain's.
RandomKind randomKind(const char* costumeIdx) {
    if (!costumeIdx) return RandomKind::None;
    if (!std::strcmp(costumeIdx, "RandomMinion")) return RandomKind::Minion;
    if (!std::strcmp(costumeIdx, "RandomLt")) return RandomKind::Lt;
    if (!std::strcmp(costumeIdx, "RandomBoss")) return RandomKind::Boss;
    return RandomKind::None;
}

// Reads the bounds from the first and last entries, so it relies on the levels being stored in
// ascending order.
bool villainLevels(const VillainDef* def, int* low, int* high) {
    if (!def || !eaSize(&def->levels)) return false;
    *low = def->levels[0]->level;
    *high = def->levels[eaSize(&def->levels) - 1]->level;
    return true;
}

// Both ends are inclusive: 1 to 10 and 10 to 20 overlap, since 1 <= 20 and 10 <= 10.
bool overlaps(int aLow, int aHigh, int bLow, int bHigh) { return aLow <= bHigh && bLow <= aHigh; }

bool groupUsable(const char* groupName, int set, const Entity* e, PcVillainGroupInfo* info) {
    if (!pccVillainGroupFind(groupName, set, info)) return false;
    int lower = 0, upper = 0;
    pccVillainGroupBounds(&lower, &upper);
    // The bounds themselves are excluded: with bounds 2 and 9, groups 3 to 8 pass. The info record
    // is filled even when this test fails.
    return info->group > lower && info->group < upper && pccContentUnlocked(groupName, e);
}

bool rankInKind(int rank, RandomKind kind) {
    switch (kind) {
    case RandomKind::Minion: return rank == 1 || rank == 2;
    case RandomKind::Lt: return rank == 3 || rank == 4;
    case RandomKind::Boss: return rank == 5 || rank == 10;
    case RandomKind::None: break;
    }
    return false;
}

// A random entry needs at least one villain to draw from, so one populated rank of its kind is
// enough. For a boss that is rank 5 or rank 10.
bool groupHasRank(int group, RandomKind kind) {
    for (int rank = 1; rank <= kVillainRankCount; ++rank) {
        if (!rankInKind(rank, kind)) continue;
        int count = 0;
        villainDefsOfGroupAndRank(group, rank, &count);
        if (count > 0) return true;
    }
    return false;
}

bool paletteHas(ColorPalette* const* palettes, uint32_t color) {
    for (int p = 0; p < eaSize(&palettes); ++p)
        for (int i = 0; palettes[p] && i < eaSize(&palettes[p]->colors); ++i) {
            const float* rgb = palettes[p]->colors[i]->rgb;
            // The palette holds its channels as floats, which are cut to bytes and packed before
            // comparing. The wanted colour gets full alpha so that its own alpha cannot cause a
            // mismatch.
            if (costumeColor(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])) == (color | 0xFF000000u)) return true;
        }
    return false;
}

// Ignores the top byte: 0xFF102030 and 0x00102030 are the same colour.
bool sameRgb(uint32_t a, uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// A recoloured costume is measured against the first costume of the NPC it came from. Each changed
// colour must either equal the NPC's own or appear in the palettes of the first body set's first
// origin. When the menu has no such origin, the NPC's own colours are the ones left to pass.
bool costumeFits(CustomNPCCostume* custom) {
    const NPCDef* npc = custom->originalNpcName ? npcFindByName(custom->originalNpcName, nullptr) : nullptr;
    if (!npc || !eaSize(&npc->costumes) || !npc->costumes[0]) return false;
    const Costume* base = npc->costumes[0];
    const CostumeOriginSet* origin = eaSize(&g_CostumeMenu.bodySets) && eaSize(&g_CostumeMenu.bodySets[0]->origins)
                                         ? g_CostumeMenu.bodySets[0]->origins[0]
                                         : nullptr;
    if (!sameRgb(custom->skinColor, base->skinColor) && (!origin || !paletteHas(origin->skinColors, custom->skinColor)))
        return false;
    for (int i = 0; i < eaSize(&custom->parts); ++i) {
        CustomNPCCostumePart* part = custom->parts[i];
        if (emptyText(part->region)) return false;
        // The alpha is repaired in the record itself, and stays repaired even if a later test
        // refuses the costume.
        part->color1 |= 0xFF000000u;
        part->color2 |= 0xFF000000u;
        for (int n = 0; n < eaSize(&base->parts); ++n) {
            const CostumePart* own = base->parts[n];
            if (!same(own->regionName, part->region)) continue;
            const uint32_t wanted[2] = {part->color1, part->color2};
            for (int c = 0; c < 2; ++c)
                if (!sameRgb(wanted[c], own->color[c]) && (!origin || !paletteHas(origin->bodyColors, wanted[c])))
                    return false;
        }
    }
    return true;
}

// The validators return non-zero for a refusal. Both texts are optional, so null passes.
bool textsPass(const ExistingVillain* v) {
    if (v->displayName && pccNameValidate(v->displayName, true)) return false;
    if (v->description &&
        (pccArcValidateText(v->description, kDescriptionLimit) || pccProfanityFirstBadWord(v->description)))
        return false;
    return true;
}

bool displayNameOfLevel(const VillainDef* def, const char* choice) {
    for (int l = 0; choice && l < eaSize(&def->levels); ++l) {
        const VillainLevel* level = def->levels[l];
        // The stored choice is the translated name, so each level's name must be translated before
        // comparing. The result therefore depends on the current language.
        for (int n = 0; n < eaSize(&level->displayNames); ++n)
            if (level->displayNames[n] && !std::strcmp(localizedPrintf(level->displayNames[n]), choice)) return true;
    }
    return false;
}

bool villainValid(ExistingVillain* v, const Entity* e) {
    if (emptyText(v->name) || !textsPass(v)) return false;
    PcVillainGroupInfo info;
    const RandomKind kind = randomKind(v->costumeIdx);
    // A random entry is finished here: its name is looked up as a group, and the level, costume
    // and display name tests below are for named villains.
    if (kind != RandomKind::None)
        return groupUsable(v->name, v->set, e, &info) && groupHasRank(info.group, kind);

    const VillainDef* def = villainFindByName(v->name);
    if (!def) return false;
    const char* groupName = villainGroupName(def->group);
    if (!groupName || !groupUsable(groupName, v->set, e, &info)) return false;
    // Leaves ranks 1 to 8 and 10.
    if (def->rank < 1 || def->rank == 9 || def->rank > 10) return false;
    if (!pccVillainUsable(v->name, e)) return false;
    int low = 0, high = 0;
    if (!villainLevels(def, &low, &high)) return false;
    const int ranges = int(info.levelRanges.size());
    // levelIdx counts from 1, with 0 standing for the group's whole range: 2 selects
    // levelRanges[1], and with three ranges 4 is refused.
    if (v->levelIdx > 0) {
        if (v->levelIdx > ranges) return false;
        const auto& range = info.levelRanges[size_t(v->levelIdx - 1)];
        if (!overlaps(range.first, range.second, low, high) || !pccVillainUsableInGroup(groupName, v->name, e))
            return false;
    } else if (v->levelIdx == 0) {
        // When the villain lies outside the group's overall range, the first level range that
        // overlaps it is chosen instead. For a villain of levels 30 to 40 and ranges 1 to 10 and
        // 25 to 35, the second fits and chosen becomes 2.
        if (!overlaps(info.minLevel, info.maxLevel, low, high) || !pccVillainUsableInGroup(groupName, v->name, e)) {
            int chosen = 0;
            for (int r = 0; r < ranges && !chosen; ++r)
                if (overlaps(info.levelRanges[size_t(r)].first, info.levelRanges[size_t(r)].second, low, high) &&
                    pccVillainUsableInGroup(groupName, v->name, e))
                    chosen = r + 1;
            if (!chosen) return false;
            // The choice is written back to the record, so validating can alter a group even when
            // the caller did not ask for fixes.
            v->levelIdx = chosen;
        }
    } else {
        return false;
    }
    if (v->costume && !costumeFits(v->costume)) return false;
    return displayNameOfLevel(def, v->costumeIdx);
}

// The lowest and highest level a spawning existing villain adds; false for none.
bool villainRange(const CustomVillainGroup* group, const ExistingVillain* v, char* const* dontSpawn, int* low,
                  int* high) {
    // A random entry takes the whole range of its group and is not looked up in the don't-spawn
    // list. A named villain is, and then contributes the levels of its definition.
    const RandomKind kind = randomKind(v->costumeIdx);
    if (kind != RandomKind::None) {
        PcVillainGroupInfo info;
        if (!pccVillainGroupFind(v->name, v->set, &info)) return false;
        *low = info.minLevel;
        *high = info.maxLevel;
        return true;
    }
    (void)group;
    if (inList(dontSpawn, v->name)) return false;
    return villainLevels(villainFindByName(v->name), low, high);
}

// Contacts do not count as spawning, whatever the don't-spawn list says.
bool critterSpawns(const PCC_Critter* c, char* const* dontSpawn) {
    return c && c->designation != kPccContact && !inList(dontSpawn, c->referenceFile);
}

// Widens the range it is given and never narrows it, so the caller must seed low with the top
// level and high with 0. If nothing spawns, the seeds remain and low stays above high.
void villainsRange(ExistingVillain* const* villains, char* const* dontSpawn, int* low, int* high) {
    for (int i = 0; i < eaSize(&villains); ++i) {
        int l = 0, h = 0;
        if (!villainRange(nullptr, villains[i], dontSpawn, &l, &h)) continue;
        *low = std::min(*low, l);
        *high = std::max(*high, h);
    }
}

int loadOne(FileScanWalker* walker, const FileScanEntry* entry) {
    // Returning the descend value makes the scan enter subfolders.
    if (entry->attributes & kFileAttributeDirectory) return kFileScanDescend;
    const std::string path = std::string(walker->folder) + "/" + entry->name;
    if (!endsWithNoCase(path.c_str(), ".cvg") || !fsIsRegularFile(path.c_str())) return 0;
    if (CustomVillainGroup* fresh = cvg_ReadFile(path.c_str())) {
        cvg_AddLoaded(fresh);
        // cvg_AddLoaded leaves the temporary group with its caller whether it was accepted or
        // refused, so it is freed here in both cases.
        cvg_Destroy(fresh);
    }
    return 0;
}

void folderChanged(const char*, int) {
    // One changed file causes the whole folder to be read again. Groups already listed are
    // replaced rather than doubled, because cvg_AddLoaded matches them by source file. The editor
    // lists are refreshed afterwards so that they see the new contents.
    cvg_LoadFolder();
    pccRefreshEditorLists();
}

}  // namespace

// The token names are what the text is matched against, so "CustomCrittedIdx" must keep this
// spelling for existing text to be read. The indexes it holds count from 1.
const ParseTableRow ParseCVG_Reference[] = {
    {"ReferenceName", kText, offsetof(CVG_Reference, referenceName), 0, nullptr, 0},
    {"CustomCrittedIdx", TOK_INT | EARRAY, offsetof(CVG_Reference, customCritterIdx), 0, nullptr, 0},
    {"DontAutoSpawnPCC", kText | EARRAY, offsetof(CVG_Reference, dontAutoSpawnPCC), 0, nullptr, 0},
    {"ExistingVillains", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CVG_Reference, existingVillains),
     sizeof(ExistingVillain), ParseExistingVillain, 0},
    {"DontAutoSpawnEV", kText | EARRAY, offsetof(CVG_Reference, dontAutoSpawnEV), 0, nullptr, 0},
    {},
};

// ---- The list

const char* cvg_AllCritterListName() { return localizedPrintf("AllCritterListText"); }

// The list is recognised by its translated display name; no flag marks it.
bool cvg_IsAllCritters(const CustomVillainGroup* group) {
    return group && same(group->displayName, cvg_AllCritterListName());
}

CustomVillainGroup* cvg_AllCritters(bool create) {
    const int index = cvg_FindIndex(cvg_AllCritterListName());
    if (index >= 0) return g_CustomVillainGroups[index];
    return create ? newGroup(cvg_AllCritterListName()) : nullptr;
}

CustomVillainGroup* cvg_FindOrCreate(const char* name) {
    const int index = cvg_FindIndex(name);
    return index >= 0 ? g_CustomVillainGroups[index] : newGroup(name);
}

// Compares file names, not pointers, so another object loaded from the same critter file counts as
// present.
bool cvg_HasCritter(const CustomVillainGroup* group, const char* referenceFile) {
    for (int i = 0; group && referenceFile && i < eaSize(&group->customVillains); ++i)
        if (same(group->customVillains[i]->referenceFile, referenceFile)) return true;
    return false;
}

// Call this after taking the critter out of the group that gives it up. If any listed group still
// holds the pointer, nothing happens; otherwise the critter is destroyed.
void cvg_ReleaseCritter(PCC_Critter* critter) {
    if (!critter) return;
    for (int g = 0; g < eaSize(&g_CustomVillainGroups); ++g)
        if (eaFind(&g_CustomVillainGroups[g]->customVillains, critter) >= 0) return;
    pcc_Destroy(critter);
}

bool cvg_IsLoading(const CustomVillainGroup* group) { return group && group == g_loadingInto; }

bool cvg_SaveFile(const CustomVillainGroup* group) {
    // A save during loading would write a half-filled group over the file being read.
    if (!group || emptyText(group->sourceFile) || cvg_IsLoading(group)) return false;
    return playerFileWrite(group->sourceFile, ParseCustomVillainGroup, group);
}

// The result is not in the list and belongs to the caller. A failed read frees the record and
// returns null.
CustomVillainGroup* cvg_ReadFile(const char* path) {
    auto* group = static_cast<CustomVillainGroup*>(std::calloc(1, sizeof(CustomVillainGroup)));
    StructInitFields(sizeof(CustomVillainGroup), group, ParseCustomVillainGroup);
    if (!playerFileRead(path, ParseCustomVillainGroup, group)) {
        cvg_Destroy(group);
        return nullptr;
    }
    return group;
}

void cvg_WatchFolder() { playerFolderWatch(cvg_GetDir(), kGroupFolderLocation, "*.cvg", &folderChanged); }

void cvg_LoadFolder() {
    FileScanWalker walker{};
    walker.callback = &loadOne;
    fileScanDirRecurseEx(cvg_GetDir(), &walker);
}

void cvg_AddLoaded(CustomVillainGroup* loaded) {
    // Any flag at all refuses the file, and nothing has been touched yet, so a group loaded
    // earlier from it keeps its old contents. No player is given and no repairs are asked for.
    if (!loaded || cvg_Validate(loaded, nullptr, false, nullptr)) return;
    // A reload replaces what the groups took from the same file.
    for (int g = 0; g < eaSize(&g_CustomVillainGroups); ++g) {
        CustomVillainGroup* other = g_CustomVillainGroups[g];
        // Matching by file, not by display name, also empties the old group when the name inside
        // the file has changed. The all-critters list is passed over.
        if (cvg_IsAllCritters(other) || !other->sourceFile || !loaded->sourceFile ||
            !nocase::equal(other->sourceFile, loaded->sourceFile))
            continue;
        freeVillains(&other->existingVillains);
        // The array is detached before its critters are released. Otherwise cvg_ReleaseCritter
        // would find each one still in this group and keep it.
        PCC_Critter** critters = other->customVillains;
        other->customVillains = nullptr;
        for (int i = 0; i < eaSize(&critters); ++i) cvg_ReleaseCritter(critters[i]);
        eaDestroy(&critters);
        freeStrings(&other->dontAutoSpawnEV);
        freeStrings(&other->dontAutoSpawnPCC);
    }
    CustomVillainGroup* group = cvg_FindOrCreate(loaded->displayName);
    // If a listed group of this name came from another file, it now takes this file as its own,
    // and later saves go there.
    strSetAlloc(&group->sourceFile, loaded->sourceFile);
    for (int i = 0; i < eaSize(&loaded->existingVillains); ++i)
        eaPush(&group->existingVillains, static_cast<ExistingVillain*>(StructAllocInit(
                                             nullptr, sizeof(ExistingVillain), ParseExistingVillain,
                                             loaded->existingVillains[i], nullptr, nullptr)));
    g_loadingInto = group;
    for (int i = 0; i < eaSize(&loaded->customVillains); ++i) {
        PCC_Critter* copy = loaded->customVillains[i];
        if (PCC_Critter* known = cvg_FindCritterByName(copy->referenceFile)) {
            // The critter already in memory wins over the copy in the group file, and the group
            // shares its pointer. The copy stays with the loaded group.
            if (!cvg_HasCritter(group, known->referenceFile)) eaPush(&group->customVillains, known);
            continue;
        }
        // A shared group file names its critters' files: only bare names, inside the critter folder.
        if (!pcc_IsBareCritterFileName(copy->referenceFile)) {
            Errorf("Villain group %s: critter file \"%s\" refused (not a bare .critter name)",
                   group->displayName ? group->displayName : "", copy->referenceFile ? copy->referenceFile : "");
            continue;
        }
        // The path is rebuilt from the critter folder and the bare name, so a path carried in the
        // group file has no effect: "a.critter" becomes the folder followed by "/a.critter".
        strSetAlloc(&copy->sourceFile, (std::string(pcc_GetDir()) + "/" + copy->referenceFile).c_str());
        PCC_Critter* added = pcc_AddCritter(copy, nullptr);
        // A critter that names this group as its own is not pushed here; this line serves one that
        // belongs to a different group and is merely listed in this one too.
        if (added && !same(added->villainGroup, group->displayName) && !cvg_HasCritter(group, added->referenceFile))
            eaPush(&group->customVillains, added);
    }
    // Must be cleared once the critters are in, or cvg_SaveFile would go on refusing this group.
    g_loadingInto = nullptr;
    copyStrings(&group->dontAutoSpawnEV, loaded->dontAutoSpawnEV);
    copyStrings(&group->dontAutoSpawnPCC, loaded->dontAutoSpawnPCC);
}

bool cvg_Delete(const char* name) {
    const int index = cvg_FindIndex(name);
    if (index < 0 || cvg_IsAllCritters(g_CustomVillainGroups[index])) return false;
    CustomVillainGroup* group = g_CustomVillainGroups[index];
    // Runs from the end because each pass removes an entry and would shift those after it. The
    // removal also has to come before the release, which looks for remaining holders.
    for (int i = eaSize(&group->customVillains) - 1; i >= 0; --i) {
        PCC_Critter* critter = static_cast<PCC_Critter*>(eaRemove(&group->customVillains, i));
        // A critter whose own group is another one was just a guest here, so dropping it is enough
        // and its file is left alone.
        if (!same(critter->villainGroup, group->displayName)) {
            cvg_ReleaseCritter(critter);
            continue;
        }
        // Its own group goes: it moves to the all-critters list, and its file says so.
        CustomVillainGroup* all = cvg_AllCritters(true);
        // Members with the same file name are cleared out first, so the critter ends up in the
        // list once.
        for (int n = eaSize(&all->customVillains) - 1; n >= 0; --n) {
            PCC_Critter* member = all->customVillains[n];
            if (!same(member->referenceFile, critter->referenceFile)) continue;
            eaRemove(&all->customVillains, n);
            // If the member is this very critter, it is about to be pushed back. Releasing it now
            // could destroy it, since it has just left both lists.
            if (member != critter) cvg_ReleaseCritter(member);
        }
        // The new group name has to be set before saving, or the critter's file would still name
        // the deleted group.
        strSetAlloc(&critter->villainGroup, cvg_AllCritterListName());
        pcc_SaveFile(critter);
        eaPush(&all->customVillains, critter);
    }
    // The result is not used: the group leaves the list even if its file could not be deleted.
    if (group->sourceFile) cvg_DeleteFileInside(cvg_GetDir(), group->sourceFile);
    // Found again by pointer instead of by the earlier index, so it holds whatever the loop did to
    // the list.
    eaRemove(&g_CustomVillainGroups, eaFind(&g_CustomVillainGroups, group));
    cvg_FreeGroup(group);
    return true;
}

bool cvg_DeleteEmptyGroups() {
    bool deleted = false;
    for (int g = eaSize(&g_CustomVillainGroups) - 1; g >= 0; --g) {
        // A deletion can shorten the list, so the index is checked against its present size.
        if (g >= eaSize(&g_CustomVillainGroups)) continue;
        CustomVillainGroup* group = g_CustomVillainGroups[g];
        // A group marked reAdd is kept although it is empty.
        if (eaSize(&group->customVillains) || eaSize(&group->existingVillains) || group->reAdd) continue;
        // The call stands first because || stops at the first true value; the other way round,
        // nothing would be deleted after the first success.
        deleted = cvg_Delete(group->displayName) || deleted;
    }
    return deleted;
}

// Critters are detached and then released one by one, as they may belong to other groups too. The
// name, source file and don't-spawn lists stay.
void cvg_FreeLists(CustomVillainGroup* group) {
    if (!group) return;
    freeVillains(&group->existingVillains);
    PCC_Critter** critters = group->customVillains;
    group->customVillains = nullptr;
    for (int i = 0; i < eaSize(&critters); ++i) cvg_ReleaseCritter(critters[i]);
    eaDestroy(&critters);
}

// The order matters. The group leaves the list first, so it no longer counts as a holder, and
// cvg_FreeLists empties it before cvg_Destroy, whose parse table would otherwise free critters
// that other groups still share.
void cvg_FreeGroup(CustomVillainGroup* group) {
    if (!group) return;
    const int index = eaFind(&g_CustomVillainGroups, group);
    if (index >= 0) eaRemove(&g_CustomVillainGroups, index);
    cvg_FreeLists(group);
    cvg_Destroy(group);
}

void cvg_FreeAll() {
    while (eaSize(&g_CustomVillainGroups)) cvg_FreeGroup(g_CustomVillainGroups[eaSize(&g_CustomVillainGroups) - 1]);
    // Groups go from the end, and a shared critter is destroyed with the last group that holds it.
    // The array itself is freed once it is empty.
    eaDestroy(&g_CustomVillainGroups);
}

// ---- Validation

uint32_t cvg_Validate(CustomVillainGroup* group, Entity* player, bool fix, uint32_t* outFlags) {
    // The return value tells what is wrong with the group. outFlags is separate: it marks critters
    // that were repaired and villains that were refused, and may be null.
    if (outFlags) *outFlags = 0;
    if (!group) return kCvgNoName;
    // These hold positions in the current lists, so results of an earlier validation are dropped
    // before anything is checked.
    eaiDestroy(&group->badCritters);
    eaiDestroy(&group->badVillains);
    uint32_t flags = cvg_ValidateNames(group);
    // Without a usable name the check ends here. Later problems add up, so one call can report
    // several.
    if (flags & (kCvgNoName | kCvgNoneName)) return flags;
    if (pccNameValidate(group->displayName, false)) flags |= kCvgBadName;

    bool anySpawns = false, critterSpawnsAlone = false;
    for (int i = 0; i < eaSize(&group->customVillains); ++i) {
        PCC_Critter* critter = group->customVillains[i];
        uint32_t repaired = 0;
        if (pcc_ValidateCritter(player, critter, fix, &repaired)) {
            flags |= kCvgBadCritter;
            eaiPush(&group->badCritters, i);
            continue;
        }
        if (repaired && outFlags) *outFlags |= kCvgBadCritter;
        // A custom critter that spawns covers the full level span, as in cvg_LevelRange, which
        // makes the gap search below needless.
        if (critterSpawns(critter, group->dontAutoSpawnPCC)) anySpawns = critterSpawnsAlone = true;
    }
    // Indexed by the level itself, so the array must reach past the top level.
    bool levels[kCvgLevelMax + 2] = {};
    for (int i = 0; i < eaSize(&group->existingVillains); ++i) {
        ExistingVillain* v = group->existingVillains[i];
        if (!villainValid(v, player)) {
            flags |= kCvgBadVillain;
            eaiPush(&group->badVillains, i);
            if (outFlags) *outFlags |= kCvgBadVillain;
            continue;
        }
        int low = 0, high = 0;
        // A villain on the don't-spawn list is still valid, but adds no levels and does not count
        // as spawning.
        if (!villainRange(group, v, group->dontAutoSpawnEV, &low, &high)) continue;
        anySpawns = true;
        // Clamping to the level limits keeps the index inside the array when a definition reaches
        // beyond them.
        for (int l = std::max(low, kCvgLevelMin); l <= std::min(high, kCvgLevelMax); ++l) levels[l] = true;
    }
    if (!anySpawns) flags |= kCvgNoSpawn;
    if (!critterSpawnsAlone) {
        bool seen = false, gap = false;
        for (int l = kCvgLevelMin; l <= kCvgLevelMax; ++l) {
            // A gap counts once a covered level follows it. With 1 to 10 and 20 to 30 covered, gap
            // turns true at 11 and the flag is set at 20. Uncovered levels before the first or
            // after the last covered one are no gap.
            if (levels[l] && gap) flags |= kCvgLevelGap;
            if (levels[l]) seen = true;
            else if (seen) gap = true;
        }
    }
    return flags;
}

// The array belongs to the group and is valid until the next validation or until the group is
// freed. A null group gives null and a count of 0.
const int* cvg_BadCritters(const CustomVillainGroup* group, int* count) {
    if (count) *count = group ? eaSize(&group->badCritters) : 0;
    return group ? group->badCritters : nullptr;
}

const int* cvg_BadVillains(const CustomVillainGroup* group, int* count) {
    if (count) *count = group ? eaSize(&group->badVillains) : 0;
    return group ? group->badVillains : nullptr;
}

// ---- Level ranges

void cvg_LevelRange(const CustomVillainGroup* group, int* low, int* high) {
    *low = kCvgLevelMax;
    *high = 0;
    // If nothing spawns, low keeps the top level and high stays 0, so low above high means an
    // empty range.
    if (!group) return;
    // One spawning critter is enough for the full span, so the existing villains need not be
    // looked at.
    for (int i = 0; i < eaSize(&group->customVillains); ++i)
        if (critterSpawns(group->customVillains[i], group->dontAutoSpawnPCC)) {
            *low = kCvgLevelMin;
            *high = kCvgLevelMax;
            return;
        }
    villainsRange(group->existingVillains, group->dontAutoSpawnEV, low, high);
}

void cvg_RefLevelRange(const CVG_Reference* ref, PCC_Critter* const* arcCritters, int* low, int* high) {
    *low = kCvgLevelMax;
    *high = 0;
    if (!ref) return;
    villainsRange(ref->existingVillains, ref->dontAutoSpawnEV, low, high);
    if (!arcCritters) return;
    bool spawns = !eaSize(&ref->dontAutoSpawnPCC);
    for (int i = 0; !spawns && i < eaSize(&ref->customCritterIdx); ++i) {
        // Stored indexes count from 1: 3 means arcCritters[2]. Zero and numbers past the end are
        // skipped.
        const int index = ref->customCritterIdx[i] - 1;
        if (index < 0 || index >= eaSize(&arcCritters)) continue;
        spawns = !inList(ref->dontAutoSpawnPCC, arcCritters[index]->referenceFile);
    }
    // Replaces whatever range the existing villains gave, since custom critters cover the full
    // span.
    if (spawns) {
        *low = kCvgLevelMin;
        *high = kCvgLevelMax;
    }
}

// ---- Files

bool cvg_DeleteFileInside(const char* folder, const char* path) {
    if (!folder || !path) return false;
    std::error_code error;
    // Both paths are resolved first, so ".." and links are compared by where they really lead. The
    // weak form also accepts a path whose last parts do not exist.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    auto r = root.begin(), t = target.begin();
    // Compares whole path components: a file in "Group2" is not inside "Group", though the text
    // begins the same. A trailing separator on the folder yields an empty last component, which
    // ends the comparison.
    for (; r != root.end() && !r->empty(); ++r, ++t)
        if (t == target.end() || *r != *t) return false;
    if (t == target.end()) return false;  // the folder itself
    // Also false when the file was not there, since remove then reports that it deleted nothing.
    return std::filesystem::remove(target, error) && !error;
}
