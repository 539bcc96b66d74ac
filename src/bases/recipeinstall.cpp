/*
 * Fills the hook tables through which the loading, economy, inventory, look, info window, salvage
 * and auction code reach recipes, base storage and the auction catalogue. Several entries add the
 * current player and the base item last interacted with, then pass the call on. That item is kept
 * as an id, set by a game command and looked up again at each use. Each table is read, changed and
 * written back whole, so entries this code doesn't touch keep their values. An install has to come
 * before the first call that relies on it.
 */
#include "bases/recipeinstall.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bases/aucinv.h"
#include "bases/auccatalog.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/recipe.h"
#include "bases/storage.h"
#include "character/boost.h"
#include "character/attribnames.h"
#include "character/boostset.h"
#include "character/charlinks.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/loaddef.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/language/msgformat.h"
#include "core/earray.h"
#include "economy/auctioncat.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/salvagewin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "protocol/gamecmdservices.h"

namespace {

// 0 means no item. Holding an id instead of a RoomDetail pointer leaves nothing to dangle when the
// base's items change.
int g_interactTarget = 0;

Entity* player() { return entPlayerPtr(); }
const Character* playerCharacter() {
    Entity* e = player();
    return e ? charEntCharacter(e) : nullptr;
}

RoomDetail* interactItem() {
    return g_interactTarget ? baseFindDetailById(&g_base, g_interactTarget, nullptr) : nullptr;
}

// The workshop the server says the entity works at.
const char* workshopOf(const Entity* e) { return e && e->pl && e->pl->workshop[0] ? e->pl->workshop : nullptr; }

// Null without a player; otherwise a new EArray that the caller must destroy, as
// workshopRecipesUsing does below.
const DetailRecipe** recipesHere(Entity* e) {
    return e ? detailRecipesForWorkshop(e, interactItem(), workshopOf(e)) : nullptr;
}

// Copies at most max entries and returns how many: 7 recipes with a max of 5 give 5. A negative
// max copies nothing.
int copyOut(const DetailRecipe* const* list, const DetailRecipe** out, int max) {
    const int n = std::min(eaSize(&list), std::max(0, max));
    for (int i = 0; i < n; ++i) out[i] = list[i];
    return n;
}

// Turns a catalogue item back into the auction's own record by the index that buildCatalog took
// from that record. A null item or an index outside the list gives null.
const AuctionItem* catalogEntry(const AuctionCatalogItem* item) {
    AuctionItem* const* list = g_auctionCatalog;
    return item && item->index >= 0 && item->index < eaSize(&list) ? list[item->index] : nullptr;
}

// Appends to out without clearing it. The definition stays a pointer to the auction's data, and
// kind tells which type it has; pathParts and enhancementInfo depend on that pairing for their
// casts.
void buildCatalog(std::vector<AuctionCatalogItem>* out) {
    AuctionItem* const* list = auctionCatalogGet();
    out->reserve(size_t(eaSize(&list)));
    for (int i = 0; i < eaSize(&list); ++i) {
        const AuctionItem* a = list[i];
        AuctionCatalogItem item;
        item.index = a->index;
        item.id = a->id;
        item.displayName = a->displayName;
        item.nameKey = a->displayNameKey ? a->displayNameKey : "";
        item.kind = a->type;
        item.definition = a->def;
        item.level = a->level;
        out->push_back(std::move(item));
    }
}

// Falls back to the key itself when no text comes back, so there is still a label to show. A null
// or empty key gives an empty string.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// The enhancement set's group and display name, or nothing outside a set.
std::vector<std::string> setPath(const BasePower* power) {
    const BoostSet* set = power ? power->pBoostSetMember : nullptr;
    // The result has either no parts or exactly two. enhancementInfo reads the second part after
    // testing only that the result isn't empty.
    if (!set || !set->pchGroupName) return {};
    return {tr(set->pchGroupName), tr(set->pchDisplayName)};
}

// Enhancements have no case here and so get an empty path; their set names travel through
// enhancementInfo instead.
std::vector<std::string> pathParts(const AuctionCatalogItem* item) {
    if (!item || !item->definition) return {};
    switch (item->kind) {
    case kAuctionKindInspiration: {
        const auto* p = static_cast<const BasePower*>(item->definition);
        if (!p->psetParent || !p->psetParent->pchDisplayName) return {};
        return {tr(p->psetParent->pchDisplayName)};
    }
    case kAuctionKindSalvage: {
        const auto* s = static_cast<const Salvage*>(item->definition);
        if (!s->pchDisplayTabName) return {};
        return {tr(s->pchDisplayTabName)};
    }
    case kAuctionKindRecipe: {
        const auto* r = static_cast<const DetailRecipe*>(item->definition);
        const char* made = r->pchEnhancementReward;
        // A recipe is filed under the set of the enhancement it makes. Without an enhancement
        // reward a null power goes to setPath, which gives an empty path.
        return setPath(made ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, made, false) : nullptr);
    }
    default: return {};
    }
}

