// The wire forms a character's powers and enhancements travel in between the map server and the
// client: a power definition by its numeric id, an owned power by its position, the enhancement
// record, the 70-slot enhancement inventory and the powers block of every build. Each writer
// produces exactly what its reader consumes; a reader consumes its record in full also when
// the definition it names is unknown or there is nothing to put it on.
#pragma once

#include <cstdint>

#include "character/boost.h"
#include "character/powers.h"

struct BasePower;
struct Character;
struct Power;
struct Entity;
struct Packet;

// The map-server message command of the unknown-power report.
inline constexpr int kCharNetUnknownPowerCommand = 16;
// Lists whose length the wire decides stop growing here; what lies beyond is read and dropped.
inline constexpr int kCharNetMaxPowerSlots = 32;
inline constexpr int kCharNetMaxPowersPerSet = 256;

// What the transfer tells the subsystems above. Each member left null does nothing.
struct CharNetServices {
    // Economy: the inspiration windows redraw the grid; one position of it changed; the trade
    // window drops an inspiration that left that position from an open offer.
    void (*inspirationsRefresh)() = nullptr;
    void (*inspirationChanged)(int column, int row) = nullptr;
    void (*tradeInspirationRemoved)(int column, int row) = nullptr;
};
void charNetSetServices(const CharNetServices& services);
const CharNetServices& charNetServices();

// The incarnate window's rebuild flag raised and its item tree rebuilt, through the generic
// inventories' flag and service.
void charnet_IncarnateRefresh();

// True once the packet has nothing more to read (or a read ran past its end).
bool charnet_Exhausted(const Packet* packet);

// ---- Power definitions ----

// Auto: the definition's numeric id, 0 for none.
void basePower_Send(Packet* packet, const BasePower* power);
// The definition of the Auto id read; none for 0 or an unknown id. An unknown id is reported
// to the map server once per map connection, naming e's database and unique ids (0 and 0
// without an entity).
const BasePower* basePower_Receive(Packet* packet, Entity* e);
// The same report for an id read some other way (0 is never reported).
void charnet_ReportUnknownPower(Entity* e, int id);
// The report's body: three Auto values.
void charnet_WriteUnknownPower(Packet* packet, int dbId, int uniqueId, int crc);
// Forgets which ids were reported (a new map connection forgets them by itself).
void charnet_ResetUnknownPowerReports();
// Where the reports go instead of the map-server link, for tests that read them; null: the link.
void charnet_SetUnknownPowerSink(void (*sink)(int dbId, int uniqueId, int crc));

// ---- Owned powers by position ----

// Auto build, Packed(2) set index, Packed(1) power index.
void powerRef_Send(Packet* packet, int build, int setIndex, int powerIndex);
PowerRef powerRef_Receive(Packet* packet);
// An owned power as the level-up purchase names it: Auto set index, Auto power index, Packed(1) 0.
void powerSetRef_Send(Packet* packet, const Power* power);
// The owned power at that position of build 0..7 (a character without builds has its one
// list); none for any index outside the lists.
Power* character_GetPowerByRef(int build, int setIndex, int powerIndex, const Character* c);

// ---- Enhancements ----

// An enhancement record as it travels; the components past the first ten are read and dropped.
struct BoostRecord {
    bool present;
    const BasePower* base;  // none when absent or unknown
    int level;
    int combines;
    float vars[kBoostVarCount];
    BoostComponent components[kBoostComponentCount];
};

// The record of an enhancement; none writes the empty record.
void boost_Send(Packet* packet, const Boost* boost);
// Reads one record; e names the reader in an unknown-power report.
void boost_ReadRecord(Packet* packet, Entity* e, BoostRecord* out);
// Reads one record and places it on the power: inserted at slot in the second list, else
// slotted at slot. The enhancement placed, or none.
Boost* boost_Receive(Character* c, Packet* packet, Power* power, bool secondList, int slot);

// One slot of the enhancement inventory: Packed(3) index, then its record.
void character_SendBoostSlot(Packet* packet, const Character* c, int slot);
void character_ReceiveBoostSlot(Packet* packet, Character* c);
// The whole inventory: Packed(5) 70, then every slot. The reader reads up to the count sent.
void character_SendBoosts(Packet* packet, const Character* c);
void character_ReceiveBoosts(Packet* packet, Character* c);

// ---- The powers block ----

// Every build of a player (the shared sets once, with build 0), else the one set list. The
// player's current build is the active one afterwards.
void character_SendPowers(Packet* packet, Character* c);
// Replaces every owned set and power with those of the block. With no character everything
// is read and nothing kept.
void character_ReceivePowers(Packet* packet, Character* c);

// ---- Small forms ----

// Packed(1) of n, 0 for a negative n.
void charnet_SendNonNegative(Packet* packet, int n);

// The free-slot part of a power's slot count: max(0, slots - min(free, MaxBoosts)), free being
// the entries of the free-slot schedule at most max(0, level - levelBought).
int charnet_ExtraSlots(const Character* c, const BasePower* base, uint32_t slotCount,
                       int levelBought);
