// The power-tray model: slots of the current build, copies with the whole-set message, rows,
// paging, tidying and the server tray.
#include "hud/trays.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <strings.h>

#include "character/character.h"
#include "character/chareval.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/activate.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamesettings.h"
#include "protocol/mapcmds.h"

namespace {

// Keeps the player's power trays in step with the character and the map server. Slots store index
// pairs into the character's power sets rather than pointers, so lookups go through trayCharPower,
// which rejects pairs that no longer exist. Edits to the main trays change the local set first and
// then, where a message is due, send the whole set through traySendUpdate. The server tray works
// differently: a list sorted by priority is kept in the shared model, and serverTrayUpdate makes
// the server slots match its usable entries without sending anything. Rows are shown by the sticky
// and held bit masks of the same model.
TrayModel g_model;

bool isMacro(int type) { return type == kTrayItemType_Macro || type == kTrayItemType_MacroHideName; }
bool isTrayKind(int type) { return type == kTrayItemType_Power || type == kTrayItemType_Inspiration || isMacro(type); }
// A slot that was never created and one whose object has no type count the same, so callers need
// not tell them apart.
bool empty(const TrayObj* obj) { return !obj || obj->type == kTrayItemType_None; }

Character* charOf(Entity* e) { return e ? e->pchar : nullptr; }
int buildOf(const Character* c) { return c ? c->currentBuild : 0; }

// The one static object a search by name answers with when the power is in no tray.
TrayObj g_foundByName;

bool namesMatch(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }
// The definition holds a message key, so it is translated first and the name is compared with the
// text the player sees.
bool displayNameIs(const BasePower* def, const char* name) {
    return def && def->pchDisplayName && namesMatch(localizedPrintf(def->pchDisplayName), name);
}

// Writes obj into the first empty slot of tray trayNum of the current build; false when full.
bool addToTray(Tray* tray, int build, int trayNum, const TrayObj* obj, int preferSlot = -1) {
    if (trayNum < 0 || trayNum >= kTrayTrays) return false;
    int slot = -1;
    // The preferred slot wins only when it is empty; otherwise the scan takes the lowest empty
    // one. With slots 0 and 1 taken and slot 5 preferred, the object goes to 5 if that is free,
    // else to 2. The default of -1 means no preference.
    if (preferSlot >= 0 && empty(tray_GetObj(tray, kTrayKind_Main, build, trayNum, preferSlot, false))) slot = preferSlot;
    for (int s = 0; slot < 0 && s < kTraySlots; ++s)
        if (empty(tray_GetObj(tray, kTrayKind_Main, build, trayNum, s, false))) slot = s;
    if (slot < 0) return false;
    trayObjCopy(tray_GetObj(tray, kTrayKind_Main, build, trayNum, slot, true), obj, true);
    return true;
}

bool powerUsable(const Character* c, const Power* p) {
    const BasePower* def = p ? p->pDefinition : nullptr;
    // The character's modes are tested before the activation expression, so the expression is
    // evaluated only for a power the modes allow. A power without an expression needs nothing
    // more.
    if (!def || !character_ModesAllowPower(c, def)) return false;
    return !def->ppchActivateRequires || chareval_Eval(def->pchFullName, def->ppchActivateRequires, c) != 0;
}

// Server slot i takes slot i + 1's object (moving left), or the reverse.
void serverShift(Tray* tray, int from, int to) {
    TrayObj* src = tray_GetObj(tray, kTrayKind_Server, 0, 0, from, false);
    // An empty source empties the target too, so gaps move along with the objects and no old
    // object is left behind.
    if (empty(src)) {
        tray_FreeObj(tray, kTrayKind_Server, 0, 0, to);
        return;
    }
    TrayObj* dest = tray_GetObj(tray, kTrayKind_Server, 0, 0, to, true);
    // The copy brings the source's position with it, so kind, tray and slot number are set again
    // below. No update is asked for, as the server tray is filled locally from the list.
    trayObjCopy(dest, src, false);
    dest->trayKind = kTrayKind_Server;
    dest->trayNum = 0;
    dest->slotNum = to;
}

void serverRemoveAt(Tray* tray, int n) {
    // Runs upwards so that each slot is read before it is overwritten. Removing slot 1 from A B C
    // D gives A C D, and the last slot is freed at the end because nothing moves into it.
    for (int s = n; s < kTrayServerSlots - 1; ++s) serverShift(tray, s + 1, s);
    tray_FreeObj(tray, kTrayKind_Server, 0, 0, kTrayServerSlots - 1);
}

void serverInsertAt(Tray* tray, int n, int iset, int ipow) {
    // Runs downwards for the same reason as the removal runs upwards. Inserting X at slot 1 of A B
    // C gives A X B C; when the tray is full, the object in the last slot drops out.
    for (int s = kTrayServerSlots - 1; s > n; --s) serverShift(tray, s - 1, s);
    TrayObj* obj = tray_GetObj(tray, kTrayKind_Server, 0, 0, n, true);
    trayobj_InitPower(obj, iset, ipow, 0);
    obj->scale = 1.0f;
    obj->trayKind = kTrayKind_Server;
    obj->slotNum = n;
}

}  // namespace

