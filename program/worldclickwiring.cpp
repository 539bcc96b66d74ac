// Start-up wiring of the world clicks with what they may not reach: the player's visit locations
// as the map server's task updates list them, and the base storage bins that a dragged salvage
// stack, inspiration or enhancement drops into (the bin the base's storage window shows, the
// dragged item's place in the player's inventories and the storage commands to the map server).
#include <algorithm>
#include <strings.h>

#include "app/subsystems.h"
#include "bases/recipeinstall.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/scenecmds.h"
#include "widgets/uiworldclick.h"

namespace {

// The tray's own answers for the drags it knows (its slots); the inventories' drags are told
// apart here, by the place their object names.
bool (*g_trayDragging)(TrayDrag* out) = nullptr;
bool (*g_traySlotHolds)(const TrayDrag* drag) = nullptr;

const Character* playerCharacter() {
    const Entity* e = entPlayerPtr();
    return e ? e->pchar : nullptr;
}

const TrayObj* draggedObject(const TrayDrag* drag) { return drag ? static_cast<const TrayObj*>(drag->object) : nullptr; }

const GenericInvItem* salvageAt(const Character* c, int index) {
    if (!c || index < 0 || index >= eaSize(&c->salvageInv)) return nullptr;
    const GenericInvItem* item = c->salvageInv[index];
    return item && item->item && item->amount > 0 ? item : nullptr;
}

const BasePower* inspirationAt(const Character* c, int column, int row) {
    if (!c || column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows) return nullptr;
    return c->inspirations[column * kInspirationRowsMax + row];
}

const Boost* boostAt(const Character* c, int slot) {
    if (!c || slot < 0 || slot >= kCharacterBoostSlots || slot >= c->boostInventorySize) return nullptr;
    const Boost* b = c->boosts[slot];
    return b && b->ppowBase ? b : nullptr;
}

// What the source holds of a dragged salvage stack, and whether an enhancement was combined.
bool dragging(TrayDrag* out) {
    if (!g_trayDragging || !g_trayDragging(out)) return false;
    const TrayObj* obj = draggedObject(out);
    if (!obj) return true;
    if (out->type == kTraySalvage) {
        const GenericInvItem* item = salvageAt(playerCharacter(), obj->invIndex);
        out->amount = item ? item->amount : 0;
    } else if (out->type == kTrayEnhancement) {
        const Boost* b = boostAt(playerCharacter(), obj->itemIndex);
        out->combineCount = b ? b->iNumCombines : 0;
    }
    return true;
}

bool slotHolds(const TrayDrag* drag) {
    const TrayObj* obj = draggedObject(drag);
    const Character* c = playerCharacter();
    if (obj && drag->type == kTraySalvage) return salvageAt(c, obj->invIndex) != nullptr;
    if (obj && drag->type == kTrayInspiration && obj->trayKind != kTrayKind_Main)
        return inspirationAt(c, obj->iset, obj->ipow) != nullptr;
    if (obj && drag->type == kTrayEnhancement) return boostAt(c, obj->itemIndex) != nullptr;
    return g_traySlotHolds && g_traySlotHolds(drag);
}

// Into the bin: the salvage stack up to what is held, one inspiration from its grid place, one
// enhancement from its inventory slot.
void binStore(const TrayDrag* drag, const BaseItem* bin, int amount) {
    const TrayObj* obj = draggedObject(drag);
    const Character* c = playerCharacter();
    if (!obj || !bin || amount <= 0) return;
    switch (drag->type) {
    case kTraySalvage:
        if (const GenericInvItem* item = salvageAt(c, obj->invIndex)) {
            const auto* s = static_cast<const Salvage*>(item->item);
            if (s->pchName) uiNet_sendBasestoreAdjSalvageFromInv(std::min(amount, item->amount), bin->id, s->pchName);
        }
        break;
    case kTrayInspiration:
        if (const BasePower* p = inspirationAt(c, obj->iset, obj->ipow))
            uiNet_sendBasestorageAdjInspirationFromInv(1, bin->id, obj->iset, obj->ipow, p->pchFullName);
        break;
    case kTrayEnhancement:
        if (const Boost* b = boostAt(c, obj->itemIndex))
            uiNet_sendBasestorageAdjEnhancementFromInv(1, bin->id, b->ppowBase->pchFullName, b->iLevel, b->iNumCombines,
                                                       obj->itemIndex);
        break;
    default: break;
    }
}

void worldClickWiringInstall() {
    WorldClickHooks w = worldClickHooks();
    w.visitLocation = [](const char* name) {
        for (int i = 0; name && i < taskVisitLocationCount(); ++i)
            if (const char* v = taskVisitLocation(i); v && strcasecmp(v, name) == 0) return true;
        return false;
    };
    g_trayDragging = w.dragging;
    g_traySlotHolds = w.slotHolds;
    w.dragging = &dragging;
    w.slotHolds = &slotHolds;
    w.binStore = &binStore;
    // The base's storage window shows the bin the map server made the interaction target.
    w.storageWindowBin = &recipeInteractTarget;
    w.setStorageWindowBin = [](int id) {
        if (const auto set = commGameCmdServices().setBaseInteractTarget) set(id);
    };
    worldClickSetHooks(w);
}

}  // namespace

// After the HUD (22), whose tray drags it extends, and the bases (29).
extern "C" const bool vtrSubsystemWorldClickWiring =
    (appRegisterSubsystem("world click wiring", 30, &worldClickWiringInstall), true);
