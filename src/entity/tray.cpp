// Power trays: records, positions, the cursor, initialisers and the tray set on the wire.
#include "entity/tray.h"

#include <cstring>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/staticdefine.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"

// Two names share kTrayItemType_StoredSalvage, so either one stands for 15. The value 18 has no
// row, so it has no name to look up.
const StaticDefine ParseTrayItemType[] = {
    staticDefineIntRows(),
    staticDefineInt("None", kTrayItemType_None),
    staticDefineInt("Power", kTrayItemType_Power),
    staticDefineInt("Inspiration", kTrayItemType_Inspiration),
    staticDefineInt("BodyItem", kTrayItemType_BodyItem),
    staticDefineInt("EnhancementPower", kTrayItemType_EnhancementPower),
    staticDefineInt("Enhancement", kTrayItemType_Enhancement),
    staticDefineInt("Macro", kTrayItemType_Macro),
    staticDefineInt("RespecPile", kTrayItemType_RespecPile),
    staticDefineInt("Tab", kTrayItemType_Tab),
    staticDefineInt("ConceptInvItem", kTrayItemType_ConceptInvItem),
    staticDefineInt("PetCommand", kTrayItemType_PetCommand),
    staticDefineInt("Salvage", kTrayItemType_Salvage),
    staticDefineInt("Recipe", kTrayItemType_Recipe),
    staticDefineInt("StoredInspiration", kTrayItemType_StoredInspiration),
    staticDefineInt("StoredEnhancement", kTrayItemType_StoredEnhancement),
    staticDefineInt("StoredSalvage", kTrayItemType_StoredSalvage),
    staticDefineInt("PersonalStoredSalvage", kTrayItemType_StoredSalvage),
    staticDefineInt("StoredRecipe", kTrayItemType_StoredRecipe),
    staticDefineInt("MacroHideName", kTrayItemType_MacroHideName),
    staticDefineInt("PLayerSlot", kTrayItemType_PlayerSlot),
    staticDefineInt("PlayerCreatedMission", kTrayItemType_PlayerCreatedMission),
    staticDefineInt("PlayerCreatedDetail", kTrayItemType_PlayerCreatedDetail),
    staticDefineInt("GroupMember", kTrayItemType_GroupMember),
    staticDefineInt("Count", kTrayItemType_Count),
    staticDefineEnd(),
};