// The time is kept as the raw bits of a float in an integer word. All-zero bits read as 0.0, so a
// freshly cleared or copied object starts at zero. Read and write it only through this pair, since
// a plain integer conversion would give another value.
float trayObjSparkle(const TrayObj* obj) { return std::bit_cast<float>(obj->displayWords[0]); }
void trayObjSetSparkle(TrayObj* obj, float t) { obj->displayWords[0] = std::bit_cast<int32_t>(t); }

TrayModel& trayModel() { return g_model; }
void trayModelResetForTests() {
    g_model = TrayModel{};
    g_foundByName = TrayObj{};
}

Entity* trayPlayer() {
    Entity* e = entPlayerPtr();
    // Checks the whole chain at once, so code holding a non-null result may use pchar and pl->tray
    // without further tests.
    return e && e->pchar && e->pl && e->pl->tray ? e : nullptr;
}
Tray* trayPlayerTrays() { return tray_Of(trayPlayer()); }

Power* trayCharPower(const Character* c, int iset, int ipow) {
    // Index pairs in slots and messages can outlive the power they named, so both bounds and the
    // set pointer are checked here before use.
    if (!c || iset < 0 || iset >= eaSize(&c->powerSets) || !c->powerSets[iset]) return nullptr;
    const PowerSet* set = c->powerSets[iset];
    return ipow >= 0 && ipow < eaSize(&set->ppPowerList) ? set->ppPowerList[ipow] : nullptr;
}

// ---- Copying and the set message

void trayObjCopy(TrayObj* dest, const TrayObj* src, bool update) {
    if (!dest || !src) return;
    // Must be worked out before the destination is wiped, because clearing a slot is noticed only
    // by its old type: an empty source over a power still sends.
    const bool due = update && (isTrayKind(src->type) || isTrayKind(dest->type));
    // The source may be the destination's own copy (a swap goes through a temporary).
    const TrayObj from = *src;
    // Fields not copied below stay zero, among them scale and the display words. Display state
    // belongs to the slot being drawn and does not travel with the object.
    std::memset(dest, 0, sizeof *dest);
    dest->ipow = from.ipow;
    dest->iset = from.iset;
    dest->itemIndex = from.itemIndex;
    dest->trayKind = from.trayKind;
    dest->trayNum = from.trayNum;
    dest->slotNum = from.slotNum;
    dest->type = from.type;
    dest->invIndex = from.invIndex;
    dest->storedItem = from.storedItem;
    dest->itemWords[0] = from.itemWords[0];
    dest->itemWords[1] = from.itemWords[1];
    std::memcpy(dest->command, from.command, sizeof dest->command);
    std::memcpy(dest->shortName, from.shortName, sizeof dest->shortName);
    std::memcpy(dest->iconName, from.iconName, sizeof dest->iconName);
    // Sent last, because the message is written from the player's set, which may contain the
    // destination.
    if (due) traySendUpdate();
}

