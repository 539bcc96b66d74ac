// Inventory records, the inventories block and the sizes block.
#include "character/invnet.h"

#include <cstddef>
#include <cstdlib>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "core/earray.h"
#include "net/packet.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"

namespace {

// The pack widths below are shared by the senders and receivers in this code. The width is part of
// the encoding, so changing one means both ends must change together.
constexpr int kTypePack = 5;
constexpr int kSlotPack = 5;
constexpr int kAmountPack = 5;
constexpr int kIdPack = 5;
constexpr int kTypesPack = 3;
constexpr int kSizePack = 8;
constexpr char kCaller[] = "character_inventory_Receive";

bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }
// Ends loops whose count came from the wire: a huge count stops as soon as the data runs out or a
// read fails.
bool exhausted(const Packet* packet) { return readFailed(packet) || pktEnd(packet); }

// The other types send -1 as their capacity, and the receivers ignore the value for them.
bool hasCapacity(int type) {
    return type == kInventoryType_Salvage || type == kInventoryType_Recipe || type == kInventoryType_StoredSalvage;
}

// The cast is there because genericinv_ListOf takes a mutable character; the list is handed on as
// read-only. Null means the type has no list here.
GenericInvItem* const* listOf(const Character* c, int type) {
    GenericInvItem*** list = genericinv_ListOf(const_cast<Character*>(c), type);
    return list ? *list : nullptr;
}

// The facts themselves are thrown away; only whether they could be obtained matters.
bool hasPlayerData(const Character* c) {
    CharPlayerFacts facts{};
    return c && c->entity && charPlayerFacts(c->entity, &facts);
}

}  // namespace

// Each row ties a name to a member's offset, and the struct functions work from the rows. A new
// member of AucInvItem is not transferred until it has a row.
const ParseTableRow ParseAucInvItem[] = {
    {"ID", TOK_INT, offsetof(AucInvItem, id), 0, nullptr, 0},
    {"Item", TOK_INT, offsetof(AucInvItem, item), 0, nullptr, 0},
    {"Status", TOK_INT, offsetof(AucInvItem, status), 0, nullptr, 0},
    {"CancelledCount", TOK_INT, offsetof(AucInvItem, cancelledCount), 0, nullptr, 0},
    {"StoredCount", TOK_INT, offsetof(AucInvItem, storedCount), 0, nullptr, 0},
    {"StoredInf", TOK_INT, offsetof(AucInvItem, storedInf), 0, nullptr, 0},
    {"OtherCount", TOK_INT, offsetof(AucInvItem, otherCount), 0, nullptr, 0},
    {"Price", TOK_INT, offsetof(AucInvItem, price), 0, nullptr, 0},
    {"MapSideIdx", TOK_INT, offsetof(AucInvItem, mapSideIdx), 0, nullptr, 0},
    {"DeleteMe", TOK_INT, offsetof(AucInvItem, deleteMe), 0, nullptr, 0},
    {"MergedBid", TOK_INT, offsetof(AucInvItem, mergedBid), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The present flag has no row, so it never travels with the record;
// character_ReceiveInventoryUpdate sets it by hand.
const ParseTableRow ParseAuctionInventory[] = {
    {"InventorySize", TOK_INT, offsetof(AuctionInventory, inventorySize), 0, nullptr, 0},
    {"AucInvItem", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AuctionInventory, items), sizeof(AucInvItem),
     ParseAucInvItem, 0},
    {},
};

void auctionInventory_Free(AuctionInventory* inv) {
    if (inv) StructDestroy(ParseAuctionInventory, inv);
}

// Reads a count, that many item records, a flag, and the auction record if the flag is set. The
// order is fixed by the wire, so each part is consumed even when there is no character.
void character_ReceiveInventoryUpdate(Character* c, Packet* packet) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    uint32_t read = 0;
    for (; read < count && !exhausted(packet); ++read) character_inventory_Receive(c, packet);
    // The recounts run once after the whole batch, and are skipped when no record was read.
    if (c && read) {
        character_RecountSalvage(c);
        character_RecountStoredSalvage(c);
        character_RecountRecipes(c);
    }
    const bool present = pktGetBitsAuto(packet) != 0;
    // A flag read past the end can look set, so the error is tested before the flag is believed.
    if (readFailed(packet)) return;
    if (!present) {
        // Only the flag drops; the record stays allocated and is reused by the next update.
        if (c && c->aucInv) c->aucInv->present = false;
        return;
    }
    // With no character the record is still parsed, into this scratch copy, so that the packet
    // ends up past it. It is static and is cleared before each use like a real one.
    static AuctionInventory dropped{};
    AuctionInventory* into = &dropped;
    if (c) {
        if (!c->aucInv) {
            c->aucInv = static_cast<AuctionInventory*>(std::calloc(1, sizeof(AuctionInventory)));
            StructInitFields(0, c->aucInv, ParseAuctionInventory);
        }
        into = c->aucInv;
    }
    // Replaces what was held: the record arrives whole.
    StructClearFields(ParseAuctionInventory, into);
    ParserRecvStruct(ParseAuctionInventory, packet, into, nullptr);
    // After a failed read the fields may be half filled, so the record is marked as not present.
    into->present = !readFailed(packet);
}