namespace {

// The widths are part of the wire format: tray_Send and the receiving side use the same constants
// for the same fields, and a change to one end alone would misalign everything after the first
// such field.
constexpr int kIndexBits = 32;
constexpr int kInspirationStartWidth = 3;

// A pool is made the first time it is asked for and reused from then on. The caller's static
// pointer is the only sign that it exists, so each record type needs a pointer of its own.
MemoryPool* poolOf(MemoryPool** pool, const char* name, size_t size, int perBlock) {
    if (!*pool) {
        *pool = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(*pool, size, perBlock);
    }
    return *pool;
}
MemoryPool* g_trayPool = nullptr;
MemoryPool* g_internalsPool = nullptr;
MemoryPool* g_objPool = nullptr;
MemoryPool* trayPool() { return poolOf(&g_trayPool, "Tray", sizeof(Tray), 4); }
MemoryPool* internalsPool() { return poolOf(&g_internalsPool, "TrayInternals", sizeof(TrayInternals), 4); }
MemoryPool* objPool() { return poolOf(&g_objPool, "TrayObj", sizeof(TrayObj), 32); }

// The cursor.
struct Cursor {
    // Borrowed, not owned. tray_Destroy resets the cursor when it destroys this tray, and
    // tray_Receive points it at null before its local tray goes out of scope.
    Tray* tray;
    int build;
    int onlyMain;
    int kind;
    // Flat index into the array that kind selects: up to 719 for the main trays, up to 9 for the
    // server tray. A fresh walk stands one before its first slot.
    int index;
};
Cursor g_it;

// The unsigned casts turn a negative number into a huge one, so one comparison rejects both ends
// of the range. For the server tray only the slot is checked, since build and tray number play no
// part in its index.
bool validPosition(int kind, int build, int trayNum, int slot) {
    if (kind == kTrayKind_Main)
        return unsigned(trayNum) < unsigned(kTrayTrays) && unsigned(slot) < unsigned(kTraySlots) &&
               unsigned(build) < unsigned(kTrayBuilds);
    if (kind == kTrayKind_Server) return unsigned(slot) < unsigned(kTrayServerSlots);
    return false;
}

// Returns the address of the array pointer, not the array, because growing an array can move it
// and the new pointer must land in the internals.
TrayObj*** arrayOf(Tray* tray, int kind) {
    return kind == kTrayKind_Server ? &tray->internals->serverSlot : &tray->internals->slot;
}

// A read that never grows the array: an index past the end and a null entry both come back as
// null, which callers treat as an empty slot.
TrayObj* entryAt(TrayObj** array, int index) {
    return index >= 0 && index < eaSize(&array) ? array[index] : nullptr;
}

// Zeroing also drops the names, the position stamp and the item fields, so whatever should survive
// an initialiser has to be set after it.
void clearObj(TrayObj* obj) {
    std::memset(obj, 0, sizeof *obj);
    obj->scale = 1.0f;
}

// strncpy writes no terminator when the text fills the space, hence the explicit one. A field of
// 32 bytes keeps at most 31 characters. The text must not be null.
void copyCut(char* field, int size, const char* text) {
    std::strncpy(field, text, size_t(size - 1));
    field[size - 1] = '\0';
}

// Null entries are normal here, as freed slots leave them behind; trayobj_Destroy skips them.
void freeArray(TrayObj*** array) {
    for (int i = 0; i < eaSize(array); ++i) trayobj_Destroy((*array)[i]);
    eaDestroy(array);
}

bool isPlayer(const Entity* e) { return entKind(e) == kEntKindPlayer; }

// A build's power-set list as the light build switch would show it.
PowerSet** buildList(const Entity* e, int build) {
    const Character* c = e->pchar;
    if (!c) return nullptr;
    // For a player's current build, and for any entity that is not a player, the live list is
    // powerSets; buildPowerSets is read only for a player's other builds. The build must be a
    // valid index, which the loop in tray_Receive ensures.
    if (!isPlayer(e) || build == c->currentBuild) return c->powerSets;
    return c->buildPowerSets[build];
}

const Power* powerAt(PowerSet** list, int iset, int ipow) {
    if (iset < 0 || iset >= eaSize(&list) || !list[iset]) return nullptr;
    PowerSet* set = list[iset];
    return ipow >= 0 && ipow < eaSize(&set->ppPowerList) ? set->ppPowerList[ipow] : nullptr;
}

// Tests only that the indexes lie inside the lists; the power entry itself may still be null,
// which powerAt passes on to its caller.
bool powerIndexValid(PowerSet** list, int iset, int ipow) {
    return iset >= 0 && iset < eaSize(&list) && list[iset] && ipow >= 0 && ipow < eaSize(&list[iset]->ppPowerList);
}

// The three names are resolved separately. A valid set with a bad power index still gives the set
// and category names, and whatever cannot be found becomes null instead of keeping an old pointer.
void setNamesFrom(PowerSet** list, int iset, TrayObj* obj, int ipow) {
    const PowerSet* set = iset >= 0 && iset < eaSize(&list) ? list[iset] : nullptr;
    const Power* power = powerAt(list, iset, ipow);
    obj->pchPowerName = power && power->pDefinition ? power->pDefinition->pchName : nullptr;
    const BasePowerSet* base = set ? set->pDefinition : nullptr;
    obj->pchPowerSetName = base ? base->pchName : nullptr;
    obj->pchCategory = base && base->pcatParent ? base->pcatParent->pchName : nullptr;
}

bool isMacro(int type) { return type == kTrayItemType_Macro || type == kTrayItemType_MacroHideName; }

bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// Reads one slot record into the cursor's place in a tray being received; list is the power
// sets of the build being walked.
void receiveSlot(Packet* packet, Entity* e, PowerSet** list) {
    const int type = int(pktGetBits(packet, kTrayTypeBits));
    // An empty slot has no payload. Freeing the entry matters because the tray being filled starts
    // as a copy of the old one, and a slot emptied by the sender would otherwise keep its old
    // object.
    if (type == kTrayItemType_None) {
        tray_IterFree();
        return;
    }
    TrayObj* obj = nullptr;
    // The result needs no test: tray_Receive steps the cursor only within one build's 90 slots, so
    // the position is valid and obj is set.
    tray_IterGetOrCreate(&obj);
    const Character* c = e ? e->pchar : nullptr;
    switch (type) {
    case kTrayItemType_Power: {
        // Both indexes are read before anything is checked, so a power this character lacks still
        // uses up its 64 bits and the next slot record starts in the right place. In that case the
        // object stays as it was.
        const int iset = int(pktGetBits(packet, kIndexBits));
        const int ipow = int(pktGetBits(packet, kIndexBits));
        if (c && powerIndexValid(list, iset, ipow)) {
            trayobj_InitPower(obj, iset, ipow, 0);
            // The build being walked is not switched in: only the current one names through e.
            if (list == c->powerSets) trayobj_SetPowerNames(e, iset, obj, ipow);
            else setNamesFrom(list, iset, obj, ipow);
        }
        break;
    }
    case kTrayItemType_Inspiration: {
        // The column comes first, in the order tray_Send writes iset and ipow. The position must
        // lie within the character's own grid and within the fixed array, whose flat index is
        // column * kInspirationRowsMax + row, and an inspiration must be there.
        const int column = int(pktGetBitsPack(packet, kInspirationStartWidth));
        const int row = int(pktGetBitsPack(packet, kInspirationStartWidth));
        if (c && column >= 0 && column < c->inspirationCols && column < kInspirationColsMax && row >= 0 &&
            row < c->inspirationRows && row < kInspirationRowsMax && c->inspirations[column * kInspirationRowsMax + row])
            trayobj_InitInspiration(obj, column, row);
        break;
    }
    case kTrayItemType_Macro:
    case kTrayItemType_MacroHideName:
        // Cleared first so that nothing of a power or inspiration formerly in this slot remains.
        // The three strings follow in the order tray_Send writes them.
        clearObj(obj);
        copyCut(obj->command, kTrayCommandSize, pktGetString(packet));
        copyCut(obj->shortName, kTrayShortNameSize, pktGetString(packet));
        copyCut(obj->iconName, kTrayIconNameSize, pktGetString(packet));
        obj->type = type;
        break;
    default:  // carried as the bare type: the slot keeps what it holds
        break;
    }
}

}  // namespace

