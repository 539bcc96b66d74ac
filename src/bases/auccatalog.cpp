/*
 * Builds a flat list of auctionable definitions plus a string index over it, and answers whether
 * an entry may be offered or used by a character. A lookup makes the identifier from type, name
 * and level, finds the entry through the index and returns its position in the list. The list is
 * filled on the first lookup or fetch, so the salvage, recipe and power definitions must be loaded
 * before then. Entries own their id and shown name but borrow the definition, which has to outlive
 * them. The identifier buffer is shared, so whoever keeps an identifier must copy it.
 */
#include "bases/auccatalog.h"

#include <cstdlib>
#include <cstring>

#include "bases/recipe.h"
#include "character/chareval.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/replacepowernames.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"

// Holds the entries in the order they were added. An entry's index field is its place here, so
// removing or reordering entries would break auctionItemFind.
AuctionItem** g_auctionCatalog = nullptr;
StashTable g_auctionCatalogIndex = nullptr;

namespace {

constexpr char kSalvageSourceFile[] = "DEFS/INVENTION/SALVAGE.SALVAGE";
const char* const kTransporters[] = {"Consignment_House_Transporter", "Black_Market_Transporter",
                                     "loyalist_transporter", "resistance_transporter"};

char* g_idString = nullptr;

// True for a power whose set name starts with "crafted_" in any letter case. A missing power, set
// or set name counts as not crafted.
bool crafted(const BasePower* p) {
    return p && p->psetParent && p->psetParent->pchName && nocase::startsWith(p->psetParent->pchName, "crafted_");
}

// Null becomes an allocated empty string, so auctionCatalogFree can free both texts of an entry
// without a check.
char* copyOf(const char* text) { return strdup(text ? text : ""); }

void addEntry(const void* def, int type, const char* name, int level, const char* key) {
    auto* item = static_cast<AuctionItem*>(std::calloc(1, sizeof(AuctionItem)));
    item->type = type;
    item->def = def;
    item->level = level;
    item->stackLimit = type == kAucItemTempPower ? kAucTempPowerStackLimit : 0;
    item->displayNameKey = key;
    // The copy is required: auctionItemIdString returns the shared buffer, and the index uses the
    // entry's own string as its key.
    item->id = copyOf(auctionItemIdString(type, name, level));
    stashAddPointer(g_auctionCatalogIndex, item->id, item, false);  // the first of an id keeps it
    item->index = eaPush(&g_auctionCatalog, item);
    // A definition without a display key gets an empty shown name. If the lookup yields no text,
    // the key itself is shown.
    const char* shown = key ? localizedPrintf(key) : nullptr;
    item->displayName = copyOf(shown ? shown : key);
}

void addCategory(const char* categoryName, bool enhancements) {
    const PowerCategory* cat = powerdict_GetCategoryByName(&g_PowerDictionary, categoryName, false);
    if (!cat) {
        Errorf("Category name not found: <%s>\n", categoryName);
        return;
    }
    for (int s = 0; s < eaSize(&cat->ppPowerSets); ++s) {
        const BasePowerSet* set = cat->ppPowerSets[s];
        for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) {
            const BasePower* power = set->ppPowers[p];
            if (!power || !power->bBoostTradeable) continue;
            // Enhancements whose name the power replacement table knows are left out. Inspirations
            // skip this test.
            if (enhancements && power->pchName && replacePowerNames_FindPower(power->pchName)) continue;
            auctionCatalogAdd(power, enhancements ? kAucItemEnhancement : kAucItemInspiration);
        }
    }
}

const BasePower* entryPower(const AuctionItem* entry) { return static_cast<const BasePower*>(entry->def); }

}  // namespace

const char* auctionItemIdString(int type, const char* name, int level) {
    // Type 11, name "X" and level 0 give "11 X 0". A null name leaves that place empty, so the two
    // spaces stay.
    estrPrintf(&g_idString, "%i %s %i", type, name ? name : "", level);
    return g_idString;
}

void auctionCatalogAdd(const void* def, int type) {
    // The index is made on the first add, and again after auctionCatalogFree has set it to null.
    if (!g_auctionCatalogIndex)
        g_auctionCatalogIndex = stashTableCreate(kAucCatalogIndexSize, 0, kStashKeyString, 0, __FILE__, __LINE__);
    if (!def) return;
    switch (type) {
    case kAucItemTempPower:
    case kAucItemInspiration: {
        const auto* p = static_cast<const BasePower*>(def);
        addEntry(def, type, p->pchFullName, 0, p->pchDisplayName);
        break;
    }
    case kAucItemSalvage: {
        const auto* s = static_cast<const Salvage*>(def);
        addEntry(def, type, s->pchName, 0, s->pchDisplayName);
        break;
    }
    case kAucItemRecipe: {
        const auto* r = static_cast<const DetailRecipe*>(def);
        addEntry(def, type, r->pchName, r->level, r->pchDisplayName);
        break;
    }
    case kAucItemEnhancement: {
        const auto* p = static_cast<const BasePower*>(def);
        // A crafted power gets entries only at levels that have a recipe; other enhancements get
        // all 53. Entry levels count from 0 and recipe levels from 1, so i = 0 asks for the level
        // 1 recipe and i = 52 for level 53.
        const bool onlyWithRecipes = crafted(p);
        for (int i = 0; i < kAucEnhancementLevels; ++i)
            if (!onlyWithRecipes || recipeFindByNameLevel(p->pchFullName, i + 1))
                addEntry(def, type, p->pchFullName, i, p->pchDisplayName);
        break;
    }
    default: break;
    }
}

