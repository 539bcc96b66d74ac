// Player-made critters in the running client: loading, adding and removing them in the group
// lists, full validation, the editor's error text and the preview entity.
#include "costume/pccload.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumevalidate.h"
#include "costume/customvillaingroup.h"
#include "costume/cvgload.h"
#include "costume/pcccritter.h"
#include "costume/pccservices.h"
#include "costume/playerfile.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "platform/fs.h"
#include "file/fileops.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "textparser/structops.h"
#include "textparser/tokenstore.h"

// The position is the category number used throughout this code: 0 for the primary set, 1 for the
// secondary, 2 for travel.
const char* const kPccPowerCategoryNames[kPccPowerCategories] = {
    "Mission_Maker_Attacks", "Mission_Maker_Secondary", "Mission_Maker_Movement"};

namespace {

// The folder cache location of the critter folder: far above the data folders.
constexpr int kCritterFolderLocation = 32000;
// The critter key table that costume validation in critter mode reads.
constexpr int kCritterKeyTable = 1;
constexpr int kDescriptionLimit = 1010;

// Filled together by pcc_InitPowerCategories; an entry stays null when the service does not know
// its category.
const PowerCategory* g_categories[kPccPowerCategories];
// Set once the lookup has run, even if it found nothing, so null entries are not looked up again
// until pcc_ResetPowerCategories.
bool g_categoriesLooked;

bool emptyText(const char* s) { return !s || !*s; }
// Null never matches, not even another null, so a record lacking a name or file is not mistaken
// for one that also lacks it.
bool same(const char* a, const char* b) { return a && b && nocase::equal(a, b); }

// Accepts both separators and cuts after the later one, so "a\b/c.critter" gives "c.critter". A
// path without a separator is returned whole, and the result points into the argument.
const char* fileNameOf(const char* path) {
    if (!path) return nullptr;
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    const char* cut = slash > back ? slash : back;
    return cut ? cut + 1 : path;
}

bool endsWithNoCase(const char* s, const char* tail) {
    if (!s) return false;
    const size_t n = std::strlen(s), t = std::strlen(tail);
    // The length test keeps s + n - t from pointing before the start. For "a.critter" and the tail
    // ".critter", n is 9 and t is 8, so the comparison starts at offset 1.
    return n >= t && nocase::equal(s + n - t, tail);
}

bool powerSetIn(int category, const char* name) { return pcc_PowerSetIndex(category, name) >= 0; }

// With Custom difficulty the chosen powers must fit the set: one bit per power.
bool selectionFits(int category, const char* setName, int difficulty, int selected) {
    // Only Custom uses the chosen-power mask; the other difficulties ignore it.
    if (difficulty != kPccCustom) return true;
    const BasePowerSet* set = pcc_PowerSet(category, setName);
    const EntCharacterServices& chars = entSvcCharacter();
    // An unknown set or a missing service gives count 0, and then only an empty selection passes.
    const int count = set && VTR_HOOK_INSTALLED(chars, powerSetPowerCount) ? chars.powerSetPowerCount(set) : 0;
    if (count >= 31) return true;
    // With 3 powers the limit is 8, so mask 7 fits and mask 8 does not. The unsigned cast makes a
    // negative mask a large number; compared as signed, it would pass as below the limit.
    return int64_t(uint32_t(selected)) < (int64_t(1) << count);
}

// Adds or removes the costume keys of the critter's three sets. The set names must not change
// between the two calls, or the removal would miss keys that were granted. Names that resolve to
// no set are skipped both ways.
void grantKeys(Entity* e, const PCC_Critter* c, bool grant) {
    const char* names[kPccPowerCategories] = {c->primaryPower, c->secondaryPower, c->travelPower};
    for (int i = 0; i < kPccPowerCategories; ++i) {
        const BasePowerSet* set = pcc_PowerSet(i, names[i]);
        if (!set) continue;
        if (grant) costume_AddKeysFromPower(e, set, kCritterKeyTable);
        else costume_RemoveKeysFromPower(e, set, kCritterKeyTable);
    }
}

CostumePart* noneCostumePart() {
    auto* part = static_cast<CostumePart*>(std::calloc(1, sizeof(CostumePart)));
    StructInitFields(sizeof(CostumePart), part, ParseCostumePart);
    part->name = part->displayName = stringCacheAdd("none");
    return part;
}

// Appends "none" parts until all slots exist, and raises numParts when it is too low but never
// lowers it. This changes the critter's own costume, not a copy.
void padCostume(Costume* costume) {
    while (eaSize(&costume->parts) < kCostumePartSlots) eaPush(&costume->parts, noneCostumePart());
    if (costume->numParts < bodyPartCount()) costume->numParts = bodyPartCount();
}

// The fixable checks: the fault goes to the answer, or, repaired, to the repaired flags.
void repairOrFlag(bool fix, uint32_t flag, char** field, const char* key, uint32_t* flags, uint32_t* repaired) {
    // A repair overwrites the text with a localised placeholder and records the bit only in
    // repaired, so the returned flags no longer contain that fault.
    if (fix) {
        strSetAlloc(field, localizedPrintf(key));
        *repaired |= flag;
    } else {
        *flags |= flag;
    }
}

// A Contact's secondary and travel sets must be "None" (the localised text counts).
void contactNoneSet(char** field, bool fix, uint32_t flag, uint32_t* flags, uint32_t* repaired) {
    // The localised word is turned into the literal "None" even when fix is off, as the stored
    // form must not depend on the language. A null field counts as a fault.
    if (*field && !std::strcmp(*field, localizedPrintf("NoneString"))) strSetAlloc(field, "None");
    if (*field && !std::strcmp(*field, "None")) return;
    if (fix) {
        strSetAlloc(field, "None");
        *repaired |= flag;
    } else {
        *flags |= flag;
    }
}

void sortByName(CustomVillainGroup* group) {
    // The sort is stable, so critters with equal names keep their order. A missing name sorts as
    // empty text, ahead of the named ones.
    std::stable_sort(group->customVillains, group->customVillains + eaSize(&group->customVillains),
                     [](const PCC_Critter* a, const PCC_Critter* b) {
                         return nocase::compare(a->name ? a->name : "", b->name ? b->name : "") < 0;
                     });
}

// Sorts the groups by display name, then the critters within each. Positions in these lists may
// name a different entry afterwards.
void sortGroups() {
    CustomVillainGroup** groups = g_CustomVillainGroups;
    std::stable_sort(groups, groups + eaSize(&groups), [](const CustomVillainGroup* a, const CustomVillainGroup* b) {
        return nocase::compare(a->displayName ? a->displayName : "", b->displayName ? b->displayName : "") < 0;
    });
    for (int i = 0; i < eaSize(&g_CustomVillainGroups); ++i) sortByName(g_CustomVillainGroups[i]);
}

// Asks the walker to descend into folders and loads everything else; pcc_LoadFile itself filters
// out files that are not critters.
int loadOne(FileScanWalker* walker, const FileScanEntry* entry) {
    const bool folder = (entry->attributes & kFileAttributeDirectory) != 0;
    if (!folder) pcc_LoadFile(walker->folder, entry->name);
    return folder ? kFileScanDescend : 0;
}

// A change to one file rescans the whole folder. Files that did not change are read again too, and
// pcc_AddCritter copies them over their existing records.
void folderChanged(const char*, int) {
    pcc_LoadFolder();
    pccRefreshEditorLists();
}

// Remembered so that pcc_DestroyPreviewEnt clears the player entity only for the entity that was
// installed as such.
Entity* g_previewEnt;

void removeCritter(const char* sourceFile, bool deleteFile, std::vector<CustomVillainGroup*>* deferred);

}  // namespace