// ---- Records

Tray* tray_Create() {
    // Both blocks are zeroed after allocation: null array pointers stand for empty trays, and
    // received at 0 marks the set as not yet loaded.
    Tray* tray = static_cast<Tray*>(mpAlloc(trayPool()));
    std::memset(tray, 0, sizeof *tray);
    tray->internals = static_cast<TrayInternals*>(mpAlloc(internalsPool()));
    std::memset(tray->internals, 0, sizeof *tray->internals);
    return tray;
}

void tray_Destroy(Tray* tray) {
    if (!tray) return;
    // The cursor is shared by the whole program, so a walk left standing on this tray would point
    // at freed memory. After the reset tray_IterValid answers false.
    if (g_it.tray == tray) g_it = {};
    if (tray->internals) {
        freeArray(&tray->internals->slot);
        freeArray(&tray->internals->serverSlot);
        mpFree(internalsPool(), tray->internals);
    }
    mpFree(trayPool(), tray);
}

TrayObj* trayobj_Create() {
    TrayObj* obj = static_cast<TrayObj*>(mpAlloc(objPool()));
    std::memset(obj, 0, sizeof *obj);
    return obj;
}

// Gives back the record alone. The name pointers, displayData, itemData and storedItem are left
// untouched, which is what lets tray_Receive copy objects by plain assignment.
void trayobj_Destroy(TrayObj* obj) {
    if (obj) mpFree(objPool(), obj);
}

// Growing may move the array, so it is passed by address; the objects are allocated one by one and
// keep their addresses. A new object is all zeros, which makes its type kTrayItemType_None and its
// scale 0 until an initialiser runs.
TrayObj* tray_GetSlot(TrayObj*** array, int index) {
    if (index < 0) return nullptr;
    if (eaSize(array) < index + 1) eaSetSize(array, index + 1);
    if (!(*array)[index]) (*array)[index] = trayobj_Create();
    return (*array)[index];
}

// The entry becomes null and the array keeps its size, because the flat index is the position:
// closing the gap would shift every later slot.
void tray_FreeSlot(TrayObj*** array, int index) {
    if (index < 0 || index >= eaSize(array)) return;
    trayobj_Destroy((*array)[index]);
    (*array)[index] = nullptr;
}

// ---- Positions