// Appends to whatever the catalogue already holds, so it is meant for an empty one;
// auctionCatalogGet and auctionItemFind check that before calling. Salvage and recipes are walked
// from last to first, which fixes the order of the indexes.
void auctionCatalogBuild() {
    for (int i = eaSize(&g_SalvageDefs.ppSalvage) - 1; i >= 0; --i) {
        const Salvage* s = g_SalvageDefs.ppSalvage[i];
        if (s && !(s->flags & kSalvageFlag_NoAuction)) auctionCatalogAdd(s, kAucItemSalvage);
    }
    for (int i = eaSize(&g_DetailRecipeSet.ppRecipes) - 1; i >= 0; --i) {
        const DetailRecipe* r = g_DetailRecipeSet.ppRecipes[i];
        if (r && !(r->flags & kRecipeFlag_NoTrade) && r->type == kRecipeType_Drop) auctionCatalogAdd(r, kAucItemRecipe);
    }
    addCategory("Inspirations", false);
    addCategory("Boosts", true);
    // A transporter missing from the power dictionary is passed over without an error.
    for (const char* name : kTransporters)
        if (const BasePower* p =
                powerdict_GetBasePowerByName(&g_PowerDictionary, "Temporary_Powers", "Temporary_Powers", name, false))
            auctionCatalogAdd(p, kAucItemTempPower);
}

AuctionItem* const* auctionCatalogGet() {
    if (!eaSize(&g_auctionCatalog)) auctionCatalogBuild();
    return g_auctionCatalog;
}

int auctionItemFind(int type, const char* name, int level) {
    if (!eaSize(&g_auctionCatalog)) auctionCatalogBuild();
    const char* id = auctionItemIdString(type, name, level);
    void* found = nullptr;
    // An unknown identifier gives -1, so callers must test the result before using it to index the
    // catalogue.
    if (!id || !g_auctionCatalogIndex || !stashFindPointer(g_auctionCatalogIndex, id, &found) || !found) return -1;
    return static_cast<AuctionItem*>(found)->index;
}

// Entries are freed before the index is destroyed, and definitions are left alone because they are
// borrowed. Pointers from auctionCatalogGet and indexes from auctionItemFind are void afterwards.
void auctionCatalogFree() {
    for (int i = 0; i < eaSize(&g_auctionCatalog); ++i) {
        std::free(g_auctionCatalog[i]->id);
        std::free(g_auctionCatalog[i]->displayName);
        std::free(g_auctionCatalog[i]);
    }
    eaDestroy(&g_auctionCatalog);
    stashTableDestroy(g_auctionCatalogIndex);
    g_auctionCatalogIndex = nullptr;
}

// levelIndex counts from 0 like an entry's level, so 49 asks for the level 50 recipe.
bool auctionBoostHasRecipe(const BasePower* power, int levelIndex) {
    return power && recipeFindByNameLevel(power->pchFullName, levelIndex + 1) != nullptr;
}

bool auctionItemIsAvailable(const AuctionItem* entry) {
    if (!entry) return false;
    switch (entry->type) {
    case kAucItemTempPower:
    case kAucItemRecipe: return true;
    case kAucItemInspiration:
    case kAucItemEnhancement: {
        const BasePower* p = entryPower(entry);
        if (!p || p->bBoostAccountBound || !p->bBoostTradeable) return false;
        // Inspirations need nothing more. An enhancement that uses the player's level is offered
        // only at levels where a recipe exists.
        return entry->type == kAucItemInspiration || !p->bBoostUsePlayerLevel || auctionBoostHasRecipe(p, entry->level);
    }
    case kAucItemSalvage: return entry->def != nullptr;
    default: return false;
    }
}

// The requirement is a word list taken from the definition and evaluated against the character;
// the source file name goes along with it. Temporary powers fall to the default case and pass. A
// null entry, character or definition fails.
bool auctionItemCheckRequires(const AuctionItem* entry, const Character* c) {
    if (!entry || !c || !entry->def) return false;
    const char* const* words = nullptr;
    const char* source = nullptr;
    switch (entry->type) {
    case kAucItemInspiration:
    case kAucItemEnhancement:
        words = entryPower(entry)->ppchAuctionRequires;
        source = entryPower(entry)->pchSourceFile;
        break;
    case kAucItemSalvage:
        words = static_cast<const Salvage*>(entry->def)->ppchAuctionRequires;
        source = kSalvageSourceFile;
        break;
    case kAucItemRecipe:
        words = static_cast<const DetailRecipe*>(entry->def)->ppchAuctionRequires;
        source = static_cast<const DetailRecipe*>(entry->def)->pchSourceFile;
        break;
    default: return true;
    }
    // No words means no requirement, so the evaluator is not called.
    if (!eaSize(&words)) return true;
    return chareval_Eval(source ? source : "", words, c) != 0;
}
