// Badge definition files: the record's parse table, the numbers from the attribute files and
// the load of both sets.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/parsetable.h"
#include "movement/badges.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// BadgeDef keeps its texts as pointers that may be null when a definition leaves the field out, so
// readers test them before use.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;

// Words accepted by the "Collection" field. Their values are the ones badgeGetCategoryText
// switches on and badgeGetCollectionText uses as an array index, so a new collection needs an
// entry in both.
constexpr StaticDefine kCollections[] = {
    staticDefineIntRows(),          staticDefineInt("kBadge", kBadge),
    staticDefineInt("kMarket", kMarket), staticDefineInt("kSuperPack", kSuperPack),
    staticDefineInt("kIncarnate", kIncarnate), staticDefineInt("kSupergroup", kSupergroup),
    staticDefineEnd()};

// Words accepted by the "Category" field. The numbers are a contract with badgeGetCategoryText: 1
// to 15 index its text array, 17 to 19 belong to kMarket, 20 and 21 to kSuperPack, 22 and 23 to
// kIncarnate. Two words share 0, which has no heading there, and 16 is not assigned. Renumbering
// here without changing that function would show wrong headings.
constexpr StaticDefine kCategories[] = {
    staticDefineIntRows(),
    staticDefineInt("kNone", 0),
    staticDefineInt("kInternal", 0),
    staticDefineInt("kTourism", 1),
    staticDefineInt("kHistory", 2),
    staticDefineInt("kAccomplishment", 3),
    staticDefineInt("kAchievement", 4),
    staticDefineInt("kPerk", 5),
    staticDefineInt("kGladiator", 6),
    staticDefineInt("kVeteran", 7),
    staticDefineInt("kPVP", 8),
    staticDefineInt("kInvention", 9),
    staticDefineInt("kDefeat", 10),
    staticDefineInt("kEvent", 11),
    staticDefineInt("kFlashback", 12),
    staticDefineInt("kAuction", 13),
    staticDefineInt("kDayJob", 14),
    staticDefineInt("kArchitect", 15),
    staticDefineInt("kContent", 17),
    staticDefineInt("kSignatureStoryArc1", 18),
    staticDefineInt("kSignatureStoryArc2", 19),
    staticDefineInt("kHeroesAndVillains", 20),
    staticDefineInt("kRoguesAndVigilantes", 21),
    staticDefineInt("kEmpyrean", 22),
    staticDefineInt("kAstral", 23),
    staticDefineEnd()};

// Builds a row from a BadgeDef member name, so the stored offset follows the struct when its
// members move. The param slot carries an element count for fixed arrays, and sub carries the word
// list for enumerated numbers.
#define BD(name, type, field, param, sub) {name, type, uint32_t(offsetof(BadgeDef, field)), param, sub, 0}

// Borrowed, not copied: the string passed to badgeSetAttributeFallbackFolder must outlive every
// later load. Null or empty turns the fallback off.
const char* g_fallbackFolder = nullptr;

}  // namespace

