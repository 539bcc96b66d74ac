// The program's wiring of gifts: what chat's gift code reads of the player's character (the
// inspiration grid, enhancement inventory, powers with their recharge, salvage and recipes), the
// HUD's target and the team record, the world's drop of a dragged object on a player, the give
// entries of the tray's and the powers window's menus, the pet window's gifts, the inspirations
// the pet commands give and the economy's recipe drag.
#include <cstring>

#include "app/subsystems.h"
#include "ownitems.h"
#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/insptray.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/targeting.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "protocol/groups.h"
#include "protocol/playercmds.h"
#include "social/gifts.h"
#include "widgets/uiworldclick.h"

namespace {

Character* player() {
    Entity* e = entPlayerPtr();
    return e ? charEntCharacter(e) : nullptr;
}

const BasePower* inspirationAt(const Character* c, int column, int row) { return ownInspirationAt(c, column, row); }
Boost* boostAt(const Character* c, int slot) { return ownBoostAt(c, slot); }

void inspiration(int column, int row, GiftInspiration* out) {
    const BasePower* p = inspirationAt(player(), column, row);
    if (!p) return;
    *out = {true, p->bBoostTradeable != 0, p->bBoostAccountBound != 0, p->pchDisplayName};
}

void enhancement(int slot, GiftEnhancement* out) {
    const Boost* b = boostAt(player(), slot);
    if (!b || !b->ppowBase) return;
    // Giving goes to another player, so an account-bound enhancement never qualifies here.
    const bool tradeable = basePower_IsBoostTradeable(b->ppowBase) && !b->ppowBase->bBoostAccountBound;
    *out = {true, tradeable, b->ppowBase->pchDisplayName, b->iNumCombines, b};
}

void takeEnhancement(int slot) {
    if (Character* c = player())
        if (Boost* b = character_TakeBoostFromInventory(slot, c)) boost_Destroy(b);
}

void power(int set, int index, GiftPower* out) {
    Entity* e = entPlayerPtr();
    const Character* c = player();
    if (!c || set < 0 || index < 0 || set >= eaSize(&c->powerSets) || !c->powerSets[set] ||
        index >= eaSize(&c->powerSets[set]->ppPowerList)) {
        out->state = GiftPowerState::OutsideSets;
        return;
    }
    const Power* p = c->powerSets[set]->ppPowerList[index];
    if (!p || !p->pDefinition) {
        out->state = GiftPowerState::Missing;
        return;
    }
    out->state = GiftPowerState::Present;
    out->tradeable = p->pDefinition->bTradeable != 0;
    TrayObj obj{};
    obj.type = kTrayItemType_Power;
    obj.iset = set;
    obj.ipow = index;
    out->rechargeFraction = 1.0f;
    trayObjRechargeFraction(&obj, e, &out->rechargeFraction);
    const PowerRechargeTimer* t =
        e && e->powerInfo ? powerInfo_FindRecharge(e->powerInfo, c->currentBuild, set, index) : nullptr;
    out->recharging = t && t->fRechargeLeft > 0;
}

void salvage(int index, GiftSalvage* out) {
    const Character* c = player();
    if (!c || index < 0 || index >= eaSize(&c->salvageInv)) return;
    out->inRange = true;
    const GenericInvItem* slot = c->salvageInv[index];
    const Salvage* s = slot ? static_cast<const Salvage*>(slot->item) : nullptr;
    if (!s) return;
    out->filled = true;
    const GenericInvItem* entry = character_FindSalvageItem(c, s);
    if (!entry) return;
    out->entryFound = true;
    out->held = entry->amount;
    out->maxInventoryAmount = s->maxInventoryAmount;
    out->noTrade = (s->flags & kSalvageFlag_NoTrade) != 0;
}

void recipe(int id, GiftRecipe* out) {
    const Character* c = player();
    if (id <= 0 || id >= eaSize(&g_RecipeDict.ppById) || !g_RecipeDict.ppById[id]) return;
    const auto* r = reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[id]);
    out->found = true;
    out->noTrade = (r->flags & kRecipeFlag_NoTrade) != 0;
    const int index = c ? character_InventoryIndex(c, kInventoryType_Recipe, r) : -1;
    if (index < 0) return;
    out->entryFound = true;
    out->count = character_RecipeCount(c, r);
}