void genericinv_SendItem(Packet* packet, int type, int slot, const Character* c) {
    GenericInvItem* const* list = listOf(c, type);
    const GenericInvItem* item = slot >= 0 && slot < eaSize(&list) ? list[slot] : nullptr;
    // An entry without an item or with an amount of 0 is sent like an empty slot: amount 0 and,
    // outside concepts, id 0.
    const bool held = item && item->item && item->amount > 0;
    pktSendBitsPack(packet, kTypePack, uint32_t(type));
    pktSendBitsPack(packet, kSlotPack, uint32_t(slot));
    pktSendBitsPack(packet, kAmountPack, held ? uint32_t(item->amount) : 0);
    // The concept's own sender writes what follows the amount. character_inventory_Receive expects
    // an id and then kConceptVarCount floats there, so the two must stay in step.
    if (type == kInventoryType_Concept) {
        conceptItem_Send(packet, held ? static_cast<const ConceptItem*>(item->item) : nullptr);
        return;
    }
    pktSendBitsPack(packet, kIdPack, held ? uint32_t(static_cast<const ItemDefHeader*>(item->item)->id) : 0);
}

void character_inventory_Receive(Character* c, Packet* packet) {
    const int type = int(pktGetBitsPack(packet, kTypePack));
    const int slot = int(pktGetBitsPack(packet, kSlotPack));
    const int amount = int(pktGetBitsPack(packet, kAmountPack));
    // Both layouts have the id in fourth place, so it is read before the type is examined.
    const int id = int(pktGetBitsPack(packet, kIdPack));
    if (type == kInventoryType_Concept) {
        float values[kConceptVarCount];
        // The floats are read even without a character, because the next record starts right after
        // them.
        for (float& v : values) v = pktGetF32(packet);
        if (c && !readFailed(packet)) character_SetConceptItem(c, slot, id, amount, values);
        return;
    }
    if (!c || readFailed(packet)) return;
    GenericInvItem*** list = nullptr;
    const void* def = nullptr;
    genericinv_Lookup(type, id, &list, &def, c);
    // An unknown id leaves def null and is accepted only with amount 0, which is how an empty slot
    // arrives. An amount of 3 with an unknown id is dropped.
    if (list && (def || amount == 0)) genericinv_SetItem(slot, list, c, type, def, amount, kCaller);
}