// Maps the fields of one definition to BadgeDef. "Known" is a second spelling of "Hinted" and
// fills the same member, and "AwardTextColor" takes four integers. Whatever "Index" reads is
// replaced by numberDefinitions. The empty last row ends the table and must stay last.
const ParseTableRow ParseBadgeDef[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    BD("Index", TOK_INT, index, 0, nullptr),
    BD("Name", kString, name, 0, nullptr),
    BD("FileName", TOK_CURRENTFILE_X | INDIRECT, fileName, 0, nullptr),
    BD("Collection", TOK_INT, collection, 0, kCollections),
    BD("Category", TOK_INT, category, 0, kCategories),
    BD("DisplayTitle", kString, displayTitle, 0, nullptr),
    BD("DisplayTitleVillain", kString, displayTitleVillain, 0, nullptr),
    BD("DisplayHint", kString, displayHint, 0, nullptr),
    BD("DisplayHintVillain", kString, displayHintVillain, 0, nullptr),
    BD("DisplayText", kString, displayText, 0, nullptr),
    BD("DisplayTextVillain", kString, displayTextVillain, 0, nullptr),
    BD("Icon", kString, icon, 0, nullptr),
    BD("VillainIcon", kString, villainIcon, 0, nullptr),
    BD("Reward", kString, reward, 0, nullptr),
    BD("Hinted", kString, hinted, 0, nullptr),
    BD("Known", kString | REDUNDANTNAME, hinted, 0, nullptr),
    BD("Visible", kString, visible, 0, nullptr),
    BD("Requires", kString, requirement, 0, nullptr),
    BD("Meter", kString, meter, 0, nullptr),
    BD("Revoke", kString, revoke, 0, nullptr),
    BD("DisplayButton", kString, displayButton, 0, nullptr),
    BD("ButtonReward", kString, buttonReward, 0, nullptr),
    BD("DoNotCount", TOK_BOOLFLAG, doNotCount, 0, nullptr),
    BD("DisplayPopup", kString, displayPopup, 0, nullptr),
    BD("AwardText", kString, awardText, 0, nullptr),
    BD("AwardTextColor", TOK_INT | FIXED_ARRAY, awardTextColor, 4, nullptr),
    BD("Contacts", kString, contacts, 0, nullptr),
    BD("BadgeValues", TOK_INT, badgeValues, 0, nullptr),
    BD("SteamExport", kString, steamExport, 0, nullptr),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Each "Badge" block becomes a separately allocated BadgeDef whose pointer is appended to defs,
// which is why the set's lookup tables can point straight at the records.
const ParseTableRow ParseBadgeDefList[] = {
    {"Badge", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BadgeDefList, defs), sizeof(BadgeDef), ParseBadgeDef,
     0},
    {},
};

namespace {

// Reads "number name" lines into names; returns the largest number, -1 for none, or -2 when
// neither the file nor the fallback opened.
int readAttributeFile(const char* path, StashTable names) {
    char* bytes = static_cast<char*>(fileAlloc(path, nullptr));
    // Only the file name is carried over to the fallback folder: with the folder "data",
    // "server/db/templates/badges.attribute" is tried as "data/badges.attribute".
    if (!bytes && g_fallbackFolder && g_fallbackFolder[0]) {
        const char* slash = std::strrchr(path, '/');
        std::string alt = std::string(g_fallbackFolder) + "/" + (slash ? slash + 1 : path);
        bytes = static_cast<char*>(fileAlloc(alt.c_str(), nullptr));
    }
    if (!bytes) {
        // The message names the path first asked for, even when the fallback was tried too.
        conPrintf("ERROR: Can't open %s\n", path);
        return -2;
    }
    int highest = -1;
    char* line = bytes;
    while (line) {
        char* words[3] = {};
        char* rest = nullptr;
        // Room for three words lets a line with extra text be told apart from a proper pair; only
        // exactly two words count, so blank lines and longer ones are passed over.
        if (tokenizeLine(line, words, 3, &rest) == 2) {
            char* end = nullptr;
            const long number = std::strtol(words[0], &end, 10);
            // The whole first word must be a number: "12" is taken, "12x" and "x12" are not.
            // Negative numbers are refused, which keeps -1 and -2 free as return values.
            if (end != words[0] && *end == 0 && number >= 0 && number <= 0x7FFFFFFF) {
                stashAddInt(names, words[1], int(number), true);
                // Counts numbers whose name no definition uses as well, so a number reserved in
                // the file is not handed to another badge.
                highest = std::max(highest, int(number));
            }
        }
        line = rest;
    }
    // The words point into this buffer; it can go because the table was created to copy its keys.
    std::free(bytes);
    return highest;
}

// Carries the arguments of badgeLoadDefSet to numberDefinitions, whose callback signature has room
// only for the parse table and the root.
struct Numbering {
    const char* attributeFile = nullptr;
    bool opened = false;
};
// One instance for both sets, so loads must run one after the other.
Numbering g_numbering;

// Runs before the set is published: the numbers are part of the shared copy.
bool numberDefinitions(const ParseTableRow*, void* root) {
    auto* list = static_cast<BadgeDefList*>(root);
    // Lives only for this pass; lookups by name afterwards go through the tables badgeDefSetBuild
    // makes.
    StashTable names = stashTableCreateWithStringKeys(256, kStashCreateCopyKeys, __FILE__, __LINE__);
    int highest = readAttributeFile(g_numbering.attributeFile, names);
    g_numbering.opened = highest != -2;
    // Number 0 is the number table's empty key, so unnumbered badges start at 1.
    highest = std::max(highest, 0);
    for (int i = 0; i < eaSize(&list->defs); ++i) {
        BadgeDef* d = list->defs[i];
        int number = -1;
        if (d->name && stashFindInt(names, d->name, &number)) {
            d->index = number;
        } else {
            // Badges missing from the attribute file are numbered upwards from its largest number,
            // in list order: with 40 as the largest, the first gets 41 and the next 42. Reordering
            // the definitions therefore changes these numbers. If the file could not be read,
            // every badge is numbered this way from 1.
            d->index = ++highest;
            // A later definition of the same name then finds this number instead of using up a new
            // one.
            if (d->name) stashAddInt(names, d->name, d->index, true);
        }
    }
    stashTableDestroy(names);
    return true;
}

}  // namespace