bool enhancementInfo(const AuctionCatalogItem* item, AuctionEnhancementInfo* out) {
    const auto* p = item && item->kind == kAuctionKindEnhancement ? static_cast<const BasePower*>(item->definition)
                                                                  : nullptr;
    // p is null for a null item as well as for other kinds, so this test also covers the reads of
    // item below.
    if (!p || !out) return false;
    *out = AuctionEnhancementInfo{};
    out->setName = p->psetParent && p->psetParent->pchName ? p->psetParent->pchName : "";
    out->usePlayerLevel = p->bBoostUsePlayerLevel != 0;
    // For a level 30 item this asks whether the same enhancement has a recipe at level 31.
    out->recipeAtNextLevel = recipeFindByNameLevel(p->pchFullName, item->level + 1) != nullptr;
    const std::vector<std::string> set = setPath(p);
    if (!set.empty()) {
        out->groupName = set[0];
        out->setDisplayName = set[1];
    }
    const int origins = eaSize(&g_CharacterOrigins.ppOrigins);
    for (int i = 0; i < eaSize(&p->pBoostsAllowed); ++i) {
        const int entry = p->pBoostsAllowed[i];
        // Origins and categories share one range of numbers: entries below the origin count index
        // the origins, the rest are looked up as categories. With 5 origins, entry 3 is the fourth
        // origin and entry 5 goes to boost_CategoryOfEntry. The flag pushed is true for an origin,
        // which keeps its raw name, and false for a category, whose name is translated.
        if (entry >= 0 && entry < origins) {
            const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[entry];
            if (o && o->pchName) out->allowed.push_back({true, o->pchName});
        } else if (const AttribName* category = boost_CategoryOfEntry(entry)) {
            out->allowed.push_back({false, tr(category->pchDisplayName)});
        }
    }
    return true;
}

