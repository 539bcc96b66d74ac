// The generic inventories on the wire: the item record of one slot, the inventories block of
// the own player's full update (every item of every type) and the sizes block of the entity
// update (capacities and counts only).
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Character;
struct Packet;

// One auction-house holding of the character (the server's record).
struct AucInvItem {
    int32_t id;
    int32_t item;  // the catalogue id
    int32_t status;  // 0 None, 1 Stored, 2 ForSale, 3 Sold, 4 Bidding, 5 Bought
    int32_t cancelledCount, storedCount, storedInf, otherCount, price, mapSideIdx, deleteMe, mergedBid;
};

// The character's auction inventory: its holdings, its number of slots, and whether the latest
// inventory update carried it.
struct AuctionInventory {
    int32_t inventorySize;
    AucInvItem** items;  // EArray
    bool present;
};
extern const ParseTableRow ParseAucInvItem[];
extern const ParseTableRow ParseAuctionInventory[];
void auctionInventory_Free(AuctionInventory* inv);

inline constexpr int kInventoryTypesSent = 5;

// The record of a slot; an empty slot travels as amount 0 and id 0.
void genericinv_SendItem(Packet* packet, int type, int slot, const Character* c);
// Reads one record and applies it: an unknown id with an amount changes nothing.
void character_inventory_Receive(Character* c, Packet* packet);

// Every type's capacity and slots, then the auction slots. The reader empties each list first;
// without a character everything is read and nothing kept.
void character_SendInventories(const Character* c, Packet* packet);
void character_ReceiveInventories(Character* c, Packet* packet);

// Packed(1) 0 when the character has no player data; else capacities, counts, auction slots and
// the enhancement inventory's size.
void character_SendInventorySizes(Packet* packet, const Character* c);
void character_ReceiveInventorySizes(Character* c, Packet* packet);

// The inventories block of the own player's entity update: a Packed(1) count of item records,
// the totals counted again when any came, then an Auto presence of the auction inventory, which
// replaces the one held (made when missing; the record in struct-difference form). Without a
// character everything is read and nothing kept.
void character_ReceiveInventoryUpdate(Character* c, Packet* packet);