// Takes effect at the next load; sets already loaded keep their numbers.
void badgeSetAttributeFallbackFolder(const char* folder) { g_fallbackFolder = folder; }

// Loads one set in a fixed order: drop the old lookups, empty the list, parse and number, then
// build the new lookups. BadgeDef pointers from an earlier load of the same list must not be used
// afterwards. A null binName loads without a cache or shared copy.
bool badgeLoadDefSet(BadgeDefSet* set, BadgeDefList* list, const char* defFile, const char* binName,
                     const char* attributeFile, int limit) {
    // Goes first because the set's tables point at records that the next call clears.
    badgeDefSetClear(set);
    StructClearAndZero(ParseBadgeDefList, list, sizeof *list);
    StructInitFields(sizeof *list, list, ParseBadgeDefList);
    // Must be set before the parser call, which runs numberDefinitions.
    g_numbering = Numbering{attributeFile, false};
    char shared[256] = "";
    if (binName) std::snprintf(shared, sizeof shared, kParserSharedNameFormat, binName);
    bool ok = ParserLoadFilesShared(binName, list, binName ? shared : nullptr, nullptr, defFile, 0,
                                    ParseBadgeDefList, sizeof *list, nullptr, nullptr, numberDefinitions, nullptr);
    // Built even when the load failed, so the set has its limit and tables in either case. It also
    // resets the player's badge words, see badgeRebuildWords.
    badgeDefSetBuild(set, list->defs, limit);
    // False as well when an index was outside the limit; the remaining badges can still be looked
    // up.
    return ok && set->loadedCleanly;
}

bool badgeLoadDefFile(bool supergroup, const char* defFile, const char* attributeFile, int limit) {
    // Static because the sets keep pointers into these lists long after the call returns.
    static BadgeDefList s_badges, s_sgBadges;
    // The cache is named after the definition file: "defs/badges.def" reads "badges.bin".
    const char* slash = defFile ? std::strrchr(defFile, '/') : nullptr;
    std::string binName = slash ? slash + 1 : (defFile ? defFile : "");
    // Cuts at the last dot only, so "a.b.def" gives "a.b.bin".
    if (const size_t dot = binName.rfind('.'); dot != std::string::npos) binName.resize(dot);
    binName += ".bin";
    return badgeLoadDefSet(supergroup ? &badgeSgDefs() : &badgeDefs(), supergroup ? &s_sgBadges : &s_badges,
                           defFile, binName.c_str(), attributeFile, limit);
}

bool badgeLoadDefs() {
    // Both results are stored before they are combined, so a failed first load does not skip the
    // second.
    const bool a = badgeLoadDefFile(false, "defs/badges.def", "server/db/templates/badges.attribute", kBadgeMax);
    const bool b = badgeLoadDefFile(true, "defs/supergroup_badges.def",
                                    "server/db/templates/supergroup_badges.attribute", kSgBadgeMax);
    return a && b;
}