int tray_SlotIndex(Tray* tray, int kind, int build, int trayNum, int slot, bool create) {
    if (!tray || !tray->internals || !validPosition(kind, build, trayNum, slot)) return -1;
    // Slot 7 of tray 4 in build 1 is 7 + 4 * 10 + 1 * 90 = 137. tray_IterPos takes the same number
    // apart again.
    const int index = kind == kTrayKind_Main ? slot + trayNum * kTraySlots + build * kTrayBuildSlots : slot;
    TrayObj*** array = arrayOf(tray, kind);
    TrayObj* obj = create ? tray_GetSlot(array, index) : entryAt(*array, index);
    if (!obj) return -1;
    // Written on every successful lookup, even one that creates nothing, because the initialisers
    // that clear an object wipe these fields too.
    obj->trayKind = kind;
    obj->trayNum = trayNum;
    obj->slotNum = slot;
    return index;
}

TrayObj* tray_GetObj(Tray* tray, int kind, int build, int trayNum, int slot, bool create) {
    const int index = tray_SlotIndex(tray, kind, build, trayNum, slot, create);
    // Indexing without a bounds test works because tray_SlotIndex returns an index only when an
    // object exists there.
    return index < 0 ? nullptr : (*arrayOf(tray, kind))[index];
}

int tray_GetObjType(Tray* tray, int build, int trayNum, int slot) {
    const TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, build, trayNum, slot, false);
    return obj ? obj->type : 0;
}

void tray_FreeObj(Tray* tray, int kind, int build, int trayNum, int slot) {
    const int index = tray_SlotIndex(tray, kind, build, trayNum, slot, false);
    if (index >= 0) tray_FreeSlot(arrayOf(tray, kind), index);
}

// ---- Initialisers

void trayobj_InitPower(TrayObj* obj, int iset, int ipow, int third) {
    // The names are null after this, so callers set them, and any scale other than 1, afterwards.
    clearObj(obj);
    obj->type = kTrayItemType_Power;
    obj->iset = iset;
    obj->ipow = ipow;
    obj->ipowThird = third;
}

void trayobj_InitInspiration(TrayObj* obj, int column, int row) {
    clearObj(obj);
    obj->type = kTrayItemType_Inspiration;
    obj->iset = column;
    obj->ipow = row;
}

void trayobj_InitEnhancementPower(TrayObj* obj, int iset, int ipow, int enhancementSlot) {
    // What the object already holds beyond these five fields stays, names and texts included.
    obj->type = kTrayItemType_EnhancementPower;
    obj->scale = 1.0f;
    obj->iset = iset;
    obj->ipow = ipow;
    obj->itemIndex = enhancementSlot;
}

void trayobj_Init(bool hideName, TrayObj* obj, const char* command, const char* shortName, const char* iconName) {
    clearObj(obj);
    obj->type = hideName ? kTrayItemType_MacroHideName : kTrayItemType_Macro;
    if (command) copyCut(obj->command, kTrayCommandSize, command);
    if (shortName) copyCut(obj->shortName, kTrayShortNameSize, shortName);
    if (iconName) copyCut(obj->iconName, kTrayIconNameSize, iconName);
}

void trayobj_InitPlayerSlot(TrayObj* obj, int slotNumber, const char* name) {
    clearObj(obj);
    obj->type = kTrayItemType_PlayerSlot;
    obj->invIndex = slotNumber;
    if (name) copyCut(obj->shortName, kTrayShortNameSize, name);
}

void trayobj_SetPowerNames(Entity* e, int iset, TrayObj* obj, int ipow) {
    if (!obj) return;
    setNamesFrom(e && e->pchar ? e->pchar->powerSets : nullptr, iset, obj, ipow);
}

// ---- The cursor

void tray_IterBegin(Tray* tray, int build, int onlyMain) {
    g_it.tray = tray;
    g_it.build = build;
    g_it.onlyMain = onlyMain;
    g_it.kind = kTrayKind_Main;
    // Starts one before the first slot so that the first tray_IterNext lands on it: build 2 starts
    // at 179 and steps to 180. Step before reading, since 179 itself belongs to build 1.
    g_it.index = build >= 0 ? build * kTrayBuildSlots - 1 : -1;
}

namespace {
// One past the last main slot of the walk: 720 for all builds, 270 for build 2.
int mainEnd() { return g_it.build == -1 ? kTrayMainSlots : g_it.build * kTrayBuildSlots + kTrayBuildSlots; }
}  // namespace

