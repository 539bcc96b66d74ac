// One console line per conPrintf call. The inventories hold a definition per slot, except the
// concept list, whose slots own a concept item.
#include "bases/devlists.h"

#include "app/cmddebug.h"
#include "bases/recipe.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"

namespace {

constexpr char kFrameRule[] = "----------------------------------------";

// Passing null for %s is undefined, so names that may be missing go through here.
const char* text(const char* s) { return s ? s : ""; }

// Null without a player entity or while the entity has no character; both callers then print
// nothing.
Character* playerCharacter() {
    Entity* e = entPlayerPtr();
    return e ? e->pchar : nullptr;
}

// Works for any definition type that has an id and a pchName; null slots are skipped.
template <class Def>
void listDefs(Def* const* defs) {
    for (int i = 0; i < eaSize(&defs); ++i)
        if (defs[i]) conPrintf("%d:%s;", defs[i]->id, text(defs[i]->pchName));
}

// The recipe and base-detail lists: a header, "name: amount" per held item, a closing rule.
void listNamedItems(GenericInvItem* const* items) {
    conPrintf("Inventory Items: %s\n", kFrameRule);
    for (int i = 0; i < eaSize(&items); ++i) {
        // The item pointer is untyped. Reading it as ItemDefHeader requires the definitions in
        // these lists to begin with that header, so another kind of inventory needs its own
        // function, as salvage and concepts have.
        const auto* def = items[i] ? static_cast<const ItemDefHeader*>(items[i]->item) : nullptr;
        if (def) conPrintf("  %s: %d\n", text(def->name), items[i]->amount);
    }
    conPrintf("%s\n", kFrameRule);
}

// Takes two passes because the count is printed ahead of the lines. It counts occupied slots, not
// amounts: two slots holding 5 and 3 print "num items: 2".
void listSalvage(GenericInvItem* const* items) {
    int held = 0;
    for (int i = 0; i < eaSize(&items); ++i)
        if (items[i] && items[i]->item) ++held;
    conPrintf("num items: %d", held);
    for (int i = 0; i < eaSize(&items); ++i) {
        const auto* s = items[i] ? static_cast<const Salvage*>(items[i]->item) : nullptr;
        if (s)
            conPrintf("    %d;%s;amount=%d;chal_pts=%d;disp_name=%s", s->id, text(s->pchName), items[i]->amount,
                      s->challengePoints, text(s->pchDisplayName));
    }
}

void listConcepts(GenericInvItem* const* items) {
    conPrintf("Inventory Items: %s\n", kFrameRule);
    for (int i = 0; i < eaSize(&items); ++i) {
        const auto* c = items[i] ? static_cast<const ConceptItem*>(items[i]->item) : nullptr;
        // The slot's item and its definition can each be missing, and the line below reads both.
        if (!c || !c->def) continue;
        // The leading number is the slot index, so skipped slots show as gaps. The count before
        // "vars" is the number of attribute groups, while four variables are printed whatever that
        // count is.
        conPrintf("%d  %s: %d vars<%.2f,%.2f,%.2f,%.2f>", i, text(c->def->pchName),
                  eaSize(&c->def->ppAttribModGroups), double(c->afVars[0]), double(c->afVars[1]),
                  double(c->afVars[2]), double(c->afVars[3]));
    }
    conPrintf("%s\n", kFrameRule);
}

// Shared by ls_boost and the invention list. An empty slot gets its own line, so it can be told
// from a command that printed nothing.
void listBoostLines(int slot, const Boost* b) {
    if (!b) {
        conPrintf("NULL boost at %d", slot);
        return;
    }
    conPrintf("%d: %s %f,%f,%f,%f", slot, text(b->ppowBase ? b->ppowBase->pchName : nullptr), double(b->afVars[0]),
              double(b->afVars[1]), double(b->afVars[2]), double(b->afVars[3]));
    conPrintf("powerup slots:");
    // Unfilled components are printed as well, marked "< >", which keeps the numbers equal to the
    // component indexes.
    for (int i = 0; i < kBoostComponentCount; ++i) {
        const BoostComponent& part = b->aComponents[i];
        conPrintf("%d: %s %s %s", i, part.bFilled ? "<*>" : "< >", text(rewardslot_TypeName(part.type)),
                  text(part.pchName));
    }
}

void listInvention(const Character* c) {
    const Invention* inv = c->invention;
    if (!inv) {
        conPrintf("no invention.");
        return;
    }
    conPrintf("invention state is '%s'", invention_StateName(inv->state));
    const int slot = inv->inventorySlot;
    // The invention's slot number is range-checked before it indexes boosts; a number outside the
    // range is listed as a NULL boost.
    listBoostLines(slot, slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr);
    for (int i = 0; i < kInventionSlots; ++i) {
        conPrintf("%d: %s", i, invention_SlotStateName(inv->slots[i].state));
        for (int k = 0; k < eaSize(&inv->slots[i].ppConcepts); ++k) {
            const ConceptItem* item = inv->slots[i].ppConcepts[k];
            if (item && item->def) conPrintf("    %s", text(item->def->pchName));
        }
    }
}

}  // namespace

// Split into two switches because the definition lists need no player, while the inventory lists
// read the player's character and print nothing without one.
void devListDefinitions(int id) {
    switch (id) {
        case 403: listDefs(g_SalvageDefs.ppSalvage); return;
        case 404: listDefs(g_ConceptDefs.ppConcepts); return;
        case 405: listDefs(g_DetailRecipeSet.ppRecipes); return;
        default: break;
    }
    const Character* c = playerCharacter();
    if (!c) return;
    switch (id) {
        case 406: listSalvage(c->salvageInv); break;
        case 407: listConcepts(c->conceptInv); break;
        case 408: listNamedItems(c->recipeInv); break;
        case 409: listNamedItems(c->baseDetailInv); break;
        case 418: listInvention(c); break;
        default: break;
    }
}

void devListBoost(int slot) {
    const Character* c = playerCharacter();
    // A slot out of range prints nothing, unlike an empty slot within range, which is reported as
    // NULL.
    if (!c || slot < 0 || slot >= kCharacterBoostSlots) return;
    listBoostLines(slot, c->boosts[slot]);
}

void devListsInstall() {
    // Copies the current services, replaces two members and stores the whole set back, so members
    // installed by others are kept.
    DevCmdServices dev = devCmdServices();
    dev.listDefinitions = &devListDefinitions;
    dev.listBoost = &devListBoost;
    devCmdSetServices(dev);
}
