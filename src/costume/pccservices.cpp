// The mission maker's hooks for player-made critters and groups, with their neutral answers.
#include "costume/pccservices.h"
#include "core/standin.h"

#include "core/earray.h"
#include "core/nocase.h"
#include "costume/villaindef.h"
#include "system/registry.h"

namespace {

// Keeps one table of hooks for the whole program and puts plain functions in front of it, so
// callers get a neutral answer while a hook is missing. Yes-or-no questions then answer true, and
// the group lookup falls back to a search of the loaded villain groups, with its level range read
// from settings at the time of the call. Installing replaces the whole table, so an owner that
// sets only its own members must start from a copy of pccServices().
PccServices g_services;

int settingOr(const char* name, int fallback) {
    int value = 0;
    return regFindAppInt(name, &value) ? value : fallback;
}

}  // namespace

CritterEditorSelection g_critterEditorSelection;

void pccSetServices(const PccServices& services) { g_services = services; }
const PccServices& pccServices() { return g_services; }

int pccNameValidate(const char* text, bool extraTest) {
    return VTR_CALL_HOOK(g_services, nameValidate, text, extraTest);
}

const char* pccProfanityFirstBadWord(const char* text) {
    // A null text is answered here and does not reach the hook.
    return VTR_HOOK_INSTALLED(g_services, profanityFirstBadWord) && text ? g_services.profanityFirstBadWord(text) : nullptr;
}

int pccArcValidateText(const char* text, int limit) {
    return VTR_CALL_HOOK(g_services, playerArcValidateSmfText, text, limit);
}

bool pccContentUnlocked(const char* name, const Entity* e) {
    return !VTR_HOOK_INSTALLED(g_services, playerCreatedContentUnlocked) || g_services.playerCreatedContentUnlocked(name, e);
}

bool pccVillainGroupFind(const char* name, int set, PcVillainGroupInfo* out) {
    return VTR_HOOK_INSTALLED(g_services, pcVillainGroupFind) ? g_services.pcVillainGroupFind(name, set, out)
                                         : pccVillainGroupFindDefault(name, set, out);
}

bool pccVillainUsable(const char* villain, const Entity* e) {
    return !VTR_HOOK_INSTALLED(g_services, pcVillainUsable) || g_services.pcVillainUsable(villain, e);
}

bool pccVillainUsableInGroup(const char* group, const char* villain, const Entity* e) {
    return !VTR_HOOK_INSTALLED(g_services, pcVillainUsableInGroup) || g_services.pcVillainUsableInGroup(group, villain, e);
}

void pccRefreshEditorLists() {
    VTR_CALL_HOOK(g_services, updateAllCustomCritterLists);
    VTR_CALL_HOOK(g_services, customVillainGroupBuildList);
}

void pccVillainGroupBounds(int* lower, int* upper) {
    if (lower) *lower = settingOr("ArchitectVillainGroupMin", -1);
    if (upper) *upper = settingOr("ArchitectVillainGroupMax", 1000000);
}

// The variant number plays no part here, so every variant of a name finds the same group. On
// failure out keeps its old contents, and it may be null when only existence matters.
bool pccVillainGroupFindDefault(const char* name, int, PcVillainGroupInfo* out) {
    if (!name) return false;
    // Only a group of exactly that name: the by-name lookup answers the generic group otherwise.
    int group = -1;
    for (int i = 0; i < villainGroupCount() && group < 0; ++i)
        if (villainGroupName(i) && nocase::equal(villainGroupName(i), name)) group = i;
    if (group < 0) return false;
    if (out) {
        out->group = group;
        out->minLevel = settingOr("ArchitectLevelMin", 1);
        out->maxLevel = settingOr("ArchitectLevelMax", 54);
        // assign drops ranges left from an earlier lookup, so a reused struct ends with one pair,
        // 1 to 54 when neither setting exists.
        out->levelRanges.assign(1, {out->minLevel, out->maxLevel});
    }
    return true;
}