void tray_IterNext() {
    ++g_it.index;
    // With onlyMain -1 a walk of build 2 goes from 269 to server slot 0. Otherwise the index just
    // passes the end and tray_IterValid turns false; the server tray ends the same way at 10.
    if (g_it.onlyMain == -1 && g_it.kind == kTrayKind_Main && (g_it.index >= kTrayMainSlots || g_it.index >= mainEnd())) {
        g_it.kind = kTrayKind_Server;
        g_it.index = 0;
    }
}

bool tray_IterValid() {
    if (!g_it.tray || !g_it.tray->internals || g_it.index < 0) return false;
    if (g_it.kind == kTrayKind_Main) return g_it.index < kTrayMainSlots && g_it.index < mainEnd();
    return g_it.kind == kTrayKind_Server && g_it.index < kTrayServerSlots;
}

bool tray_IterGet(TrayObj** out) {
    if (!tray_IterValid()) {
        if (out) *out = nullptr;
        return false;
    }
    TrayObj*** array = arrayOf(g_it.tray, g_it.kind);
    // A trailing stretch of empty slots may not exist in the array yet, so it is grown to reach
    // the cursor before the entry is read. Even a walk that only reads can therefore lengthen the
    // array, and a pointer to it taken earlier may be stale.
    if (eaSize(array) < g_it.index + 1) eaSetSize(array, g_it.index + 1);
    if (out) *out = (*array)[g_it.index];
    return true;
}

bool tray_IterNextGet(TrayObj** out) {
    tray_IterNext();
    return tray_IterGet(out);
}

bool tray_IterGetOrCreate(TrayObj** out) {
    TrayObj* obj = nullptr;
    if (!tray_IterGet(&obj)) {
        if (out) *out = nullptr;
        return false;
    }
    if (!obj) {
        obj = tray_GetSlot(arrayOf(g_it.tray, g_it.kind), g_it.index);
        // Only a new object is stamped here; an existing one keeps the position it already has.
        tray_IterPos(&obj->trayKind, &obj->trayNum, &obj->slotNum);
    }
    if (out) *out = obj;
    return true;
}

void tray_IterFree() {
    if (tray_IterValid()) tray_FreeSlot(arrayOf(g_it.tray, g_it.kind), g_it.index);
}

void tray_IterPos(int* kind, int* trayNum, int* slot) {
    if (kind) *kind = g_it.kind;
    // The remainder drops the build: index 137 leaves 47, which is tray 4, slot 7. For the server
    // tray, with indexes below 10, this gives tray 0 and the index itself. The cursor is not
    // checked for validity.
    if (trayNum) *trayNum = (g_it.index % kTrayBuildSlots) / kTraySlots;
    if (slot) *slot = g_it.index % kTraySlots;
}

// ---- Transfer

void tray_Send(Packet* packet, Entity* e) {
    const Tray* tray = tray_Of(e);
    // Everything is sent even without a tray, as zeros and empty slots, because the receiver reads
    // a fixed sequence: four window values, singleTrays, 720 slot records and the automatic power.
    for (int i = 0; i < kTrayWindows; ++i) pktSendBits(packet, 32, tray ? uint32_t(tray->curTray[i]) : 0u);
    pktSendBits(packet, 32, tray ? tray->singleTrays : 0u);
    TrayObj** slots = tray && tray->internals ? tray->internals->slot : nullptr;
    for (int index = 0; index < kTrayMainSlots; ++index) {
        const TrayObj* obj = entryAt(slots, index);
        const int type = obj ? obj->type : kTrayItemType_None;
        // Five bits hold 0 to 31, enough for every item type. Types other than the power,
        // inspiration and macro ones go out as this number alone. Names of powers are not sent;
        // the receiver looks them up from the indexes.
        pktSendBits(packet, kTrayTypeBits, uint32_t(type) & ((1u << kTrayTypeBits) - 1));
        if (type == kTrayItemType_Power) {
            pktSendBits(packet, kIndexBits, uint32_t(obj->iset));
            pktSendBits(packet, kIndexBits, uint32_t(obj->ipow));
        } else if (type == kTrayItemType_Inspiration) {
            pktSendBitsPack(packet, kInspirationStartWidth, uint32_t(obj->iset));
            pktSendBitsPack(packet, kInspirationStartWidth, uint32_t(obj->ipow));
        } else if (isMacro(type)) {
            pktSendString(packet, obj->command);
            pktSendString(packet, obj->shortName);
            pktSendString(packet, obj->iconName);
        }
    }
    const Power* autoPower = e && e->pchar ? e->pchar->autoPower : nullptr;
    // The power is sent as its set's index and its own, so one without an owner set cannot be
    // expressed and counts as none.
    const bool hasAuto = autoPower && autoPower->pOwnerSet;
    pktSendBits(packet, 1, hasAuto ? 1u : 0u);
    if (hasAuto) {
        pktSendBits(packet, kIndexBits, uint32_t(autoPower->pOwnerSet->iIndex));
        pktSendBits(packet, kIndexBits, uint32_t(autoPower->iIndex));
    }
}

