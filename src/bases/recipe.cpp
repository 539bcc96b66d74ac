/*
 * Loads the recipe definitions, indexes them for lookup, and decides which recipes a player is
 * offered and may craft. A load clears the old state, parses into one global set and then builds
 * the name dictionary and four further indexes, which hold pointers into that set and so must be
 * rebuilt or cleared along with it. Text keys are case-folded both when stored and when looked up.
 * Offers test their requirements in an evaluator owned here, which binds the entity, the workshop
 * item and the recipe; the crafting check uses the character evaluator instead.
 */
#include "bases/recipe.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "system/error.h"
#include "textparser/eval.h"
#include "textparser/parserlink.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

// The link descriptors are defined elsewhere. The parse tables below use them to turn names in the
// text into pointers to details, salvage and powers.
extern ParseLinkDesc g_detailLink;
extern ParseLinkDesc g_baseSalvageLink;
extern ParseLinkDesc g_basePowerLink;

// Owns the recipe records. Pointers returned by the find functions and held in the indexes lead
// into it and die with detailRecipesClear.
DetailRecipeSet g_DetailRecipeSet;

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kLink = TOK_LINK_X | INDIRECT;
// The salvage type that gets an entry in the by-salvage index; recipesForSalvage finds nothing for
// other types.
constexpr int kSalvageKindIndexed = 1;
constexpr int kChatKindSystem = 3;

constexpr StaticDefine kRarityNames[] = {
    staticDefineIntRows(),         staticDefineInt("Common", kRecipeRarity_Common),
    staticDefineInt("Uncommon", kRecipeRarity_Uncommon), staticDefineInt("Rare", kRecipeRarity_Rare),
    staticDefineInt("VeryRare", kRecipeRarity_VeryRare), staticDefineEnd(),
};
constexpr StaticDefine kTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Workshop", kRecipeType_Workshop),
    staticDefineInt("Drop", kRecipeType_Drop),
    staticDefineInt("Memorized", kRecipeType_Memorized),
    staticDefineEnd(),
};
constexpr StaticDefine kFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("NoGenericBadgeCredit", int(kRecipeFlag_NoGenericBadgeCredit)),
    staticDefineInt("NoLevelDisplayed", int(kRecipeFlag_NoLevelDisplayed)),
    staticDefineInt("NoTrade", int(kRecipeFlag_NoTrade)),
    staticDefineInt("Certification", int(kRecipeFlag_Certification)),
    staticDefineInt("Voucher", int(kRecipeFlag_Voucher)),
    staticDefineInt("NoRefund", int(kRecipeFlag_NoRefund)),
    staticDefineInt("FixedLevel", int(kRecipeFlag_FixedLevel)),
    staticDefineInt("ForceClaimDelay", int(kRecipeFlag_ForceClaimDelay)),
    staticDefineEnd(),
};