// ---- Power categories

void pcc_InitPowerCategories() {
    if (g_categoriesLooked) return;
    const EntCharacterServices& chars = entSvcCharacter();
    // Returns without setting the flag, so a call made before the character service is installed
    // does not block a later one.
    if (!VTR_HOOK_INSTALLED(chars, powerCategory)) return;
    for (int i = 0; i < kPccPowerCategories; ++i) g_categories[i] = chars.powerCategory(kPccPowerCategoryNames[i]);
    g_categoriesLooked = true;
}

// Forgets the cached categories, so the next lookup asks the service currently installed instead
// of using pointers from an earlier one.
void pcc_ResetPowerCategories() {
    std::fill(std::begin(g_categories), std::end(g_categories), nullptr);
    g_categoriesLooked = false;
}

// Gives the set's position within its category, or -1 for a bad category, an empty name, "none", a
// missing service or an unknown set. The names are compared without case.
int pcc_PowerSetIndex(int category, const char* setName) {
    if (category < 0 || category >= kPccPowerCategories || emptyText(setName) || nocase::equal(setName, "none"))
        return -1;
    pcc_InitPowerCategories();
    const PowerCategory* cat = g_categories[category];
    const EntCharacterServices& chars = entSvcCharacter();
    if (!cat || !VTR_HOOK_INSTALLED(chars, categorySetCount) || !VTR_HOOK_INSTALLED(chars, categorySetAt) || !VTR_HOOK_INSTALLED(chars, powerSetName)) return -1;
    const int count = chars.categorySetCount(cat);
    for (int i = 0; i < count; ++i) {
        const BasePowerSet* set = chars.categorySetAt(cat, i);
        if (set && same(chars.powerSetName(set), setName)) return i;
    }
    return -1;
}