void character_SendInventories(const Character* c, Packet* packet) {
    pktSendBitsPack(packet, kTypesPack, kInventoryTypesSent);
    for (int type = 0; type < kInventoryTypesSent; ++type) {
        const int capacity = hasCapacity(type) ? character_InventoryCapacity(c, type) : -1;
        // -1 goes out as 0xFFFFFFFF and becomes -1 again through the receiver's cast to int.
        pktSendBitsPack(packet, kSizePack, uint32_t(capacity));
        GenericInvItem* const* list = listOf(c, type);
        pktSendBitsPack(packet, kSizePack, uint32_t(eaSize(&list)));
        // Empty slots are sent too, so the number of records matches the count just written.
        for (int slot = 0; slot < eaSize(&list); ++slot) genericinv_SendItem(packet, type, slot, c);
    }
    pktSendBitsPack(packet, kSizePack, uint32_t(c ? c->auctionSlots : 0));
}

void character_ReceiveInventories(Character* c, Packet* packet) {
    if (!packet) return;
    const uint32_t types = pktGetBitsPack(packet, kTypesPack);
    for (uint32_t type = 0; type < types && !exhausted(packet); ++type) {
        const int capacity = int(pktGetBitsPack(packet, kSizePack));
        const uint32_t n = pktGetBitsPack(packet, kSizePack);
        // Tested before the clearing below, so a header that was cut short doesn't wipe an
        // inventory.
        if (readFailed(packet)) return;
        if (c && type < uint32_t(kInventoryTypesSent)) {
            // Records overwrite only the slots they name, so old contents have to go first. A type
            // beyond the known ones is not cleared, though its records are still read.
            character_ClearInventory(c, int(type));
            if (hasCapacity(int(type))) character_SetInventoryCapacity(c, int(type), capacity);
        }
        for (uint32_t i = 0; i < n && !exhausted(packet); ++i) character_inventory_Receive(c, packet);
    }
    const int auction = int(pktGetBitsPack(packet, kSizePack));
    if (c && !readFailed(packet)) character_SetAuctionSlots(c, auction);
}

void character_SendInventorySizes(Packet* packet, const Character* c) {
    // Without player data a single 0 is the whole message, and the receiver returns on it.
    if (!hasPlayerData(c)) {
        pktSendBitsPack(packet, 1, 0);
        return;
    }
    pktSendBitsPack(packet, 1, 1);
    pktSendBitsPack(packet, kTypesPack, kInventoryTypesSent);
    for (int type = 0; type < kInventoryTypesSent; ++type) {
        pktSendBitsPack(packet, kSizePack, uint32_t(hasCapacity(type) ? character_InventoryCapacity(c, type) : -1));
        GenericInvItem* const* list = listOf(c, type);
        pktSendBitsPack(packet, kSizePack, uint32_t(eaSize(&list)));
    }
    pktSendBitsPack(packet, kSizePack, uint32_t(c->auctionSlots));
    pktSendBitsPack(packet, kSizePack, uint32_t(c->boostInventorySize));
}

void character_ReceiveInventorySizes(Character* c, Packet* packet) {
    if (pktGetBitsPack(packet, 1) == 0 || readFailed(packet)) return;
    const uint32_t types = pktGetBitsPack(packet, kTypesPack);
    for (uint32_t type = 0; type < types && !exhausted(packet); ++type) {
        const int capacity = int(pktGetBitsPack(packet, kSizePack));
        pktGetBitsPack(packet, kSizePack);  // the count is only read
        // hasCapacity also filters out type numbers this code doesn't know, so no separate range
        // test is needed.
        if (c && !readFailed(packet) && hasCapacity(int(type))) character_SetInventoryCapacity(c, int(type), capacity);
    }
    const int auction = int(pktGetBitsPack(packet, kSizePack));
    const int boosts = int(pktGetBitsPack(packet, kSizePack));
    // Both sizes are read before either is applied, so a failure here changes neither; capacities
    // set in the loop stay.
    if (!c || readFailed(packet)) return;
    character_SetAuctionSlots(c, auction);
    character_SetBoostInventorySize(c, boosts);
}