void tray_Receive(Packet* packet, Entity* e) {
    Tray* tray = tray_Of(e);
    // The set is read into a copy of the main trays: a cut or misaligned stream must not blank
    // them, or the next change would send the blanks back and wipe the server's copy.
    TrayObj** scratch = nullptr;
    TrayObj** current = tray && tray->internals ? tray->internals->slot : nullptr;
    // The copies share their pointers with the originals. That holds up because trayobj_Destroy
    // frees only the record, whichever of the two sets is dropped at the end.
    for (int i = 0; i < eaSize(&current); ++i) {
        if (!current[i]) continue;
        *tray_GetSlot(&scratch, i) = *current[i];
    }
    int32_t curTray[kTrayWindows];
    for (int32_t& t : curTray) {
        const uint32_t v = pktGetBits(packet, 32);
        // A window can show trays 0 to 8. Any other value, including a negative one seen as a
        // large unsigned number, falls back to tray 0.
        t = v <= uint32_t(kTrayTrays - 1) ? int32_t(v) : 0;
    }
    const uint32_t singleTrays = pktGetBits(packet, 32);
    // The walk goes over the copy, which the cursor creates, stamps and frees the objects of.
    TrayInternals scratchSlots{scratch, nullptr};
    Tray walked{};
    walked.internals = &scratchSlots;
    // An error ends both loops at once, so no further slots are interpreted from a broken stream.
    // Each build restarts the cursor, which places build 3, for example, at slots 270 to 359.
    for (int build = 0; build < kTrayBuilds && !failed(packet); ++build) {
        PowerSet** list = e ? buildList(e, build) : nullptr;
        tray_IterBegin(&walked, build, 1);
        for (int i = 0; i < kTrayBuildSlots && !failed(packet); ++i) {
            tray_IterNext();
            receiveSlot(packet, e, list);
        }
    }
    // The cursor grows the array through scratchSlots and may have moved it, so the pointer from
    // before the walk is out of date and must be taken again before it is freed or installed.
    scratch = scratchSlots.slot;
    tray_IterBegin(nullptr, -1, 1);  // the cursor keeps no pointer into this frame
    bool hasAuto = pktGetBits(packet, 1) == 1;
    int autoSet = -1, autoPow = -1;
    if (hasAuto && !failed(packet)) {
        autoSet = int(pktGetBits(packet, kIndexBits));
        autoPow = int(pktGetBits(packet, kIndexBits));
    }
    // The test comes after the last read, so an error anywhere in the set discards all of it. An
    // entity without trays gets this far too: its set is read through to keep the packet in step,
    // then dropped.
    if (failed(packet) || !tray || !tray->internals) {
        freeArray(&scratch);
        return;
    }
    // From here on the set is accepted. The old main objects are freed and the copy takes their
    // place, while the server tray is left as it was.
    freeArray(&tray->internals->slot);
    tray->internals->slot = scratch;
    std::memcpy(tray->curTray, curTray, sizeof curTray);
    tray->singleTrays = singleTrays;
    tray->received = 1;
    Character* c = e->pchar;
    if (!c) return;
    // The switch comes before the automatic power is resolved, because autoSet and autoPow are
    // looked up in powerSets, the list of the current build.
    if (isPlayer(e) && c->currentBuild != c->activeBuild) entity_SwitchBuild(e, c->activeBuild);
    // Cleared first, so a set that names no automatic power, or one outside the lists, leaves the
    // character without one.
    c->autoPower = nullptr;
    if (hasAuto && powerIndexValid(c->powerSets, autoSet, autoPow))
        c->autoPower = c->powerSets[autoSet]->ppPowerList[autoPow];
}