const BasePowerSet* pcc_PowerSet(int category, const char* setName) {
    const int index = pcc_PowerSetIndex(category, setName);
    // A non-negative index proves that the category is in range and loaded and that categorySetAt
    // is installed, so none of it is checked again.
    return index < 0 ? nullptr : entSvcCharacter().categorySetAt(g_categories[category], index);
}

// Empty and "none" are settled before the category is looked at. Category -1, which
// pcc_FormatErrors passes for a Contact, then shows any other name as Brawl.
const char* pcc_PowerSetDisplayName(int category, const char* setName) {
    if (emptyText(setName)) return localizedPrintf("UnknownString");
    if (nocase::equal(setName, "none")) return localizedPrintf("NoneString");
    if (category == -1) return localizedPrintf("Brawl");
    const BasePowerSet* set = pcc_PowerSet(category, setName);
    const EntCharacterServices& chars = entSvcCharacter();
    const char* key = set && VTR_HOOK_INSTALLED(chars, powerSetDisplayName) ? chars.powerSetDisplayName(set) : nullptr;
    return localizedPrintf(key ? key : "UnknownString");
}

// ---- Validation

uint32_t pcc_ValidateCritter(Entity* e, PCC_Critter* c, bool fix, uint32_t* repairedOut) {
    uint32_t repaired = 0;
    if (repairedOut) *repairedOut = 0;
    if (!c) return PCC_LE_NULL;
    // Runs first because it converts the old rank text; the Contact branch below depends on the
    // final designation.
    uint32_t flags = pcc_ValidateFields(c);

    if (!emptyText(c->name) && pccNameValidate(c->name, true))
        repairOrFlag(fix, PCC_LE_PROFANITY_NAME, &c->name, "InvalidName", &flags, &repaired);
    // The flag test also guards against null: pcc_ValidateFields has already flagged a null or
    // empty group.
    if (!(flags & PCC_LE_INVALID_VILLAIN_GROUP) && pccNameValidate(c->villainGroup, false))
        repairOrFlag(fix, PCC_LE_PROFANITY_VG, &c->villainGroup, "InvalidVillainGroup", &flags, &repaired);
    if (c->description) {
        // Bad tags or excessive length are reported even with fix on, whereas a bad word can be
        // repaired by replacing the whole description. One text can raise both faults.
        if (pccArcValidateText(c->description, kDescriptionLimit)) flags |= PCC_LE_INVALID_DESC;
        if (pccProfanityFirstBadWord(c->description))
            repairOrFlag(fix, PCC_LE_PROFANITY_DESC, &c->description, "InvalidDescription", &flags, &repaired);
    }

    if (c->designation == kPccContact) {
        // A Contact fights with Brawl only. The localised word is rewritten to the literal, but
        // any other set is flagged even with fix on, unlike the two sets below.
        if (c->primaryPower && !std::strcmp(c->primaryPower, localizedPrintf("Brawl")))
            strSetAlloc(&c->primaryPower, "Brawl");
        if (!c->primaryPower || std::strcmp(c->primaryPower, "Brawl")) flags |= PCC_LE_INVALID_PRIMARY_POWER;
        contactNoneSet(&c->secondaryPower, fix, PCC_LE_INVALID_SECONDARY_POWER, &flags, &repaired);
        contactNoneSet(&c->travelPower, fix, PCC_LE_INVALID_TRAVEL_POWER, &flags, &repaired);
    } else {
        // The power selection is judged only when the set exists, so a critter gets either the
        // unknown-set flag or the selection flag for a set, not both.
        if (!powerSetIn(0, c->primaryPower)) flags |= PCC_LE_INVALID_PRIMARY_POWER;
        else if (!selectionFits(0, c->primaryPower, c->difficulty, c->selectedPowers))
            flags |= PCC_LE_INVALID_SELECTED_PRIMARY_POWERS;
        if (!powerSetIn(1, c->secondaryPower)) flags |= PCC_LE_INVALID_SECONDARY_POWER;
        else if (!selectionFits(1, c->secondaryPower, c->difficulty2, c->selectedPowers2))
            flags |= PCC_LE_INVALID_SELECTED_SECONDARY_POWERS;
        if (c->travelPower && !std::strcmp(c->travelPower, localizedPrintf("NoneString")))
            strSetAlloc(&c->travelPower, "None");
        // "None" is allowed here without a lookup. A null travel set goes on to the lookup, which
        // fails, and so it is flagged.
        if (!c->travelPower || std::strcmp(c->travelPower, "None"))
            if (!powerSetIn(2, c->travelPower)) flags |= PCC_LE_INVALID_TRAVEL_POWER;
        const EntCharacterServices& chars = entSvcCharacter();
        // With no flags raised so far, both sets are known to exist, so the service gets real
        // pointers. Any earlier fault, even a bad name, therefore hides a conflict until it is
        // cured.
        if (!flags && e && VTR_HOOK_INSTALLED(chars, powerSetAvailableWith) &&
            !chars.powerSetAvailableWith(e, pcc_PowerSet(0, c->primaryPower), pcc_PowerSet(1, c->secondaryPower)))
            flags |= PCC_LE_CONFLICTING_POWERSETS;
    }

    // Written before the costume checks because they repair nothing and the first of them can
    // return early.
    if (repairedOut) *repairedOut = repaired;
    Costume* costume = c->costume;
    // Without a costume or with another body type there is nothing the slot check could work on,
    // and padCostume would dereference a null costume.
    if (!costume || (costume->bodyType != 0 && costume->bodyType != 1 && costume->bodyType != 4))
        return flags | PCC_LE_BAD_COSTUME;
    if (e) {
        // Parts unlocked by the critter's own powers count as allowed only while their keys are
        // granted. The keys are taken back after the check, so the entity does not keep them.
        grantKeys(e, c, true);
        std::vector<int>& bad = pcc_BadPartList(c);
        bad.clear();
        // Fills missing slots before validation, so a costume with few parts is checked with
        // "none" in the rest.
        padCostume(costume);
        int* slots = nullptr;
        if (costume_Validate(e, costume, 0, &slots, nullptr, 1)) flags |= PCC_LE_BAD_COSTUME;
        // The refused slots are copied beside the record for pcc_FormatErrors, since the EArray is
        // destroyed next. If none were refused, the list ends up empty.
        bad.assign(slots, slots + eaSize(&slots));
        eaiDestroy(&slots);
        grantKeys(e, c, false);
    }
    return flags;
}

