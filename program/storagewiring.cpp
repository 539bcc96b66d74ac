// The program's wiring of the base storage bins to the inventory windows: the bin the base
// storage window shows, moving salvage and inspirations between a bin and the player (refusals
// said in chat), and the queued power an inspiration's use cancels.
#include <algorithm>

#include "app/services.h"
#include "app/subsystems.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/recipeinstall.h"
#include "bases/storage.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econhooks.h"
#include "economy/salvagewin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "hud/activate.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcommreceive.h"

namespace {

Entity* player() { return entPlayerPtr(); }

// The detail the player interacts with, when it is a storage bin of that function.
RoomDetail* binOf(int bin, int function) {
    RoomDetail* item = bin ? baseFindDetailById(&g_base, bin, nullptr) : nullptr;
    return item && item->info && item->info->eFunction == function ? item : nullptr;
}

void refuse(const RoomDetail* item, bool full) {
    const char* name = item && item->info && item->info->pchDisplayName ? item->info->pchDisplayName : "";
    const char* text = full ? localizedPrintf("BaseStorageFull", localizedPrintf(name)) : localizedPrintf("BaseStorageCantTake");
    if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(text, kChatTypeNotice);
}

int openBin() {
    const int target = recipeInteractTarget();
    const RoomDetail* item = target ? baseFindDetailById(&g_base, target, nullptr) : nullptr;
    if (!item || !item->info) return 0;
    const int f = item->info->eFunction;
    return f == kDetailFunc_StorageSalvage || f == kDetailFunc_StorageInspiration || f == kDetailFunc_StorageEnhancement
               ? target
               : 0;
}

// Into the bin (positive) bounded by what the player holds, out of it bounded by what it holds.
void transferSalvage(int bin, const Salvage* s, int amount) {
    Entity* e = player();
    RoomDetail* item = binOf(bin, kDetailFunc_StorageSalvage);
    if (!e || !e->pchar || !s || !item || amount == 0) return;
    if (amount > 0) {
        amount = std::min(amount, character_InventoryCount(e->pchar, kInventoryType_Salvage, s));
    } else {
        const StoredSalvage* stored = storedSalvageFind(item, s->pchName, nullptr);
        amount = -std::min(-amount, stored ? stored->amount : 0);
    }
    if (amount == 0) return;
    if (!baseStorageCanAddSalvage(item, s, e, amount)) {
        refuse(item, amount > 0 && !storageCanAdjustSalvage(item, s->pchName, amount));
        return;
    }
    uiNet_sendBasestoreAdjSalvageFromInv(amount, bin, s->pchName);
}

bool canAddInsp(int bin, const BasePower* power) {
    const RoomDetail* item = binOf(bin, kDetailFunc_StorageInspiration);
    return item && power && baseStorageCanAddInsp(item, player(), power, power->pchFullName, 1);
}

// One in from (column, row), or the one at the bin's position out into (column, row).
void transferInsp(int bin, int position, const BasePower* power, int column, int row, int amount) {
    RoomDetail* item = binOf(bin, kDetailFunc_StorageInspiration);
    if (!item || amount == 0) return;
    if (amount < 0) {
        const int n = eaSize(&item->storedInspiration);
        if (position < 0 || position >= n || !item->storedInspiration[position]) return;
        power = item->storedInspiration[position]->ppow;
    }
    if (!power || !power->pchFullName) return;
    const int step = amount > 0 ? 1 : -1;
    if (!baseStorageCanAddInsp(item, player(), power, power->pchFullName, step)) {
        refuse(item, step > 0 && !storageCanAdjustInsp(item, power->pchFullName, step));
        return;
    }
    uiNet_sendBasestorageAdjInspirationFromInv(step, bin, column, row, power->pchFullName);
}

void storageWiringInstall() {
    SalvageBaseHooks bins = salvageBaseHooks();
    bins.openBin = &openBin;
    bins.transferSalvage = &transferSalvage;
    salvageSetBaseHooks(bins);
    EconomyHooks e = economyHooks();
    e.storageCanAddInsp = &canAddInsp;
    e.storageTransferInsp = &transferInsp;
    // The client is not told which power the server queued; an inspiration is never queued, so
    // whatever waits is another power.
    e.cancelQueuedPower = [](const BasePower*) {
        traySendCancelQueued();
        trayPendingClear();
    };
    economySetHooks(e);
}

}  // namespace

// After the bases (29), whose bin rules it completes.
extern "C" const bool vtrSubsystemStorageWiring =
    (appRegisterSubsystem("storage wiring", 30, &storageWiringInstall), true);