void traySendUpdate() {
    Entity* e = trayPlayer();
    const Tray* tray = tray_Of(e);
    // The message carries the whole set, so sending before the set has been received would pass
    // off an incomplete one as the player's.
    if (!tray || !tray->received) return;
    Packet* p = commInputPacket();
    if (!p) return;
    pktSendBitsPack(p, 1, CLIENTINP_RECEIVE_TRAYS);
    tray_Send(p, e);
}

// ---- Slots

TrayObj* traySlotGet(Entity* e, int kind, int trayNum, int slot) {
    Character* c = charOf(e);
    Tray* tray = tray_Of(e);
    if (!c || !tray || trayNum < 0 || slot < 0) return nullptr;
    TrayObj* obj = tray_GetObj(tray, kind, buildOf(c), trayNum, slot, false);
    if (!obj || obj->type != kTrayItemType_Power) return obj;
    const int sets = eaSize(&c->powerSets);
    // Indexes beyond the end are lowered to the last entry and written back into the slot. With 5
    // sets, set 7 becomes 4; in a set of 3 powers, power 9 becomes 2. With no sets at all the
    // index becomes -1, which the test below treats as gone.
    if (obj->iset >= sets) obj->iset = sets - 1;
    const PowerSet* set = obj->iset >= 0 ? c->powerSets[obj->iset] : nullptr;
    const int powers = set ? eaSize(&set->ppPowerList) : 0;
    if (obj->ipow >= powers) obj->ipow = powers - 1;
    // An empty build or set leaves no index to lower to: the power is gone.
    if (!trayCharPower(c, obj->iset, obj->ipow)) {
        tray_FreeObj(tray, kind, buildOf(c), trayNum, slot);
        return nullptr;
    }
    return obj;
}

bool traySlotHasType(Entity* e, int trayNum, int slot, int type) {
    Tray* tray = tray_Of(e);
    // The range is checked first, and a slot outside it counts as empty, so asking for type None
    // there answers true.
    const TrayObj* obj = tray && trayNum >= 0 && trayNum < kTrayTrays && slot >= 0 && slot < kTraySlots
                             ? tray_GetObj(tray, kTrayKind_Main, buildOf(charOf(e)), trayNum, slot, false)
                             : nullptr;
    if (empty(obj)) return type == kTrayItemType_None;
    return obj->type == type;
}

bool trayContainsPower(const TrayObj* power, int trayNum) {
    Entity* e = trayPlayer();
    Tray* tray = tray_Of(e);
    if (!power || !tray || trayNum < 0 || trayNum >= kTrayTrays) return false;
    for (int s = 0; s < kTraySlots; ++s) {
        const TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, buildOf(charOf(e)), trayNum, s, false);
        if (obj && obj->type == kTrayItemType_Power && obj->iset == power->iset && obj->ipow == power->ipow) return true;
    }
    return false;
}