bool targetPlayer(int* serverId, const char** name) {
    Entity* t = targetSelection().target;
    if (!t || entKind(t) != kEntKindPlayer) return false;
    if (serverId) *serverId = t->serverId;
    if (name) *name = t->name;
    return true;
}

const Teamup* team() {
    Entity* e = entPlayerPtr();
    return e ? e->teamup : nullptr;
}

int teamCount() {
    const Teamup* t = team();
    return t ? t->memberCount : 0;
}

bool teamMember(int index, GiftTeamMember* out) {
    const Teamup* t = team();
    Entity* me = entPlayerPtr();
    if (!t || index < 0 || index >= t->memberCount || index >= kTeamMembersMax) return false;
    *out = {t->memberNames[index], t->memberIds[index], me && me->dbId == t->memberIds[index]};
    return true;
}

int serverIdOfDbId(int dbId) {
    Entity* e = dbId ? entFromDbId(dbId) : nullptr;
    return e ? e->serverId : kGiftNoReceiver;
}

// A tray object dropped on a player (or an inspiration on a pet): the world click has already
// asked about a combined enhancement.
void giftDrop(const TrayDrag* drag, int serverId) {
    const TrayObj* obj = drag ? static_cast<const TrayObj*>(drag->object) : nullptr;
    if (!obj) return;
    GiftObject o = giftObjectOfTray(obj);
    o.type = drag->type;
    giftSendTrayObj(serverId, o);
}

// A recipe dragged out of an economy window travels as the HUD's tray drag, by its id, so that
// a drop on a player gives it.
// Any other kind comes as the tray object itself.
void recipeDragAsTrayObj(int kind, const void* data, AtlasTex* icon, AtlasTex* hover, float scale) {
    if (kind != kTrayItemType_Recipe) {
        if (!data) return;
        TrayObj obj = *static_cast<const TrayObj*>(data);
        obj.type = kind;
        trayObjStartDrag(&obj, icon ? icon : hover, 0, scale);
        return;
    }
    const auto* recipe = static_cast<const DetailRecipe*>(data);
    if (!recipe) return;
    TrayObj obj{};
    obj.type = kind;
    obj.scale = 1.0f;
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    obj.invIndex = recipe->id;
    obj.itemData = const_cast<DetailRecipe*>(recipe);
    trayObjStartDrag(&obj, icon ? icon : hover, 0, scale);
}

void giftWiringInstall() {
    GiftHooks h;
    h.inspiration = &inspiration;
    h.removeInspiration = [](int column, int row) {
        if (Character* c = player()) character_RemoveInspiration(c, column, row);
    };
    h.enhancement = &enhancement;
    h.takeEnhancement = &takeEnhancement;
    h.power = &power;
    h.salvage = &salvage;
    h.recipe = &recipe;
    h.targetPlayer = &targetPlayer;
    h.teamCount = &teamCount;
    h.teamMember = &teamMember;
    h.serverIdOfDbId = &serverIdOfDbId;
    giftSetHooks(h);
    WorldClickHooks w = worldClickHooks();
    w.gift = &giftDrop;
    worldClickSetHooks(w);
    HudHooks hud = hudHooks();
    hud.trayMenuAddGive = [](ContextMenu* menu) { contextMenuAddGiveTo(menu, nullptr); };
    hud.giftGive = [](int serverId, const TrayObj* obj) {
        if (obj) giftSendTrayObj(serverId, giftObjectOfTray(obj));
    };
    hudSetHooks(hud);
    // "inspexec_pet_name" and "inspexec_pet_target": the inspiration found by name in the grid,
    // given to the named pets or the targeted one.
    PlayerCmdServices commands = commPlayerCmdServices();
    commands.inspGivePet = [](const char* pet, const char* name) {
        if (!petCommandStatusOk()) return;
        int column = 0, row = 0;
        if (!inspFindByName(player(), name, &column, &row)) return;
        TrayObj obj;
        trayobj_InitInspiration(&obj, column, row);
        petGiveInspiration(pet, &obj);
    };
    commSetPlayerCmdServices(commands);
    EconomyHooks e = economyHooks();
    e.trayObjStartDrag = &recipeDragAsTrayObj;
    e.menuAddGive = [](ContextMenu* menu) { contextMenuAddGiveTo(menu, nullptr); };
    economySetHooks(e);
}

}  // namespace

// After the HUD (22), whose world-click hooks it extends.
extern "C" const bool vtrSubsystemGiftWiring = (appRegisterSubsystem("gift wiring", 25, &giftWiringInstall), true);
