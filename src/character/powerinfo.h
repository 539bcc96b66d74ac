// The player's power information: which owned powers are active (by position) and how long
// each still recharges, counted down every frame; the incremental power update of the entity
// update that keeps the owned powers, their states, ranges and modes current; the link text of
// a power definition and the per-definition statistics dump.
#pragma once

#include <cstdint>

#include "character/powers.h"

struct BasePower;
struct Character;
struct Entity;
struct Packet;
struct PowerDictionary;

inline constexpr int kPowerInfoPoolChunk = 50;
inline constexpr int kPowerRechargeTimerPoolChunk = 1000;
inline constexpr int kPowerLinkTextSize = 512;

struct PowerRechargeTimer {
    int32_t buildNum;
    int32_t powerSet;
    int32_t power;
    float fRechargeLeft;  // seconds
};

struct PowerInfo {
    PowerRef** ppActivePowers;            // EArray, exists from creation
    PowerRechargeTimer** ppRechargeTimers;  // EArray, exists from creation
};

// What the update tells the power commands: the stance was confirmed now (server seconds since
// 2000). Neutral: nothing.
struct PowerInfoServices {
    void (*stanceConfirmed)(uint32_t now) = nullptr;
};
void powerInfoSetServices(const PowerInfoServices& services);
const PowerInfoServices& powerInfoServices();

PowerInfo* powerInfo_Create();
// Frees every reference and timer, then the record. Null: nothing.
void powerInfo_Destroy(PowerInfo* info);
PowerRechargeTimer* powerRechargeTimer_Create();
void powerRechargeTimer_Destroy(PowerRechargeTimer* timer);

// The last entry of the list with that triple, and its index (-1 for none).
PowerRef* powerRef_FindInList(PowerRef* const* list, int build, int setIndex, int powerIndex);
int powerRef_IndexInList(PowerRef* const* list, int build, int setIndex, int powerIndex);

// on: appends the triple unless listed; off: removes the last matching entry.
void powerInfo_SetActive(PowerInfo* info, int build, int setIndex, int powerIndex, int on);
bool powerInfo_IsActive(const PowerInfo* info, int build, int setIndex, int powerIndex);
// Sets the triple's seconds left, appending a timer when it has none.
void powerInfo_SetRecharge(PowerInfo* info, int build, int setIndex, int powerIndex, float seconds);
PowerRechargeTimer* powerInfo_FindRecharge(const PowerInfo* info, int build, int setIndex,
                                           int powerIndex);

// The frame's countdown of seconds s: timers, then (with a player character, the controlled
// player's by default) the usage time of the active and the auto powers and the in-game age.
void powerRechargeTimersUpdate(PowerInfo* info, float seconds);
void powerRechargeTimersUpdateFor(PowerInfo* info, Character* player, float seconds);

// The incremental power update for entity e with its character and power information (either
// may be null: the update is then read and dropped).
void powerInfo_ReceiveUpdate(Entity* e, Character* c, PowerInfo* info, Packet* packet);
// Repeated definition id and F32 range while a 1 bit leads; sets the range of an owned power.
void powerRanges_Receive(Character* c, Packet* packet);
// Bits(1) present; then Packed(3) n and n Packed(3) mode numbers replacing the active modes.
void powerModes_Receive(Character* c, Packet* packet);

// The whole record: the active references, then the timers with their seconds.
void powerInfo_Send(Packet* packet, const PowerInfo* info);
void powerInfo_Receive(PowerInfo* info, Packet* packet);
// Single-entry forms: a reference and Packed(1); a reference and two Auto; a reference and F32.
void powerInfo_SendRefValue(Packet* packet, const PowerRef& ref, uint32_t value);
PowerRef powerInfo_ReceiveRefValue(Packet* packet, uint32_t* value);
void powerInfo_SendRefPair(Packet* packet, const PowerRef& ref, uint32_t a, uint32_t b);
PowerRef powerInfo_ReceiveRefPair(Packet* packet, uint32_t* a, uint32_t* b);
void powerInfo_SendRefFloat(Packet* packet, const PowerRef& ref, float value);
PowerRef powerInfo_ReceiveRefFloat(Packet* packet, float* value);

// "category.set.power" of the live dictionary, from the string cache; none when it cannot be
// made.
const char* basePower_ToLinkString(const BasePower* power);
// The definition a link text names, through the replacement names.
const BasePower* basePower_FromLinkString(const char* text);

void powerStats_Clear(PowerDictionary* dict);
// One "powers" log line per definition whose first counter is above 0.
void powerStats_Dump(const PowerDictionary* dict);