// Looks for a display name in the main and then the server slots, repeats both for the internal
// name, and only then searches the powers the character owns. A result from a tray is the live
// slot object; the fallback is a static that the next fallback overwrites, so don't keep the
// pointer.
TrayObj* trayFindPowerByName(Entity* e, const char* name) {
    Character* c = charOf(e);
    Tray* tray = tray_Of(e);
    if (!c || !name) return nullptr;
    const int build = buildOf(c);
    // The tray walk by display name, then by internal name.
    for (int pass = 0; tray && pass < 2; ++pass) {
        const auto matches = [&](const TrayObj* obj) {
            if (!obj || obj->type != kTrayItemType_Power) return false;
            const Power* p = trayCharPower(c, obj->iset, obj->ipow);
            const BasePower* def = p ? p->pDefinition : nullptr;
            return pass == 0 ? displayNameIs(def, name) : def && namesMatch(def->pchName, name);
        };
        // One counter covers the trays of the build: i = 2 * kTraySlots + 3 is tray 2, slot 3.
        for (int i = 0; i < kTrayBuildSlots; ++i) {
            TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, build, i / kTraySlots, i % kTraySlots, false);
            if (matches(obj)) return obj;
        }
        for (int s = 0; s < kTrayServerSlots; ++s) {
            TrayObj* obj = tray_GetObj(tray, kTrayKind_Server, build, 0, s, false);
            if (matches(obj)) return obj;
        }
    }
    // Runs from the last set and power to the first, so the one with the highest indexes wins when
    // several share a name. Here both kinds of name are tried on each power at once.
    for (int iset = eaSize(&c->powerSets) - 1; iset >= 0; --iset) {
        const PowerSet* set = c->powerSets[iset];
        for (int ipow = set ? eaSize(&set->ppPowerList) - 1 : -1; ipow >= 0; --ipow) {
            const Power* p = set->ppPowerList[ipow];
            const BasePower* def = p ? p->pDefinition : nullptr;
            if (!def || !(namesMatch(def->pchName, name) || displayNameIs(def, name))) continue;
            trayobj_InitPower(&g_foundByName, iset, ipow, 0);
            // Marks the object as being in no tray, so its position can't be taken for a real
            // slot.
            g_foundByName.trayKind = g_foundByName.trayNum = g_foundByName.slotNum = -1;
            // A pick still waiting on an object found this way is dropped next frame.
            trayPendingDrop();
            return &g_foundByName;
        }
    }
    return nullptr;
}

bool trayObjPowerIsOn(const TrayObj* obj, Entity* e) {
    Character* c = charOf(e);
    return obj && c && e->powerInfo && obj->type == kTrayItemType_Power &&
           powerInfo_IsActive(e->powerInfo, buildOf(c), obj->iset, obj->ipow);
}

void trayObjRechargeFraction(const TrayObj* obj, Entity* e, float* fraction) {
    Character* c = charOf(e);
    // On each early return the caller's value is left untouched, also when no recharge timer is
    // found, so the caller must set a starting value.
    if (!obj || !fraction || obj->type != kTrayItemType_Power || !c || !e->powerInfo) return;
    const PowerRechargeTimer* t = powerInfo_FindRecharge(e->powerInfo, buildOf(c), obj->iset, obj->ipow);
    if (!t) return;
    const Power* p = trayCharPower(c, obj->iset, obj->ipow);
    const float total = p && p->pDefinition ? p->pDefinition->fRechargeTime : 0.0f;
    // A definition without a recharge time has nothing left to wait for.
    *fraction = total > 0 ? 1.0f - t->fRechargeLeft / total : 1.0f;
    *fraction = std::max(*fraction, kTrayRechargeFloor);
}

// ---- Adding

void trayAddToFirstEmptySlot(const TrayObj* obj) {
    Entity* e = trayPlayer();
    if (!e || !obj || !e->authName[0]) return;
    // Goes through the trays that the rows point at, whether or not the rows are shown, and stops
    // at the first success so that only one copy is placed. If they are full, nothing is added.
    for (int row = 0; row < kTrayRows; ++row)
        if (addToTray(e->pl->tray, buildOf(e->pchar), e->pl->tray->curTray[row], obj)) return;
}

void trayAddPreferLastSlot(const TrayObj* obj) {
    Entity* e = trayPlayer();
    if (!e || !obj) return;
    // The last slot is preferred within a row, not across rows: if row 0's last slot is taken but
    // another of its slots is free, that one is used before row 1 is tried.
    for (int row = 0; row < kTrayRows; ++row)
        if (addToTray(e->pl->tray, buildOf(e->pchar), e->pl->tray->curTray[row], obj, kTraySlots - 1)) return;
}

void trayAddToShownTray(const TrayObj* obj) {
    Entity* e = trayPlayer();
    const int trayNum = trayTopShownTray(e);
    // Only the one tray is tried; when it is full the object is not added.
    if (e && obj && trayNum >= 0) addToTray(e->pl->tray, buildOf(e->pchar), trayNum, obj);
}

// ---- Rows