// ---- Error text

namespace {

void line(std::string& text, const char* color, const char* label, const char* value) {
    text += "<font outline=1 color=";
    text += color;
    text += ">";
    text += label;
    text += "</font> <font outline=0 color=architect>";
    text += value ? value : "";
    text += "</font><br>";
}

// Looks up the label while value is still needed, so callers pass a copy or cached text rather
// than a fresh localizedPrintf result. A set flag replaces the caller's colour with the error
// colour.
void item(std::string& text, uint32_t flags, uint32_t flag, const char* color, const char* labelKey, const char* value) {
    std::string label = localizedPrintf(labelKey);
    line(text, (flags & flag) ? "ArchitectError" : color, label.c_str(), value);
}

void errorLine(std::string& text, const char* labelKey, const char* valueKey, bool colon = false) {
    std::string label = localizedPrintf(labelKey);
    if (colon) label += ':';
    std::string value = localizedPrintf(valueKey);
    line(text, "ArchitectError", label.c_str(), value.c_str());
}

}  // namespace

// Appends the critter's fields as coloured lines, with faults marked. The refused body parts come
// from the list pcc_ValidateCritter left for this same record, so validate it before calling this.
void pcc_FormatErrors(std::string& text, const PCC_Critter* c, uint32_t flags, bool bossAsContact, const char* color) {
    if (!color) color = "architect";
    // An unusable critter gets a single error line, and none of its fields are read.
    if (!c || (flags & (PCC_LE_NULL | PCC_LE_NO_FILE | PCC_LE_BAD_PARSE | 8))) {
        errorLine(text, "PCCBadCritterPrompt", "PCCBadCritterError");
        return;
    }
    const std::string none = localizedPrintf("NoneString");
    auto orNone = [&](const char* s) { return emptyText(s) ? none : std::string(s); };
    // The profanity line is an extra one; the group itself is still printed below it. Name and
    // description get the same kind of extra line.
    if (flags & PCC_LE_PROFANITY_VG) errorLine(text, "PCCVillainGroupPrompt", "ProfanityCopyrightDetected", true);
    item(text, flags, PCC_LE_INVALID_VILLAIN_GROUP, color, "PCCVillainGroupPrompt", orNone(c->villainGroup).c_str());
    if (flags & PCC_LE_PROFANITY_NAME) errorLine(text, "PCCNamePrompt", "ProfanityCopyrightDetected", true);
    item(text, flags, PCC_LE_INVALID_NAME, color, "PCCNamePrompt", orNone(c->name).c_str());
    if (flags & PCC_LE_PROFANITY_DESC) errorLine(text, "PCCDescPrompt", "ProfanityCopyrightDetected", true);
    if (flags & PCC_LE_INVALID_DESC) errorLine(text, "PCCDescPrompt", "InvalidTagsDetected", true);
    item(text, flags, PCC_LE_INVALID_RANK, color, "PCCRankSelectionPrompt", pcc_GetRankTitle(c->designation));
    if (c->designation == kPccContact && bossAsContact)
        errorLine(text, "PCCBossAsContactPrompt", "PCCBossAsContactMessage");
    // A value other than 0 or 1 shows as none, because the choice below would present, say, 7 as
    // ranged.
    const std::string fighting = (flags & PCC_LE_INVALID_RANGED) ? none
                                 : localizedPrintf(c->ranged ? "PCCRanged" : "PCCMelee");
    item(text, flags, PCC_LE_INVALID_RANGED, color, "PCCFightingPreferencePrompt", fighting.c_str());
    const bool contact = c->designation == kPccContact;
    item(text, flags, PCC_LE_INVALID_PRIMARY_POWER, color, "PCCPrimaryPowerPrompt",
         std::string(pcc_PowerSetDisplayName(contact ? -1 : 0, c->primaryPower)).c_str());
    item(text, flags, PCC_LE_INVALID_DIFFICULTY, color, "PCCDifficultyPreferencePrompt",
         pcc_GetDifficultyTitle(c->difficulty));
    if (flags & PCC_LE_INVALID_SELECTED_PRIMARY_POWERS)
        errorLine(text, "PCCInvalidSelectedPrimaryPowersPrompt", "PCCInvalidSelectedPrimaryPowers");
    item(text, flags, PCC_LE_INVALID_SECONDARY_POWER, color, "PCCSecondaryPowerPrompt",
         std::string(pcc_PowerSetDisplayName(1, c->secondaryPower)).c_str());
    item(text, flags, PCC_LE_INVALID_DIFFICULTY2, color, "PCCDifficulty2PreferencePrompt",
         pcc_GetDifficultyTitle(c->difficulty2));
    if (flags & PCC_LE_INVALID_SELECTED_SECONDARY_POWERS)
        errorLine(text, "PCCInvalidSelectedSecondaryPowersPrompt", "PCCInvalidSelectedSecondaryPowers");
    item(text, flags, PCC_LE_INVALID_TRAVEL_POWER, color, "PCCTravelPowerPrompt",
         std::string(pcc_PowerSetDisplayName(2, c->travelPower)).c_str());
    if (flags & PCC_LE_CONFLICTING_POWERSETS) {
        const std::string label = localizedPrintf("PCCConflictingPowersets");
        line(text, "ArchitectError", label.c_str(), "");
    }
    if (flags & PCC_LE_BAD_COSTUME) {
        std::string parts;
        // Slots are counted from 0 but shown from 1, so slot 0 reads as 1. A slot without a body
        // part or name shows as "unknown".
        for (int slot : pcc_BadPartList(c)) {
            const BodyPart* bp = bodyPartAt(slot);
            const std::string name = bp && bp->name ? localizedPrintf(bp->name) : std::string("unknown");
            parts += localizedPrintf("CostumeBadPartPair", slot + 1, name.c_str());
            parts += ' ';
        }
        const std::string label = localizedPrintf("PCCBadCostumePrompt");
        const std::string value = localizedPrintf("CostumeBadPartString", parts.c_str());
        line(text, "ArchitectError", label.c_str(), value.c_str());
    }
}