void tray_verifyNoDoubles(Tray* tray, int build) {
    for (int t = 0; t < kTrayTrays; ++t) {
        for (int s = 0; s < kTraySlots; ++s) {
            const TrayObj* obj = tray_GetObj(tray, kTrayKind_Main, build, t, s, false);
            if (!obj) continue;
            if (obj->type == kTrayItemType_Inspiration) {
                tray_FreeObj(tray, kTrayKind_Main, build, t, s);
                continue;
            }
            if (obj->type != kTrayItemType_Power) continue;
            // Only later slots of the same tray are searched, so the first copy stays and obj is
            // never the one freed. If slots 2, 5 and 7 hold set 1, power 3, then 5 and 7 are
            // emptied; the same power in another tray stays.
            for (int later = s + 1; later < kTraySlots; ++later) {
                const TrayObj* other = tray_GetObj(tray, kTrayKind_Main, build, t, later, false);
                if (other && other->type == kTrayItemType_Power && other->iset == obj->iset && other->ipow == obj->ipow)
                    tray_FreeObj(tray, kTrayKind_Main, build, t, later);
            }
        }
    }
}

// ---- Small rules

int tray_NextTrayNum(int n, bool forward) {
    // Wraps at both ends: forward from 8 gives 0, back from 0 gives 8. A number past the end in
    // the direction of travel wraps as well.
    if (forward) return n >= kTrayTrays - 1 ? 0 : n + 1;
    return n <= 0 ? kTrayTrays - 1 : n - 1;
}

const char* trayobj_TypeName(int type) { return StaticDefineIntRevLookup(ParseTrayItemType, type); }

int tray_ItemTypeToInventoryType(int type) {
    switch (type) {
    case kTrayItemType_Salvage: return 0;
    case kTrayItemType_ConceptInvItem: return 1;
    case kTrayItemType_Recipe: return 2;
    default: return kTrayNoInventory;
    }
}

uint32_t tray_InventoryTypeMask(int inventoryType) {
    // Types 0 to 3 give 1, 2, 4 and 8. kTrayNoInventory is 5 and gives 0, so the answer of
    // tray_ItemTypeToInventoryType can be passed straight in.
    return inventoryType >= 0 && inventoryType <= 3 ? 1u << inventoryType : 0u;
}

Tray* tray_Of(const Entity* e) { return e && e->pl ? e->pl->tray : nullptr; }

void tray_ClearKeepingMacros(Entity* e, int build) {
    Tray* tray = tray_Of(e);
    if (!tray || !tray->internals || unsigned(build) >= unsigned(kTrayBuilds)) return;
    TrayObj*** main = &tray->internals->slot;
    // The build's slots are one run of flat indexes, 90 to 179 for build 1. Positions the array
    // has not grown to read as null and are skipped.
    for (int i = build * kTrayBuildSlots; i < build * kTrayBuildSlots + kTrayBuildSlots; ++i) {
        const TrayObj* obj = entryAt(*main, i);
        if (obj && !isMacro(obj->type)) tray_FreeSlot(main, i);
    }
    TrayObj*** server = &tray->internals->serverSlot;
    // The server tray belongs to no build, so it is cleared whichever build is given.
    for (int i = 0; i < kTrayServerSlots; ++i) {
        const TrayObj* obj = entryAt(*server, i);
        if (obj && !isMacro(obj->type)) tray_FreeSlot(server, i);
    }
}

void tray_AddPower(Entity* e, int build, int iset, int ipow, float scale, const char* powerName,
                   const char* setName, const char* categoryName) {
    Tray* tray = tray_Of(e);
    if (!tray || !tray->internals || unsigned(build) >= unsigned(kTrayBuilds)) return;
    for (int i = build * kTrayBuildSlots; i < build * kTrayBuildSlots + kTrayBuildSlots; ++i) {
        const TrayObj* obj = entryAt(tray->internals->slot, i);
        // A slot is free when it has no object or one of type None, which is then reused. If all
        // 90 are taken the loop runs out and the power is not added.
        if (obj && obj->type != kTrayItemType_None) continue;
        TrayObj* slot = tray_GetSlot(&tray->internals->slot, i);
        trayobj_InitPower(slot, iset, ipow, 0);
        // These follow trayobj_InitPower because it clears the object. The names are kept as
        // pointers, not copied, so the strings must outlive the slot.
        slot->scale = scale;
        slot->pchPowerName = powerName;
        slot->pchPowerSetName = setName;
        slot->pchCategory = categoryName;
        slot->trayKind = kTrayKind_Main;
        slot->trayNum = (i % kTrayBuildSlots) / kTraySlots;
        slot->slotNum = i % kTraySlots;
        return;
    }
}