bool trayRowShown(int row) {
    // A row is shown when either mask has its bit: sticky 1 with held 4 shows rows 0 and 2.
    return row >= 0 && row < kTrayRows && ((g_model.stickyFlags | g_model.heldFlags) & (1 << row));
}

int trayRowsShownCount() {
    int n = 0;
    // Counts only the rows of the tray window; the extra row is left out.
    for (int row = 0; row < 3; ++row) n += trayRowShown(row) ? 1 : 0;
    return n;
}

int trayTopShownTray(Entity* e) {
    const Tray* tray = tray_Of(e);
    if (!tray) return -1;
    // Searches from the highest row down, the extra row included, so the result is the tray of the
    // highest-numbered shown row.
    for (int row = kTrayRows - 1; row >= 0; --row)
        if (trayRowShown(row)) return tray->curTray[row];
    return -1;
}

int trayNextStickyFlags() {
    // Sets the lowest clear bit, which adds one row at a time and then starts over: 1, 3, 7, then
    // 1 again.
    for (int bit = 0; bit < 3; ++bit)
        if (!(g_model.stickyFlags & (1 << bit))) return g_model.stickyFlags | (1 << bit);
    return 1;
}

bool trayLayoutSwitched() { return gameSettingsTrayLayout() != 0; }


int trayRowTray(int row) {
    const Tray* tray = trayPlayerTrays();
    return tray && row >= 0 && row < kTrayRows ? tray->curTray[row] : -1;
}

void trayCycle(int row, bool forward) {
    Tray* tray = trayPlayerTrays();
    if (!tray || row < 0 || row >= kTrayRows) return;
    int& t = tray->curTray[row];
    // The comparisons also catch numbers outside the range, so a bad stored value is brought back
    // to the first or last tray at the next step.
    if (forward) t = t >= kTrayTrays - 1 ? 0 : t + 1;
    else t = t <= 0 ? kTrayTrays - 1 : t - 1;
    traySendUpdate();
}

void trayGotoVariant(int trayNum, int row) {
    Tray* tray = trayPlayerTrays();
    if (!tray || trayNum < 0 || trayNum >= kTrayTrays || row < 0 || row >= kTrayRows) return;
    tray->curTray[row] = trayNum;
    traySendUpdate();
}

void trayStickyStep() {
    // The local state changes even when there is no packet to write to.
    g_model.stickyFlags = trayNextStickyFlags();
    Packet* p = commInputPacket();
    if (!p) return;
    pktSendBitsPack(p, 1, CLIENTINP_TRAY_MODE);
    // Bit 0 is always set and so not sent. The two bits above it go out: flags 1, 3 and 7 are sent
    // as 0, 1 and 3.
    pktSendBits(p, 2, uint32_t(g_model.stickyFlags >> 1) & 3u);
}

// ---- Tidying

void trayClear() {
    Entity* e = trayPlayer();
    if (!e) return;
    const int build = buildOf(e->pchar);
    for (int t = 0; t < kTrayTrays; ++t)
        for (int s = 0; s < kTraySlots; ++s) {
            const TrayObj* obj = tray_GetObj(e->pl->tray, kTrayKind_Main, build, t, s, false);
            // Macros stay because they hold text the player typed. Slots are freed directly, so
            // that one message after the loops covers the whole change instead of one for each
            // slot.
            if (obj && !isMacro(obj->type)) tray_FreeObj(e->pl->tray, kTrayKind_Main, build, t, s);
        }
    traySendUpdate();
}

void trayPruneInvalid() {
    Entity* e = trayPlayer();
    if (!e) return;
    Character* c = e->pchar;
    const int build = buildOf(c);
    for (int t = 0; t < kTrayTrays; ++t)
        for (int s = 0; s < kTraySlots; ++s) {
            const TrayObj* obj = tray_GetObj(e->pl->tray, kTrayKind_Main, build, t, s, false);
            if (!obj) continue;
            // Inspirations are dropped outright, powers only when their index pair or definition
            // is gone or they are of the auto type. Macros stay. This changes the local set and
            // sends no message itself.
            bool drop = obj->type == kTrayItemType_Inspiration;
            if (obj->type == kTrayItemType_Power) {
                const Power* p = trayCharPower(c, obj->iset, obj->ipow);
                drop = !p || !p->pDefinition || p->pDefinition->eType == kPowerType_Auto;
            }
            if (drop) tray_FreeObj(e->pl->tray, kTrayKind_Main, build, t, s);
        }
}