// ---- Files

bool pcc_IsBareCritterFileName(const char* name) {
    // The length test refuses the bare extension, which would otherwise pass as a name ending in
    // ".critter".
    if (emptyText(name) || !endsWithNoCase(name, ".critter") || std::strlen(name) == std::strlen(".critter"))
        return false;
    // A slash, backslash or colon would make it a path instead of a name, so "a/b.critter" is
    // refused.
    return !std::strpbrk(name, "/\\:") && std::strcmp(name, "..") != 0;
}

PCC_Critter* pcc_ReadFile(const char* path) {
    PCC_Critter* critter = pcc_Create();
    if (!playerFileRead(path, ParsePCC_Critter, critter)) {
        pcc_Destroy(critter);
        return nullptr;
    }
    return critter;
}

bool pcc_SaveFile(const PCC_Critter* critter) {
    // "none" marks a critter that has no file of its own, so there is nowhere to write it and the
    // answer is false.
    if (!critter || emptyText(critter->sourceFile) || !std::strcmp(critter->sourceFile, "none")) return false;
    return playerFileWrite(critter->sourceFile, ParsePCC_Critter, critter);
}

// Reads one file and merges it into the groups. The record read here is temporary: pcc_AddCritter
// copies or clones it, so it is destroyed at the end.
void pcc_LoadFile(const char* folder, const char* file) {
    if (!folder || !file) return;
    const std::string path = std::string(folder) + "/" + file;
    if (!endsWithNoCase(path.c_str(), ".critter") || !fsIsRegularFile(path.c_str())) return;
    PCC_Critter* fresh = pcc_ReadFile(path.c_str());
    if (!fresh) return;
    const PCC_Critter* loaded = cvg_FindCritterByName(fileNameOf(path.c_str()));
    std::vector<CustomVillainGroup*> deferred;
    // Decided before the removal, because loaded may be freed by it and must not be read
    // afterwards. Only a newer file replaces: stamps 100 and 120 do, 100 and 100 do not, and then
    // pcc_AddCritter copies over the matching record.
    const bool replacing = loaded && loaded->timeStamp < fresh->timeStamp;
    if (replacing) removeCritter(path.c_str(), false, &deferred);
    const EntMovementServices& movement = entSvcMovement();
    PCC_Critter* added = pcc_AddCritter(fresh, VTR_HOOK_INSTALLED(movement, playerPtr) ? movement.playerPtr() : entPlayerPtr());
    // Groups marked by removeCritter get the new record in place of the old one. The eaFind test
    // avoids a second entry where pcc_AddCritter already put it, and the mark is cleared even if
    // nothing was added.
    for (int i = 0; i < eaSize(&g_CustomVillainGroups); ++i) {
        CustomVillainGroup* group = g_CustomVillainGroups[i];
        if (!group->reAdd) continue;
        if (added && eaFind(&group->customVillains, added) < 0) eaPush(&group->customVillains, added);
        group->reAdd = 0;
    }
    // These files are written only now, with the new record in place. A group no longer in the
    // global list is skipped.
    for (CustomVillainGroup* group : deferred)
        if (eaFind(&g_CustomVillainGroups, group) >= 0) cvg_SaveFile(group);
    // Delayed until here, since a group whose only critter was being replaced was empty for a
    // while.
    if (replacing) cvg_DeleteEmptyGroups();
    pcc_Destroy(fresh);
}

