// The generic inventories on the wire: the item record of one slot, the inventories block of
// the own player's full update (every item of every type) and the sizes block of the entity
// update (capacities and counts only).
#pragma once

struct Character;
struct Packet;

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