// ---- The server tray

void serverTrayListClear() { g_model.serverList.clear(); }

void serverTrayListAdd(const Power* power) {
    const BasePower* def = power ? power->pDefinition : nullptr;
    if (!def || !power->pOwnerSet) return;
    const ServerTrayEntry entry{def->iServerTrayPriority, power->pOwnerSet->iIndex, power->iIndex};
    auto& list = g_model.serverList;
    // The list runs from high to low priority, and upper_bound puts an equal entry after those
    // already there. Adding a 5 to 9 5 5 2 places it just before the 2, so ties keep the order in
    // which they were added.
    const auto at = std::upper_bound(list.begin(), list.end(), entry, [](const ServerTrayEntry& a, const ServerTrayEntry& b) {
        return a.priority > b.priority;
    });
    list.insert(at, entry);
}

void serverTrayListRemove(int iset, int ipow) {
    auto& list = g_model.serverList;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ServerTrayEntry& x) { return x.iset == iset && x.ipow == ipow; }),
               list.end());
}

void serverTrayListUpdatePower(const Power* power) {
    if (!power || !power->pOwnerSet) return;
    // Adding does not look for an existing entry, so the old one is removed first; this also moves
    // the power when its priority has changed.
    serverTrayListRemove(power->pOwnerSet->iIndex, power->iIndex);
    serverTrayListAdd(power);
}

void serverTrayListRebuild() {
    // Cleared before the character is looked up, so without one the list is left empty rather than
    // stale.
    serverTrayListClear();
    Entity* e = entPlayerPtr();
    Character* c = charOf(e);
    if (!c) return;
    for (int iset = 0; iset < eaSize(&c->powerSets); ++iset) {
        const PowerSet* set = c->powerSets[iset];
        for (int ipow = 0; set && ipow < eaSize(&set->ppPowerList); ++ipow) {
            const Power* p = set->ppPowerList[ipow];
            if (p && p->pDefinition && p->pDefinition->iServerTrayPriority) serverTrayListAdd(p);
        }
    }
}

void serverTrayUpdate(Entity* e) {
    // Reset before the early return, so a missing character or tray also reads as no server
    // powers.
    g_model.serverHasPowers = false;
    Character* c = charOf(e);
    Tray* tray = tray_Of(e);
    if (!c || !tray) return;
    // Counts the slots already settled: those below n hold the usable entries met so far, in list
    // order.
    int n = 0;
    for (const ServerTrayEntry& entry : g_model.serverList) {
        if (n >= kTrayServerSlots) break;
        const TrayObj* here = tray_GetObj(tray, kTrayKind_Server, 0, 0, n, false);
        const bool holds = here && here->type == kTrayItemType_Power && here->iset == entry.iset && here->ipow == entry.ipow;
        if (powerUsable(c, trayCharPower(c, entry.iset, entry.ipow))) {
            // A slot that already holds the power is left alone, which keeps its display state.
            // Otherwise the power is inserted and the rest move up. With B A in the list and A B
            // in the tray, this gives B A B; A then matches slot 1, and the final loop removes the
            // second B.
            if (!holds) serverInsertAt(tray, n, entry.iset, entry.ipow);
            g_model.serverHasPowers = true;
            ++n;
        } else if (holds) {
            // n stays as it is, since the next object has just moved into this slot and must be
            // compared with the next entry.
            serverRemoveAt(tray, n);
        }
    }
    // Goes from the last slot down, so the slots above the one being removed are already empty.
    for (int s = kTrayServerSlots - 1; s >= n; --s) serverRemoveAt(tray, s);
}