void pcc_LoadFolder() {
    FileScanWalker walker{};
    walker.callback = &loadOne;
    fileScanDirRecurseEx(pcc_GetDir(), &walker);
    // Sorted once after the whole scan, as each load may append critters at the end of its groups.
    sortGroups();
}

void pcc_WatchFolder() { playerFolderWatch(pcc_GetDir(), kCritterFolderLocation, "*.critter", &folderChanged); }

// ---- The lists

PCC_Critter* pcc_AddCritter(PCC_Critter* critter, Entity* e) {
    if (!critter) return nullptr;
    // The mask is 63, the bits below kPccFatalLimit. An empty name (0x10) is refused, while a bad
    // costume (0x800) still gets in and can be shown as a problem.
    if (pcc_ValidateCritter(e, critter, false, nullptr) & (kPccFatalLimit - 1)) return nullptr;
    const char* file = fileNameOf(critter->sourceFile);
    if (emptyText(file)) return nullptr;
    // Changes the caller's record too. The reference file is the identity used for the match
    // below, so it must not be empty.
    if (emptyText(critter->referenceFile)) strSetAlloc(&critter->referenceFile, file);

    CustomVillainGroup* all = cvg_AllCritters(true);
    // A critter whose group is the all-critters list goes only there. Any other is put in its own
    // group and, further down, in the all-critters list as well.
    CustomVillainGroup* target = same(critter->villainGroup, cvg_AllCritterListName()) ? all
                                                                                       : cvg_FindOrCreate(critter->villainGroup);
    PCC_Critter* record = nullptr;
    for (int i = eaSize(&target->customVillains) - 1; i >= 0 && !record; --i)
        if (same(target->customVillains[i]->referenceFile, critter->referenceFile)) record = target->customVillains[i];
    if (record) {
        // The same address keeps the record's memberships in other groups.
        StructCopy(record, ParsePCC_Critter, critter, sizeof(PCC_Critter));
    } else {
        // The lists hold a clone, so the caller still owns and must destroy what it passed in.
        record = pcc_Clone(critter);
        eaPush(&target->customVillains, record);
        // Only a new member causes the group's file to be rewritten, and only if the group has a
        // file.
        if (target->sourceFile) cvg_SaveFile(target);
    }
    if (target != all && eaFind(&all->customVillains, record) < 0) eaPush(&all->customVillains, record);
    return record;
}

