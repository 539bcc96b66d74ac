// What the player-made critters and villain groups need of the mission maker, its story-arc
// editor, the chat name rules and the rich-text profanity filter. None of these exist below the
// costume code: each member is a hook its owner installs; left null it answers the neutral value
// given. The mission maker's villain-group lookup has a built-in least form over the game's
// villain groups, with its bounds and level range taken from settings.
#pragma once

#include <vector>

struct BasePowerSet;
struct Entity;

// A game villain group as the mission maker offers it.
struct PcVillainGroupInfo {
    int group = -1;  // the villain group's number
    int minLevel = 1, maxLevel = 54;
    std::vector<std::pair<int, int>> levelRanges;  // lowest and highest level of each range
};

struct PccServices {
    // The player-name rule: 0 valid; 7 too short, 6 too long, 1 blanks (or, with extraTest, a
    // character it refuses), 2 a bad word. Neutral: 0.
    int (*nameValidate)(const char* text, bool extraTest) = nullptr;
    // The first bad word of a text, or null. Neutral: null.
    const char* (*profanityFirstBadWord)(const char* text) = nullptr;
    // Non-zero when the text leaves the story-arc text subset or passes limit. Neutral: 0.
    int (*playerArcValidateSmfText)(const char* text, int limit) = nullptr;
    // Whether the player may use a named piece of mission-maker content. Neutral: true.
    bool (*playerCreatedContentUnlocked)(const char* name, const Entity* e) = nullptr;
    // The mission maker's villain group of that name and variant; false when it offers none.
    // Neutral: the built-in form (pccVillainGroupFindDefault).
    bool (*pcVillainGroupFind)(const char* name, int set, PcVillainGroupInfo* out) = nullptr;
    // Whether a villain may be used in player-made missions, and in that group. Neutral: true.
    bool (*pcVillainUsable)(const char* villain, const Entity* e) = nullptr;
    bool (*pcVillainUsableInGroup)(const char* group, const char* villain, const Entity* e) = nullptr;
    // The story-arc editor's critter lists and the group-name list of its combo boxes.
    void (*updateAllCustomCritterLists)() = nullptr;
    void (*customVillainGroupBuildList)() = nullptr;
};

void pccSetServices(const PccServices& services);
const PccServices& pccServices();

// The members with their neutral answers, so callers need not test for null.
int pccNameValidate(const char* text, bool extraTest);
const char* pccProfanityFirstBadWord(const char* text);
int pccArcValidateText(const char* text, int limit);
bool pccContentUnlocked(const char* name, const Entity* e);
bool pccVillainGroupFind(const char* name, int set, PcVillainGroupInfo* out);
bool pccVillainUsable(const char* villain, const Entity* e);
bool pccVillainUsableInGroup(const char* group, const char* villain, const Entity* e);
void pccRefreshEditorLists();

// The built-in lookup: a game villain group (Defs/villainGroups.def) of that name, usable when
// its number lies strictly between the settings "ArchitectVillainGroupMin" (default -1) and
// "ArchitectVillainGroupMax" (default 1,000,000), with one level range from "ArchitectLevelMin"
// to "ArchitectLevelMax" (1 and 54).
bool pccVillainGroupFindDefault(const char* name, int set, PcVillainGroupInfo* out);
// The mission maker's bounds of usable group numbers (exclusive), from the same settings.
void pccVillainGroupBounds(int* lower, int* upper);

// The story-arc editor's critter choice (-1 none) and the up to three power sets (one per
// category) it granted the preview entity; the editor writes it, removals reset the choice.
struct CritterEditorSelection {
    int critter = -1;
    const BasePowerSet* previewSets[3] = {};
};
extern CritterEditorSelection g_critterEditorSelection;