// One component per line, amount first: "Salvage 3 SomeName" gives amount 3 and a link to the
// salvage of that name.
const ParseTableRow ParseRecipeSalvage[] = {
    {"Amount", TOK_INT | STRUCTPARAM, offsetof(RecipeSalvageComponent, amount), 0, nullptr, 0},
    {"Salvage", kLink | STRUCTPARAM, offsetof(RecipeSalvageComponent, salvage), 0, &g_baseSalvageLink, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseRecipePower[] = {
    {"Amount", TOK_INT | STRUCTPARAM, offsetof(RecipePowerComponent, amount), 0, nullptr, 0},
    {"Power", kLink | STRUCTPARAM, offsetof(RecipePowerComponent, power), 0, &g_basePowerLink, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Takes the offset from DetailRecipe itself, so a row follows its field when the struct is
// rearranged. The param is the default for plain values and the element size for struct lists.
#define DR(name, type, field, param, sub) {name, type, offsetof(DetailRecipe, field), param, sub, 0}

}  // namespace

// Rows marked STRUCTPARAM are read by position on the opening line, so their order is part of the
// file format. A REDUNDANTNAME row is a second spelling that writes the same field: "Salvage" and
// "SalvageComponent" lines both fill ppSalvagesRequired. A recipe that leaves out NumUses gets 1,
// and one without Type is a Workshop recipe.
const ParseTableRow ParseDetailRecipe[] = {
    DR("SourceFile", TOK_CURRENTFILE_X | INDIRECT, pchSourceFile, 0, nullptr),
    DR("Name", kString | STRUCTPARAM, pchName, 0, nullptr),
    DR("DisplayName", kString | STRUCTPARAM, pchDisplayName, 0, nullptr),
    DR("DisplayHelp", kString | STRUCTPARAM, pchDisplayHelp, 0, nullptr),
    DR("DisplayShortHelp", kString | STRUCTPARAM, pchDisplayShortHelp, 0, nullptr),
    DR("Icon", kString | STRUCTPARAM, pchIcon, 0, nullptr),
    {"{", TOK_START, 0, 0, nullptr, 0},
    DR("DisplayTabName", kString, pchDisplayTabName, 0, nullptr),
    DR("DetailIcon", kLink, pDetailIcon, 0, &g_detailLink),
    DR("Workshop", kLink | EARRAY, ppWorkshops, 0, &g_detailLink),
    DR("Salvage", kStructList, ppSalvagesRequired, sizeof(RecipeSalvageComponent), ParseRecipeSalvage),
    DR("SalvageComponent", kStructList | REDUNDANTNAME, ppSalvagesRequired, sizeof(RecipeSalvageComponent),
       ParseRecipeSalvage),
    DR("PowerComponent", kStructList, ppPowersRequired, sizeof(RecipePowerComponent), ParseRecipePower),
    DR("AdditionalComponents", kStringArray, ppchAdditionalComponents, 0, nullptr),
    DR("Detail", kLink, pDetailReward, 0, &g_detailLink),
    DR("DetailReward", kLink | REDUNDANTNAME, pDetailReward, 0, &g_detailLink),
    DR("Reward", kStringArray, ppchReward, 0, nullptr),
    DR("TableReward", kStringArray | REDUNDANTNAME, ppchReward, 0, nullptr),
    DR("Enhancement", kString, pchEnhancementReward, 0, nullptr),
    DR("EnhancementReward", kString | REDUNDANTNAME, pchEnhancementReward, 0, nullptr),
    DR("Recipe", kString, pchRecipeReward, 0, nullptr),
    DR("RecipeReward", kString | REDUNDANTNAME, pchRecipeReward, 0, nullptr),
    DR("PowerReward", kString, pchPowerReward, 0, nullptr),
    DR("IncarnateReward", kString, pchIncarnateReward, 0, nullptr),
    DR("Requires", kStringArray, ppchRequires, 0, nullptr),
    DR("Rarity", TOK_INT, rarity, kRecipeRarity_Common, kRarityNames),
    DR("Level", TOK_INT, level, 0, nullptr),
    DR("LevelMin", TOK_INT, levelMin, 0, nullptr),
    DR("LevelMax", TOK_INT, levelMax, 0, nullptr),
    DR("CreationCost", kStringArray, ppchCreationCost, 0, nullptr),
    DR("SellToVendor", TOK_INT, sellToVendor, 0, nullptr),
    DR("BuyFromVendor", TOK_INT, buyFromVendor, 0, nullptr),
    DR("NumUses", TOK_INT, numUses, 1, nullptr),
    DR("Type", TOK_INT, type, kRecipeType_Workshop, kTypeNames),
    DR("MaxInvAmount", TOK_INT, maxInvAmount, kRecipeDefaultMaxInvAmount, nullptr),
    DR("CreatesEnhancement", TOK_INT, createsEnhancement, 0, nullptr),
    DR("CreatesInspiration", TOK_INT, createsInspiration, 0, nullptr),
    DR("CreatesSalvage", TOK_INT, createsSalvage, 0, nullptr),
    DR("CreatesRecipe", TOK_INT, createsRecipe, 0, nullptr),
    DR("CreatesRequires", kStringArray, ppchCreatesRequires, 0, nullptr),
    DR("ReceiveRequires", kStringArray, ppchReceiveRequires, 0, nullptr),
    DR("NeverReceiveRequires", kStringArray, ppchNeverReceiveRequires, 0, nullptr),
    DR("AuctionRequires", kStringArray, ppchAuctionRequires, 0, nullptr),
    DR("DisplayCreatesRequiresFail", kString, pchDisplayCreatesRequiresFail, 0, nullptr),
    DR("DisplayReceiveRequiresFail", kString, pchDisplayReceiveRequiresFail, 0, nullptr),
    DR("DisplayReceive", kString, pchDisplayReceive, 0, nullptr),
    DR("DisplayClaimConfirmation", kString, pchDisplayClaimConfirmation, 0, nullptr),
    DR("Flags", TOK_FLAGS, flags, 0, kFlagNames),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseDetailRecipeSet[] = {
    {"DetailRecipe", kStructList, offsetof(DetailRecipeSet, ppRecipes), sizeof(DetailRecipe), ParseDetailRecipe, 0},
    {},
};

namespace {

// Makes the key form used by the indexes; null becomes an empty key. The cast to unsigned char
// keeps bytes above 127 from reaching the fold as negative numbers.
std::string fold(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) c = char(nocase::fold(static_cast<unsigned char>(c)));
    return out;
}

// The recipes that share a name apart from the level at its end: the first one met and the lowest
// and highest level among them.
struct BaseNameEntry {
    const DetailRecipe* first = nullptr;
    int minLevel = 0;
    int maxLevel = 0;
};

// Built after a load; the lists are EArrays so callers can walk them as the other indexes.
struct RecipeIndexes {
    std::unordered_map<std::string, const DetailRecipe**> byTab;
    std::unordered_map<std::string, const DetailRecipe*> byEnhancementLevel;
    std::unordered_map<std::string, BaseNameEntry> byBaseName;
    std::unordered_map<std::string, const DetailRecipe**> bySalvage;

    // The lists are EArrays that the maps hold as bare pointers, so they are destroyed before the
    // maps are emptied; clearing the maps alone would leak them. The recipes in them belong to the
    // set and are left alone.
    void clear() {
        for (auto& [k, list] : byTab) eaDestroy(&list);
        for (auto& [k, list] : bySalvage) eaDestroy(&list);
        byTab.clear();
        byEnhancementLevel.clear();
        byBaseName.clear();
        bySalvage.clear();
    }
    void reserve(size_t n) {
        // One and a half times the count, rounded up: 5 recipes reserve 8. This only avoids
        // rehashing while the indexes fill.
        const size_t size = (n * 3 + 1) / 2;
        byTab.reserve(size);
        byEnhancementLevel.reserve(size);
        byBaseName.reserve(size);
        bySalvage.reserve(size);
    }
};
RecipeIndexes g_index;

// The number after a name's last "_", when the rest parses completely.
bool levelOfName(const char* name, int* level, size_t* cut) {
    const char* underscore = name ? std::strrchr(name, '_') : nullptr;
    if (!underscore || !underscore[1]) return false;
    char* end = nullptr;
    const long v = std::strtol(underscore + 1, &end, 10);
    if (*end) return false;
    *level = int(v);
    *cut = size_t(underscore - name);
    return true;
}

void pushTo(std::unordered_map<std::string, const DetailRecipe**>& map, const std::string& key,
            const DetailRecipe* r) {
    // A new key starts as a null list, and eaPush updates the pointer stored in the map when the
    // array is created or grows.
    eaPush(&map[key], r);
}

bool dropRewards(const ParseTableRow*, void* root) {
    auto* set = static_cast<DetailRecipeSet*>(root);
    for (int i = 0; i < eaSize(&set->ppRecipes); ++i) {
        DetailRecipe* r = set->ppRecipes[i];
        if (!r) continue;
        // Destroying the array releases only its pointers, so the strings are freed first. Recipes
        // come out of this with no ppchReward, and code here must not depend on it.
        for (int j = 0; j < eaSize(&r->ppchReward); ++j) std::free(const_cast<char*>(r->ppchReward[j]));
        eaDestroy(&r->ppchReward);
    }
    return true;
}

}  // namespace

// Rebuilds the dictionary and all four indexes from the set. A duplicate name or a wrong level is
// reported and makes the result false, but indexing carries on, so lookups work for the remaining
// recipes.
bool detailRecipesIndex(DetailRecipeSet* set) {
    g_index.clear();
    itemDict_Clear(&g_RecipeDict);
    eaDestroy(&g_RecipeDict.ppDefs);
    const int n = eaSize(&set->ppRecipes);
    for (int i = 0; i < n; ++i) eaPush(&g_RecipeDict.ppDefs, reinterpret_cast<ItemDefHeader*>(set->ppRecipes[i]));
    bool ok = itemDict_BuildIndex(&g_RecipeDict, dbidmap_Get(kInventoryType_Recipe), false);
    for (int i = 0; i < n; ++i) {
        const DetailRecipe* r = set->ppRecipes[i];
        // The dictionary returns one record per name. If looking up a recipe's own name yields a
        // different record, two recipes share that name.
        if (r && r->pchName &&
            reinterpret_cast<const DetailRecipe*>(itemDict_Find(&g_RecipeDict, r->pchName)) != r) {
            Errorf("duplicate recipe name %s", r->pchName);
            ok = false;
        }
    }
    g_index.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const DetailRecipe* r = set->ppRecipes[i];
        if (!r) continue;
        if (r->pchDisplayTabName) pushTo(g_index.byTab, fold(r->pchDisplayTabName), r);
        if (r->pchEnhancementReward) {
            char key[512];
            // recipeFindByNameLevel builds its key with the same format and buffer size; change
            // both together or the lookups miss.
            std::snprintf(key, sizeof key, "%s_%d", r->pchEnhancementReward, r->level);
            // emplace keeps the entry already there, so the first recipe wins when several make
            // the same enhancement at the same level.
            g_index.byEnhancementLevel.emplace(fold(key), r);
        }
        int nameLevel = 0;
        size_t cut = 0;
        // Recipes with level 0, or whose name does not end in a number, stay out of the base-name
        // index without a report.
        if (r->level && levelOfName(r->pchName, &nameLevel, &cut)) {
            if (nameLevel != r->level) {
                // A name ending in "_0" may carry any level without an error, but the recipe is
                // not indexed by base name.
                if (nameLevel) {
                    Errorf("recipe level %d does not match the name %s", r->level, r->pchName);
                    ok = false;
                }
            } else {
                // The key is the name without its level: "Heal_10" and "Heal_25" share "heal",
                // whose range becomes 10 to 25. A new entry starts at the recipe's own level,
                // because a starting minimum of 0 would never be raised.
                auto [it, added] = g_index.byBaseName.try_emplace(fold(std::string(r->pchName, cut).c_str()));
                BaseNameEntry& e = it->second;
                if (added) e = {r, r->level, r->level};
                e.minLevel = std::min(e.minLevel, r->level);
                e.maxLevel = std::max(e.maxLevel, r->level);
            }
        }
        // Only Drop recipes are filed by salvage, so recipesForSalvage never returns workshop or
        // memorized ones.
        if (r->type == kRecipeType_Drop)
            for (int j = 0; j < eaSize(&r->ppSalvagesRequired); ++j) {
                const Salvage* s = r->ppSalvagesRequired[j] ? r->ppSalvagesRequired[j]->salvage : nullptr;
                if (s && s->pchName && s->type == kSalvageKindIndexed) pushTo(g_index.bySalvage, fold(s->pchName), r);
            }
    }
    return ok;
}

// Reads the binary, or the .recipe text files with fromText. The clear has to come first because
// the indexes still point at the old records.
bool detailRecipesLoad(bool fromText) {
    detailRecipesClear();
    char shared[128];
    std::snprintf(shared, sizeof shared, kParserSharedNameFormat, kRecipeSharedName);
    const bool loaded = ParserLoadFilesShared(fromText ? nullptr : kRecipeBin, &g_DetailRecipeSet, shared, "defs",
                                              ".recipe", PARSER_NOSHAREDMEMORY, ParseDetailRecipeSet,
                                              sizeof g_DetailRecipeSet, nullptr, &dropRewards, nullptr, nullptr);
    // The indexing stands left of && so that it runs even after a failed load and the indexes
    // match whatever was read.
    return detailRecipesIndex(&g_DetailRecipeSet) && loaded;
}

// The indexes and the dictionary go before the records they point to. Lists and recipes obtained
// earlier are invalid after this call.
void detailRecipesClear() {
    g_index.clear();
    itemDict_Clear(&g_RecipeDict);
    eaDestroy(&g_RecipeDict.ppDefs);
    StructClearFields(ParseDetailRecipeSet, &g_DetailRecipeSet);
    g_DetailRecipeSet = {};
    for (ParseLinkDesc* desc : {&g_baseSalvageLink, &g_basePowerLink}) ParserLinkClearCaches(desc);
}

const DetailRecipe* detailRecipeFind(const char* name) {
    if (!name || !*name) return nullptr;
    return reinterpret_cast<const DetailRecipe*>(itemDict_Find(&g_RecipeDict, name));
}

// A linear scan, as no index is kept by id; avoid it in loops over many recipes.
const DetailRecipe* detailRecipeFindById(int id) {
    for (int i = 0; i < eaSize(&g_DetailRecipeSet.ppRecipes); ++i)
        if (g_DetailRecipeSet.ppRecipes[i] && g_DetailRecipeSet.ppRecipes[i]->id == id)
            return g_DetailRecipeSet.ppRecipes[i];
    return nullptr;
}

// Searches by the enhancement a recipe makes, not by the recipe's name, and needs the exact level.
// Case does not matter.
const DetailRecipe* recipeFindByNameLevel(const char* enhancementName, int level) {
    if (!enhancementName) return nullptr;
    char key[512];
    std::snprintf(key, sizeof key, "%s_%d", enhancementName, level);
    auto it = g_index.byEnhancementLevel.find(fold(key));
    return it == g_index.byEnhancementLevel.end() ? nullptr : it->second;
}

// Searches by the recipe's own name with the level appended: "Heal" and 25 look up "Heal_25".
const DetailRecipe* recipeFindByLinkLevel(const char* name, int level) {
    if (!name) return nullptr;
    char key[512];
    std::snprintf(key, sizeof key, "%s_%d", name, level);
    return detailRecipeFind(key);
}

namespace {
// The pointer leads into the map and is valid until the next index build or clear.
const BaseNameEntry* baseNameEntry(const char* baseName) {
    auto it = g_index.byBaseName.find(fold(baseName));
    return it == g_index.byBaseName.end() ? nullptr : &it->second;
}
const DetailRecipe* const* listAt(const std::unordered_map<std::string, const DetailRecipe**>& map,
                                  const char* key) {
    // The returned list still belongs to the index: callers may walk it but not change or destroy
    // it. Null means there is no recipe for the key.
    if (!key) return nullptr;
    auto it = map.find(fold(key));
    return it == map.end() ? nullptr : it->second;
}
}  // namespace

// -1 means the base name is unknown. The range covers just the recipes whose level agrees with the
// number in their name.
int recipeMinLevel(const char* baseName) {
    const BaseNameEntry* e = baseNameEntry(baseName);
    return e ? e->minLevel : -1;
}
int recipeMaxLevel(const char* baseName) {
    const BaseNameEntry* e = baseNameEntry(baseName);
    return e ? e->maxLevel : -1;
}
bool recipeHasBaseName(const char* baseName) { return baseNameEntry(baseName) != nullptr; }
const DetailRecipe* const* recipesForTab(const char* tabName) { return listAt(g_index.byTab, tabName); }
const DetailRecipe* const* recipesForSalvage(const char* salvageName) { return listAt(g_index.bySalvage, salvageName); }

// ---- The evaluator ----

namespace {

EvalContext* g_recipeEval = nullptr;

bool startsWithTab(const char* field) { return nocase::startsWith(field, "tab"); }

// Handles "recipe>". It takes one field name off the stack and pushes one result on either path,
// which keeps the rest of the expression aligned. Without a bound recipe, or for an unknown field,
// the result is 0.
void opRecipe(EvalContext* context) {
    const char* field = evalPopString(context);
    void* bound = nullptr;
    const auto* r = evalGetPointerVar(context, "Recipe", &bound) ? static_cast<const DetailRecipe*>(bound) : nullptr;
    if (r && field && (nocase::equal(field, "category") || startsWithTab(field)))
        evalPushString(context, r->pchDisplayTabName ? r->pchDisplayTabName : "");
    else
        evalPushInt(context, 0);
}

// Handles "detail>" and, like the recipe operator, pushes exactly one value on every path. The
// fields are category (or anything starting with "tab"), function, params and name.
void opDetail(EvalContext* context) {
    const char* field = evalPopString(context);
    void* bound = nullptr;
    if (!field || !evalGetPointerVar(context, "Detail", &bound)) {
        evalPushInt(context, 0);
        return;
    }
    const bool category = nocase::equal(field, "category") || startsWithTab(field);
    const bool function = nocase::equal(field, "function");
    const bool params = nocase::equal(field, "params");
    const bool name = nocase::equal(field, "name");
    const auto* item = static_cast<const RoomDetail*>(bound);
    // The variable was found but holds no placed item or no definition. The known fields then give
    // "*" instead of 0, so expressions that compare strings still get a string.
    if (!item || !item->info) {
        if (category || function || params || name) evalPushString(context, "*");
        else evalPushInt(context, 0);
        return;
    }
    const Detail* d = item->info;
    if (category) evalPushString(context, d->pchDisplayTabName ? d->pchDisplayTabName : "");
    else if (function) evalPushString(context, detailFunctionName(d->eFunction));
    else if (params) evalPushString(context, eaSize(&d->ppchFunctionParams) ? d->ppchFunctionParams[0] : "none");
    else if (name) evalPushString(context, d->pchName ? d->pchName : "");
    else evalPushInt(context, 0);
}

}  // namespace

EvalContext* recipeEvaluator() {
    // Created on first use and then shared by later calls, so operators are registered once.
    if (!g_recipeEval) {
        g_recipeEval = evalCreate();
        chareval_RegisterOperators(g_recipeEval);
        evalAddAutoFunc(g_recipeEval);
        evalAddFunction(g_recipeEval, "recipe>", &opRecipe, 1, 1, 0);
        evalAddFunction(g_recipeEval, "detail>", &opDetail, 1, 1, 0);
    }
    return g_recipeEval;
}

bool recipeEvalRequires(const DetailRecipe* recipe, Entity* e, const RoomDetail* item, const char* const* words) {
    // A recipe without requirements passes, and the evaluator is not touched.
    if (!words || !eaSize(&words)) return true;
    EvalContext* context = recipeEvaluator();
    // The context is shared, so every variable is set again on each call, even to null; otherwise
    // an expression could read the entity or item of the previous call.
    evalSetPointerVar(context, "Entity", e);
    // Workshop requirements read the item as "Detail" through "detail>"; "DetailSrc" is its
    // other name.
    evalSetPointerVar(context, "DetailSrc", const_cast<RoomDetail*>(item));
    evalSetPointerVar(context, "Detail", const_cast<RoomDetail*>(item));
    evalSetPointerVar(context, "Recipe", const_cast<DetailRecipe*>(recipe));
    // Drops whatever an earlier expression left behind, so that the value popped below comes from
    // these words.
    evalClearStacks(context);
    evalExecuteArray(context, words);
    return evalPopInt(context) != 0;
}

// ---- Offers ----

RecipePlayerState& recipePlayerState() {
    // One state for the whole program, zeroed on the first call. It is returned by reference, so a
    // caller that sets anyWorkshop or recipeOverride changes the offers from then on.
    static RecipePlayerState s{};
    return s;
}

// An entity with a character is needed even when anyWorkshop is set; that switch only replaces the
// test of the item's category.
bool detailRecipeWorkshopMatches(const Entity* e, const RoomDetail* item) {
    if (!e || !e->pchar) return false;
    if (recipePlayerState().anyWorkshop) return true;
    if (!item || !item->info || !item->info->pchCategory) return false;
    return nocase::equal(item->info->pchCategory, "workshop") || nocase::equal(item->info->pchCategory, "empowerment");
}

// Builds a new list on each call, which the caller must destroy; it is null when nothing is
// offered. The recipes come in reverse order of the set.
const DetailRecipe** detailRecipesForWorkshop(Entity* e, const RoomDetail* item, const char* workshopName) {
    const DetailRecipe** out = nullptr;
    const bool atWorkshop = detailRecipeWorkshopMatches(e, item) ||
                            (workshopName && nocase::equal(workshopName, kIncarnateWorktable));
    // The override skips the Requires test, but at a workshop a recipe must still name that
    // workshop.
    const bool all = recipePlayerState().recipeOverride != 0;
    const Character* c = e ? e->pchar : nullptr;
    for (int i = eaSize(&g_DetailRecipeSet.ppRecipes) - 1; i >= 0; --i) {
        const DetailRecipe* r = g_DetailRecipeSet.ppRecipes[i];
        if (!r) continue;
        bool offer = false;
        if (atWorkshop) {
            bool qualifies = false;
            for (int j = 0; j < eaSize(&r->ppWorkshops) && !qualifies; ++j) {
                const Detail* w = r->ppWorkshops[j];
                // A workshop qualifies either as the very definition of the placed item or by
                // name, which serves callers that have no item.
                qualifies = w && ((item && item->info == w) ||
                                  (workshopName && w->pchName && nocase::equal(w->pchName, workshopName)));
            }
            // Recipes of other types are offered at a workshop only when they have a vendor price:
            // a Drop recipe with BuyFromVendor 500 can appear, one with 0 cannot.
            if (!qualifies || (r->type != kRecipeType_Workshop && r->buyFromVendor <= 0)) continue;
            offer = all || recipeEvalRequires(r, e, item, r->ppchRequires);
        } else if (all) {
            offer = true;
        } else {
            // Away from a workshop the list shows recipes the character holds, plus memorized ones
            // whose requirements are met.
            offer = (c && character_RecipeCount(c, r) > 0) ||
                    (r->type == kRecipeType_Memorized && recipeEvalRequires(r, e, item, r->ppchRequires));
        }
        if (offer) eaPush(&out, r);
    }
    return out;
}

// ---- The crafting check ----

namespace {

bool evalWords(const Character* c, const DetailRecipe* r, const char* const* words) {
    return chareval_Eval(r->pchSourceFile ? r->pchSourceFile : "", words, c) != 0;
}

// Timers identify a power by its set index and its index in the set, so both must match. A power
// without an owning set is looked up under set -1.
bool recharging(const Entity* e, const Power* p) {
    if (!e || !e->powerInfo || !p) return false;
    const int set = p->pOwnerSet ? p->pOwnerSet->iIndex : -1;
    for (int i = 0; i < eaSize(&e->powerInfo->ppRechargeTimers); ++i) {
        const PowerRechargeTimer* t = e->powerInfo->ppRechargeTimers[i];
        if (t && t->powerSet == set && t->power == p->iIndex && t->fRechargeLeft != 0) return true;
    }
    return false;
}

// Returns -1 for a missing token, which differs from a token of value 0. A requirement of 0 raid
// points therefore still fails for a supergroup that has no such token.
int sgTokenValue(const Supergroup* sg, const char* name) {
    for (int i = 0; sg && i < eaSize(&sg->tokens); ++i)
        if (sg->tokens[i] && sg->tokens[i]->reward && nocase::equal(sg->tokens[i]->reward, name))
            return sg->tokens[i]->val;
    return -1;
}

bool sgHoldsItemOfPower(const Supergroup* sg, const char* name) {
    for (int i = 0; sg && name && i < eaSize(&sg->specialItems); ++i) {
        const auto* special = static_cast<const SgSpecialItem*>(sg->specialItems[i]);
        const auto* d = special ? static_cast<const Detail*>(special->item) : nullptr;
        if (d && d->eFunction == kDetailFunc_ItemOfPower && d->pchName && nocase::equal(d->pchName, name)) return true;
    }
    return false;
}

// The words are read as pairs of kind and value: "prestige 5000 iop Name" is two conditions, and
// all must hold. An unpaired last word and unknown kinds are ignored.
bool additionalComponentsMet(const Entity* e, const DetailRecipe* r) {
    const Supergroup* sg = e ? e->supergroup : nullptr;
    const int n = eaSize(&r->ppchAdditionalComponents);
    for (int i = 0; i + 1 < n; i += 2) {
        const char* kind = r->ppchAdditionalComponents[i];
        const char* value = r->ppchAdditionalComponents[i + 1];
        if (!kind || !value) continue;
        if (nocase::equal(kind, "raidpoints")) {
            if (!sg || sgTokenValue(sg, "raidpoints") < std::atoi(value) ||
                !sgroup_HasPermissionByName(e, kSpendRaidPointsPermission))
                return false;
        } else if (nocase::equal(kind, "prestige")) {
            // Spending prestige is checked against the same permission as spending raid points.
            if (!sg || sg->prestige < std::atoi(value) || !sgroup_HasPermissionByName(e, kSpendRaidPointsPermission))
                return false;
        } else if (nocase::equal(kind, "iop")) {
            if (!sg || !sgHoldsItemOfPower(sg, value)) return false;
        }
    }
    return true;
}

const BasePower* powerByFullName(const char* name) {
    return name && *name ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, name, false) : nullptr;
}

// Tests whether the character can take what the recipe makes; the ingredients are not looked at
// here.
bool roomForProducts(const Character* c, const DetailRecipe* r) {
    if (r->createsSalvage > 0) {
        const int cap = character_InventoryCapacity(c, kInventoryType_Salvage);
        // A negative capacity means no limit. With capacity 30 and 28 used, a recipe that makes 3
        // is refused, because 31 is above 30.
        if (cap >= 0 && c->salvageUsed + r->createsSalvage > cap) return false;
    }
    if (r->createsEnhancement > 0 && character_CountBoostInventory(c) < r->createsEnhancement) return false;
    if (r->createsRecipe > 0) {
        const int cap = character_InventoryCapacity(c, kInventoryType_Recipe);
        if (cap >= 0 && c->recipeUsed + r->createsRecipe > cap) return false;
    }
    if (r->createsInspiration > 0 && character_CountEmptyBoostSlots(c) < r->createsInspiration) return false;
    if (r->pchPowerReward) {
        const BasePower* p = powerByFullName(r->pchPowerReward);
        // A power name that cannot be resolved refuses the craft here, whereas the incarnate
        // reward below refuses only a power already owned.
        if (!p || character_OwnsPower(c, p)) return false;
    }
    if (r->pchIncarnateReward) {
        const BasePower* p = powerByFullName(r->pchIncarnateReward);
        if (p && character_OwnsPower(c, p)) return false;
    }
    return true;
}

}  // namespace

int64_t detailRecipeCost(const Character* c, const DetailRecipe* r, bool withCoupon) {
    if (!r || !eaSize(&r->ppchCreationCost)) return 0;
    int64_t cost = chareval_Eval(r->pchSourceFile ? r->pchSourceFile : "", r->ppchCreationCost, c);
    // The reduced cost is cut toward zero, so 12.9 becomes 12. The crafting check calls this
    // function too, which keeps a displayed price and the tested price equal.
    if (withCoupon) cost = int64_t(std::trunc(double(cost) * kRecipeCouponRate));
    return cost;
}

// Gathers failures in ok instead of returning, so that components is filled for every salvage row.
// A negative mode skips the test of room for the products, and mode 0 also refuses powers that are
// recharging. Without an entity, the ingredient, cost and ownership tests are skipped.
bool detailRecipeCanCraft(const Character* c, const DetailRecipe* r, const GenericInvItem*** components,
                          bool ownedOnly, bool withCoupon, int mode) {
    if (!c || !r) return false;
    bool ok = true;
    if (eaSize(&r->ppchRequires) && !evalWords(c, r, r->ppchRequires)) ok = false;
    const Entity* e = c->entity;
    if (e) {
        for (int i = 0; i < eaSize(&r->ppSalvagesRequired); ++i) {
            const RecipeSalvageComponent* sc = r->ppSalvagesRequired[i];
            const Salvage* s = sc ? sc->salvage : nullptr;
            GenericInvItem* held =
                s && s->pchName ? character_FindInventoryItemByName(c, kInventoryType_Salvage, s->pchName) : nullptr;
            // A row without salvage leaves held null, so the first half of this test also guards
            // the read of sc->amount.
            if (!held || held->amount < sc->amount) ok = false;
            // Null is pushed for an ingredient not held, so entry i of the list belongs to row i
            // of ppSalvagesRequired.
            if (components) eaPush(components, const_cast<const GenericInvItem*>(held));
        }
        for (int i = 0; i < eaSize(&r->ppPowersRequired); ++i) {
            const RecipePowerComponent* pc = r->ppPowersRequired[i];
            const Power* owned = pc && pc->power ? character_OwnsPower(c, pc->power) : nullptr;
            if (!owned) {
                ok = false;
            } else if (mode == 0 && recharging(e, owned)) {
                // The chat hook may not be installed; the message is then dropped, but the craft
                // is still refused.
                if (const auto say = VTR_HOOK_MEMBER(svcChat(), systemMessage)) say(localizedPrintf("CraftingPowerRechargingError"), kChatKindSystem);
                ok = false;
            }
        }
        if (ok && eaSize(&r->ppchCreationCost)) {
            const GenericInvItem* coupon =
                withCoupon ? character_FindInventoryItemByName(c, kInventoryType_Salvage, kRecipeCouponSalvage) : nullptr;
            // Asking for the coupon price without holding a coupon fails the craft; it does not
            // fall back to the full price.
            if (withCoupon && (!coupon || coupon->amount < 1)) ok = false;
            const int64_t cost = detailRecipeCost(c, r, withCoupon);
            // A cost of 0 or less is free, so it passes whatever influence the character has.
            if (ok && cost >= 1 && cost > c->influence) ok = false;
        }
        if (ok && !additionalComponentsMet(e, r)) ok = false;
        // Owning the recipe matters only for Drop recipes, and only when the caller asks for it.
        if (ok && ownedOnly && r->type == kRecipeType_Drop && character_RecipeCount(c, r) < 1) ok = false;
        if (ok && eaSize(&r->ppchCreatesRequires) && !evalWords(c, r, r->ppchCreatesRequires)) ok = false;
    }
    if (mode < 0 || !ok) return ok;
    return roomForProducts(c, r);
}

// The power's own flag decides first. Powers from sets named "crafted_..." must also have a recipe
// without the NoTrade flag; if no recipe is found, they are not tradeable.
bool boostIsTradeable(const BasePower* power, int level) {
    if (!power || !power->bBoostTradeable) return false;
    const char* set = power->psetParent ? power->psetParent->pchName : nullptr;
    if (set && nocase::startsWith(set, "crafted_")) {
        // Levels passed in are one below the recipe's level: 24 looks up the recipe of level 25.
        const DetailRecipe* r = recipeFindByNameLevel(power->pchFullName, level + 1);
        return r && !(r->flags & kRecipeFlag_NoTrade);
    }
    return true;
}