namespace {

// Takes the file's critters out of every group. A group that lost one and is not to take it back
// is rewritten and, when empty, deleted; with deferred those steps wait until the caller has put
// the file's new record in (a reload must not first rewrite a group's file without the critter
// and delete it for being empty).
void removeCritter(const char* sourceFile, bool deleteFile, std::vector<CustomVillainGroup*>* deferred) {
    if (!sourceFile) return;
    // A record can be a member of several groups. The set collects it once, so it is released
    // once, after the last group has let it go.
    std::set<PCC_Critter*> removed;
    for (int g = eaSize(&g_CustomVillainGroups) - 1; g >= 0; --g) {
        CustomVillainGroup* group = g_CustomVillainGroups[g];
        bool changed = false;
        // Walks backwards because eaRemove shifts the later members down.
        for (int i = eaSize(&group->customVillains) - 1; i >= 0; --i) {
            PCC_Critter* member = group->customVillains[i];
            if (!member->sourceFile || !nocase::equal(member->sourceFile, sourceFile)) continue;
            eaRemove(&group->customVillains, i);
            removed.insert(member);
            changed = true;
            // Marks groups other than the critter's own to take the new record back; its own group
            // gets it through pcc_AddCritter. If the critter belongs to "A" and is also listed in
            // "B", only "B" is marked. When the file is being deleted, nothing is marked.
            group->reAdd = !same(member->villainGroup, group->displayName) && !deleteFile;
        }
        if (changed && !group->reAdd && group->sourceFile) {
            if (deferred) deferred->push_back(group);
            else cvg_SaveFile(group);
        }
    }
    if (deleteFile) cvg_DeleteFileInside(pcc_GetDir(), sourceFile);
    for (PCC_Critter* critter : removed) cvg_ReleaseCritter(critter);
    if (!deferred) cvg_DeleteEmptyGroups();
    // Members have moved or gone, so the editor's selected position could now point at another
    // critter.
    g_critterEditorSelection.critter = -1;
}

}  // namespace