void installRecipeTables() {
    LoadDefHooks load = loaddef_Hooks();
    load.recipesLoad = [] { detailRecipesLoad(); };
    loaddef_SetHooks(load);

    EconomyHooks econ = economyHooks();
    econ.recipeFind = &detailRecipeFind;
    econ.recipeFindById = &detailRecipeFindById;
    econ.canCraft = [](const Character* c, const DetailRecipe* r, const GenericInvItem** held, bool report,
                       bool coupon, int) {
        const GenericInvItem** components = nullptr;
        // Mode 0 reports a recharging power component on chat and mode 1 doesn't. Neither is below
        // 0, so the room check stays on.
        const bool ok = detailRecipeCanCraft(c, r, &components, false, coupon, report ? 0 : 1);
        // held may be null. It carries no size, so a caller that passes it must provide a slot for
        // each component of the recipe.
        for (int i = 0; held && i < eaSize(&components); ++i) held[i] = components[i];
        eaDestroy(&components);
        return ok;
    };
    econ.atWorkshopDetail = [] { return detailRecipeWorkshopMatches(player(), interactItem()); };
    econ.workshopRecipes = [](const char* workshop) { return detailRecipesForWorkshop(player(), interactItem(), workshop); };
    economySetHooks(econ);

    GenericInvServices inv = genericinv_Services();
    inv.recipeMaxInvAmount = [](const DetailRecipe* r) { return r ? r->maxInvAmount : 0; };
    inv.recipeComponentCount = [](const DetailRecipe* r) { return r ? eaSize(&r->ppSalvagesRequired) : 0; };
    inv.recipeComponentSalvage = [](const DetailRecipe* r, int i) -> const Salvage* {
        return r && i >= 0 && i < eaSize(&r->ppSalvagesRequired) && r->ppSalvagesRequired[i]
                   ? r->ppSalvagesRequired[i]->salvage
                   : nullptr;
    };
    inv.recipesForWorkshop = &recipesHere;
    genericinv_SetServices(inv);

    EntLookRuleServices rules = entLookRules();
    rules.recipeFind = &detailRecipeFind;
    rules.itemFind = [](const char* name) -> const void* { return detailFind(name); };
    rules.itemName = [](const void* item) -> const char* {
        return item ? static_cast<const Detail*>(item)->pchName : nullptr;
    };
    rules.itemType = [](const void* item) { return item ? static_cast<const Detail*>(item)->eFunction : 0; };
    entLookSetRules(rules);

    InfoHooks info = infoHooks();
    info.workshopRecipesUsing = [](const Salvage* s, const DetailRecipe** out, int max) {
        const DetailRecipe** here = recipesHere(player());
        int n = 0;
        // A null salvage skips the loop and returns 0, but the array is still destroyed
        // afterwards.
        for (int i = 0; s && i < eaSize(&here) && n < max; ++i)
            for (int j = 0; j < eaSize(&here[i]->ppSalvagesRequired); ++j)
                if (here[i]->ppSalvagesRequired[j] && here[i]->ppSalvagesRequired[j]->salvage == s) {
                    out[n++] = here[i];
                    // Without this break a recipe that lists the salvage twice would be written
                    // twice, and the inner loop, which doesn't test max, could run past the end of
                    // out.
                    break;
                }
        eaDestroy(&here);
        return n;
    };
    info.recipesForSalvage = [](const char* name, const DetailRecipe** out, int max) {
        // This list belongs to the recipe indexes, so it is copied and not destroyed, unlike the
        // one from recipesHere.
        return copyOut(recipesForSalvage(name), out, max);
    };
    infoSetHooks(info);

    SalvageBaseHooks bins = salvageBaseHooks();
    bins.canAddSalvage = [](int bin, const Salvage* s, int amount) {
        // Bin 0 becomes a null item, which baseStorageCanAddSalvage refuses.
        const RoomDetail* item = bin ? baseFindDetailById(&g_base, bin, nullptr) : nullptr;
        return baseStorageCanAddSalvage(item, s, player(), amount);
    };
    salvageSetBaseHooks(bins);

    GameCmdServices game = commGameCmdServices();
    game.setBaseInteractTarget = [](int target) { g_interactTarget = target; };
    commSetGameCmdServices(game);
}

void installAuctionTables() {
    AuctionHooks hooks = auctionHooks();
    hooks.buildCatalog = &buildCatalog;
    hooks.auctionable = [](const AuctionCatalogItem* item) { return auctionItemIsAvailable(catalogEntry(item)); };
    hooks.available = [](const AuctionCatalogItem* item, const Character* c) {
        const AuctionItem* entry = catalogEntry(item);
        // With no character to test against, the item counts as available.
        return !c || auctionItemCheckRequires(entry, c);
    };
    hooks.pathParts = &pathParts;
    hooks.enhancementInfo = &enhancementInfo;
    hooks.playerCharacter = &playerCharacter;
    hooks.enhancementRecipe = &recipeFindByNameLevel;
    hooks.saleProceeds = &auctionNetAmount;
    auctionSetHooks(hooks);
}

}  // namespace

int recipeInteractTarget() { return g_interactTarget; }

void recipeInstallHooks() {
    installRecipeTables();
    installAuctionTables();
    // No room is known at this point, so auxDetachAll looks it up from the item's id.
    baseAuxDetachAllHook = [](RoomDetail* item) { auxDetachAll(nullptr, item); };
}