void pcc_RemoveCritter(const char* sourceFile, bool deleteFile) { removeCritter(sourceFile, deleteFile, nullptr); }

// Drops critters whose source file is set but does not contain ".critter". Members without any
// source file stay where they are.
void pcc_PurgeNonFileCritters() {
    std::set<PCC_Critter*> dropped;
    for (int g = eaSize(&g_CustomVillainGroups) - 1; g >= 0; --g) {
        CustomVillainGroup* group = g_CustomVillainGroups[g];
        for (int i = eaSize(&group->customVillains) - 1; i >= 0; --i) {
            PCC_Critter* member = group->customVillains[i];
            if (!member->sourceFile || strstri(member->sourceFile, ".critter")) continue;
            eaRemove(&group->customVillains, i);
            // Reported and taken out of the group, but kept out of the set of records to release.
            if (!std::strcmp(member->sourceFile, "none")) Errorf("Sourcefile is none");
            else dropped.insert(member);
        }
    }
    // Freed once, after every group let it go; a "none" member is left to whoever made it.
    for (PCC_Critter* critter : dropped) cvg_ReleaseCritter(critter);
    cvg_DeleteEmptyGroups();
    pccRefreshEditorLists();
}

// ---- Preview entity

Entity* pcc_CreatePreviewEnt() {
    Entity* e = entCreate();
    if (!e) return nullptr;
    const EntMovementServices& movement = entSvcMovement();
    VTR_CALL_HOOK(movement, setPlayerEntity, e);
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    Costume* costume = costume_Create(bodyPartCount());
    costume_Init(costume);
    entTakeCostume(e, costume);
    // Clears the critter key table, so the preview starts without keys left by powers.
    costume_RemoveKeysFromPowers(e, kCritterKeyTable);
    const EntCharacterServices& chars = entSvcCharacter();
    VTR_CALL_HOOK(chars, createCharacter, e, "Class_Lt_Grunt", "Villain_Origin");
    g_previewEnt = e;
    return e;
}

// Undoes pcc_CreatePreviewEnt and the editor's previewed sets. Null is ignored.
void pcc_DestroyPreviewEnt(Entity* e) {
    if (!e) return;
    // Iterates by reference so that each selection entry is cleared as well. The keys must go
    // while the entity still exists.
    for (const BasePowerSet*& set : g_critterEditorSelection.previewSets) {
        if (set) costume_RemoveKeysFromPower(e, set, kCritterKeyTable);
        set = nullptr;
    }
    const EntMovementServices& movement = entSvcMovement();
    // Another entity passed here leaves the player entity alone. Both pointers are cleared before
    // entFree, so neither is left pointing at a freed entity.
    if (e == g_previewEnt && VTR_HOOK_INSTALLED(movement, setPlayerEntity)) movement.setPlayerEntity(nullptr);
    if (e == g_previewEnt) g_previewEnt = nullptr;
    entFree(e);
}
